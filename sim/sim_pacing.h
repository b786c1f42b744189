// Timing of characters on a serial line at 8N1: ten bit times a character at the line speed, on an absolute
// schedule, so a simulated line is never faster than a real one and small delays never add up.
#pragma once

#include <cstdint>
#include <limits>

namespace avz::sim {

inline constexpr int kBitsPerCharacter = 10;  // start bit, eight data bits, stop bit

// When count characters sent back to back from startUs have wholly arrived at baud: the end of the last one's
// stop bit, in microseconds, rounded up. A baud of 0 or less stands for a line without delay (startUs).
std::int64_t lineDueUs(std::int64_t startUs, std::uint64_t count, int baud);

// One direction of a line. A character queued while the line is busy follows the one before it without a
// gap; one queued while the line is idle starts when it is queued. A change of speed starts a new run.
class LineSchedule {
public:
    // The time the character queued at nowUs has wholly arrived at the other end.
    std::int64_t queue(std::int64_t nowUs, int baud);
    // When the last character queued has arrived; the line is idle from then on.
    std::int64_t freeAtUs() const { return m_freeAtUs; }
    void reset() { *this = LineSchedule{}; }

private:
    std::int64_t m_startUs = 0;
    std::uint64_t m_count = 0;
    int m_baud = 0;
    std::int64_t m_freeAtUs = std::numeric_limits<std::int64_t>::min();
};

}  // namespace avz::sim
