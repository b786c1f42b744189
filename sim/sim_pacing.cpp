// The line schedule of the simulated serial lines.
#include "sim/sim_pacing.h"

#include <algorithm>

namespace avz::sim {

std::int64_t lineDueUs(std::int64_t startUs, std::uint64_t count, int baud) {
    if (baud <= 0) return startUs;
    const std::uint64_t bitUs = count * kBitsPerCharacter * 1000000u;
    const auto b = static_cast<std::uint64_t>(baud);
    return startUs + static_cast<std::int64_t>((bitUs + b - 1) / b);
}

std::int64_t LineSchedule::queue(std::int64_t nowUs, int baud) {
    if (nowUs >= m_freeAtUs || baud != m_baud) {
        // Each run is timed from its own start, so rounding never accumulates over a long reply.
        m_startUs = std::max(nowUs, m_freeAtUs);
        m_count = 0;
        m_baud = baud;
    }
    ++m_count;
    m_freeAtUs = lineDueUs(m_startUs, m_count, baud);
    return m_freeAtUs;
}

}  // namespace avz::sim
