// The simulated sensor's records of a correction capture.
#include "sim/sim_capture.h"

#include <cstdlib>

#include "core/whole_number.h"

namespace avz::sim {

namespace {
// A wobble with a period of ten steps, from -2 to 2 and back.
constexpr std::int32_t kWobble[kCaptureWobblePeriod] = {-2, -1, 0, 1, 2, 2, 1, 0, -1, -2};

}  // namespace

std::int32_t captureWobble(long k) {
    // The double remainder keeps negative k in range: k = -1 gives (-1 + 10) % 10 = 9, so the
    // wobble is -2.
    return kWobble[static_cast<std::size_t>(((k % kCaptureWobblePeriod) + kCaptureWobblePeriod) %
                                            kCaptureWobblePeriod)];
}

std::array<std::int32_t, 15> captureRecord(const SimCaptureOptions& options, long k) {
    // Without a target, t is 0, and the record holds only the constants plus the wobble.
    const std::int32_t t = options.targetMm.value_or(0);
    const std::int32_t dist0 = t % 2818;
    const std::int32_t dist1 = t % 3220;
    // For example, t = 5000 gives dist0 2182, dist1 1780 and agc 450.
    const std::int32_t agc = 400 + t / 100;
    std::array<std::int32_t, 15> r{t + options.offsetMm, dist0, dist1, kCaptureLevel, kCaptureLevel, agc, agc,
                                   kCaptureApd,          dist0, dist1, kCaptureLevel, kCaptureLevel, agc, agc,
                                   kCaptureOriginApd};
    const std::int32_t w = captureWobble(k);
    // The same wobble is added to all fifteen fields, so records k and k + 10 are equal.
    for (auto& v : r) v += w;
    return r;
}

std::optional<std::string> applyCaptureControl(const std::vector<std::string>& words,
                                               SimCaptureOptions& options) {
    if (words.empty()) return std::nullopt;
    if (words[0] == "target") {
        if (words.size() == 2 && words[1] == "off") {
            options.targetMm.reset();
            return std::string();
        }
        std::int32_t mm = 0;
        // The value is stored only after it parses within range, so a refused line leaves the
        // options unchanged.
        if (words.size() != 2 || !parseInt(words[1], 0, kCaptureTargetMaxMm, mm))
            return "target takes a distance from 0 to " + std::to_string(kCaptureTargetMaxMm) + " mm, or off";
        options.targetMm = mm;
        return std::string();
    }
    if (words[0] == "capture-offset") {
        std::int32_t mm = 0;
        if (words.size() != 2 || !parseInt(words[1], -kCaptureOffsetLimitMm, kCaptureOffsetLimitMm, mm))
            return "capture-offset takes millimetres from -" + std::to_string(kCaptureOffsetLimitMm) +
                   " to " + std::to_string(kCaptureOffsetLimitMm);
        options.offsetMm = mm;
        return std::string();
    }
    return std::nullopt;
}

}  // namespace avz::sim
