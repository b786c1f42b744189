// Reading correction capture replies.
#include "tools/correction_capture.h"

#include "link/codings.h"

namespace avz {

namespace {
constexpr std::size_t kFieldsOffset = 9;
constexpr std::size_t kFieldDigits = 4;
}  // namespace

std::optional<CaptureValues> parseCaptureReply(std::string_view text, CaptureReject* why) {
    auto reject = [why](CaptureReject r) -> std::optional<CaptureValues> {
        if (why) *why = r;
        return std::nullopt;
    };
    if (why) *why = CaptureReject::None;
    // Only the reply's own line counts: what follows an LF is no field of it.
    const std::string_view line = text.substr(0, text.find('\n'));
    if (line.empty() || line[0] != 'H') return reject(CaptureReject::NoH);
    if (line.size() < kCaptureReplyChars) return reject(CaptureReject::Short);
    // Offset 4 carries the mode's first digit, which differs between the two modes and is not looked at.
    for (std::size_t i = 5; i <= 8; ++i)
        if (line[i] != '0') return reject(CaptureReject::Form);
    CaptureValues values{};
    for (std::size_t f = 0; f < values.size(); ++f) {
        std::int32_t v = 0;
        for (std::size_t d = 0; d < kFieldDigits; ++d) {
            const int digit = hexDigitValue(line[kFieldsOffset + f * kFieldDigits + d]);
            if (digit < 0) return reject(CaptureReject::Digit);
            v = v * 16 + digit;
        }
        if ((f == 1 || f == 2) && v > 0x7FFF) v -= 0x10000;
        values[f] = v;
    }
    return values;
}

}  // namespace avz
