// The simulated sensor's FRAM parameter block: the 64 words it keeps for each model, the "$FR00" and "$FW00"
// commands that move them (a written block waits for "$FC" in the sensor's pending block), its error code,
// and the faults it can be told to show, set by control lines or avuzevi-sim options.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "sim/sim_pending.h"

namespace avz::sim {

class SimulatedSensor;

struct SimFramFaults {
    char readStatus = 0;       // not 0: "$FR00" answered with this status instead of "0"
    bool readShort = false;    // the block sent one character short
    bool readCorrupt = false;  // the block sent with a character outside the coding
    bool writeReject = false;  // "$FW00" answered with status "1"
    bool echoCorrupt = false;  // the echo of "$FW00" comes back with a character changed
    bool confirmFail = false;  // "$FC0" of a FRAM block answered "1", nothing stored
    int stuckWord = -1;        // this word keeps its value whatever is written
};

class SimFramStore {
public:
    static constexpr int kWords = 64;
    static constexpr std::size_t kPayloadChars = 192;
    static constexpr int kErrorWord = 63;
    // Word 63 written as this makes the sensor store its error code there instead.
    static constexpr std::uint16_t kSaveErrorCode = 0x50df;
    using Block = std::array<std::uint16_t, kWords>;

    // The reply to a FRAM command line (without its line feed) of a sensor of model, or nothing when the line
    // is not a FRAM command. An accepted "$FW00" becomes the pending block.
    std::optional<std::string> answer(const std::string& line, const std::string& model,
                                      SimPendingBlock& pending);

    // The block the sensor holds for model: at first varied words (0000, ffff, 1234), word 41 "33cd", word 60
    // "000a", word 63 "0000".
    Block& block(const std::string& model);
    SimFramFaults& faults() { return m_faults; }
    std::uint16_t errorCode() const { return m_errorCode; }
    void setErrorCode(std::uint16_t code) { m_errorCode = code; }
    // Blocks stored by "$FC0" so far.
    int stored() const { return m_stored; }

private:
    std::map<std::string, Block> m_blocks;
    SimFramFaults m_faults;
    std::uint16_t m_errorCode = 0;
    int m_stored = 0;
};

// A control line of the FRAM block (words split at blanks): "fram-word W HHHH", "fram-error-code HHHH",
// "fram-read-status C|off", "fram-read-short on|off", "fram-read-corrupt on|off", "fram-write-reject on|off",
// "fram-echo-corrupt on|off", "fram-confirm-fail on|off", "fram-stuck W|off". Nothing when the line is not
// one of them; otherwise an empty text, or why it was refused.
std::optional<std::string> applyFramControl(const std::vector<std::string>& words, SimulatedSensor& sensor);

// The avuzevi-sim option form of the same lines: "--fram-VERB" and how many arguments follow it (the on|off
// faults take none and mean on); -1 when the option is not one of them.
int framOptionArguments(const std::string& option);

}  // namespace avz::sim
