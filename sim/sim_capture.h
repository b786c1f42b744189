// The simulated sensor standing in for the operator and the rig of a correction capture: with a target
// distance set, its 15-field records follow the target as a real sensor's would.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace avz::sim {

struct SimCaptureOptions {
    std::optional<std::int32_t> targetMm;  // none: the built-in inspection sequence
    std::int32_t offsetMm = 0;             // "Final" reads the target plus this
};

inline constexpr std::int32_t kCaptureTargetMaxMm = 60000;
inline constexpr std::int32_t kCaptureOffsetLimitMm = 5000;
inline constexpr std::int32_t kCaptureLevel = 7000;
inline constexpr std::int32_t kCaptureApd = 190;
inline constexpr std::int32_t kCaptureOriginApd = 43500;
inline constexpr int kCaptureWobblePeriod = 10;

// Record k (from 0) of the target's sequence, fields 0-14: "Final" = target + offset, "Dist0" = target mod
// 2818, "Dist1" = target mod 3220, levels 7000, AGC 400 + target / 100, the "OR_" fields alike; each field
// wobbles by -2..2, the wobble summing to 0 over any 10 records in a row.
std::array<std::int32_t, 15> captureRecord(const SimCaptureOptions& options, long k);
// The wobble of record k.
std::int32_t captureWobble(long k);

// A control line's words: "target MM|off" or "capture-offset N". Returns an empty text, or why the line was
// refused (options unchanged then). Nothing when the line is no capture control.
std::optional<std::string> applyCaptureControl(const std::vector<std::string>& words,
                                               SimCaptureOptions& options);

}  // namespace avz::sim
