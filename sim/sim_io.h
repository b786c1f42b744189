// The simulated sensor's inputs and outputs: the wired area inputs, the outputs and the state bit, the
// overrides
// "$IW" and "$IT" set, the "$IR" report of them all, and the faults it can be told to show.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace avz::sim {

struct SimIoFaults {
    std::optional<char> reportStatus;  // the report's status instead of "0"
    bool corrupt = false;              // position 5 of the report becomes "G"
    bool shortReport = false;          // the report ends after position 7
    bool reject = false;               // "$IW" and "$IT" answered with status "1"
};

struct SimIoOptions {
    int inputs = 1;   // the wired area inputs, bit k = input k + 1 (0..31): area 1
    int outputs = 1;  // the outputs when not overridden, bit k = output k + 1 (0..7): output 1 on
    int state = 1;    // the state bit when not forced
    SimIoFaults faults{};
};

class SimIo {
public:
    explicit SimIo(SimIoOptions options = {}) : m_options(options) {}

    // The reply to an I/O command line (without its line feed), or nothing when the line is not one.
    std::optional<std::string> answer(const std::string& line);

    SimIoOptions& options() { return m_options; }
    const SimIoOptions& options() const { return m_options; }
    int overrideMask() const { return m_mask; }
    int overrideValue() const { return m_value; }
    // -1 while the state is the sensor's own.
    int forcedState() const { return m_forcedState; }

    // The report as sent, line feeds included.
    std::string report() const;

private:
    SimIoOptions m_options;
    int m_mask = 0;
    int m_value = 0;
    int m_forcedState = -1;
};

// A control line or option about the I/O model ("io-inputs N", "io-outputs N", "io-state 0|1",
// "io-status C|off", "io-corrupt on|off", "io-short on|off", "io-reject on|off"), split into words. Nothing
// when the words are not about it; otherwise an empty text, or why they were refused.
std::optional<std::string> applyIoSetting(const std::vector<std::string>& words, SimIoOptions& options);

}  // namespace avz::sim
