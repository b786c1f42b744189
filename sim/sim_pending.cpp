// The simulated sensor's confirm of a written block.
#include "sim/sim_pending.h"

namespace avz::sim {

std::optional<std::string> SimPendingBlock::answer(const std::string& line) {
    if (line != "$FC0" && line != "$FC1") return std::nullopt;
    char status = '0';
    if (line == "$FC0") status = m_store && m_store() ? '0' : '1';
    m_store = nullptr;
    return line + "\n" + status + "\n\n";
}

}  // namespace avz::sim
