// The block a write command of the simulated sensor puts aside for the next "$FC": whichever "$FW.." was
// accepted last, area block or FRAM block, so "$FC0" stores that one and "$FC1" drops it.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace avz::sim {

class SimPendingBlock {
public:
    // store puts the block in place and says whether the sensor managed to (a confirm fault says no).
    void set(std::function<bool()> store) { m_store = std::move(store); }
    void clear() { m_store = nullptr; }
    bool pending() const { return static_cast<bool>(m_store); }

    // The reply to "$FC0" (store the pending block: status "0", or "1" when there is none or it failed) and
    // to "$FC1" (drop it: status "0"); nothing for any other line.
    std::optional<std::string> answer(const std::string& line);

private:
    std::function<bool()> m_store;
};

}  // namespace avz::sim
