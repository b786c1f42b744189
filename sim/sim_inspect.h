// The simulated sensor's inspection records: its answers to "H" + step + mode, from a built-in deterministic
// sequence or from a file of samples, with faults it can be told to put into every K-th answer.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/sim_capture.h"

namespace avz::sim {

using InspectRecord = std::array<std::int32_t, 21>;

enum class InspectFault { None, Hex, Short, Status, Silent };

struct SimInspectOptions {
    std::vector<InspectRecord> samples;  // cycled; empty: the built-in sequence
    InspectFault fault = InspectFault::None;
    int faultEvery = 1;  // answer k (from 0) is faulty when k mod faultEvery = faultEvery - 1
    SimCaptureOptions capture{};  // a target set: 15-field records follow it (samples, when given, still rule)
};

// "hex", "short", "status", "silent".
std::optional<InspectFault> inspectFaultNamed(const std::string& name);

// A sample a line: 15 or 21 decimal integers separated by spaces or tabs; fields 1 and 2 from -32768 to
// 32767, the others from 0 to 65535 (fields 15-20 to 255); fields a 15-integer line leaves out read 0. Blank
// lines and lines starting with "#" are skipped. False with why on the first bad line.
bool parseInspectSamples(const std::string& text, std::vector<InspectRecord>& out, std::string& why);
bool loadInspectSamples(const std::string& path, std::vector<InspectRecord>& out, std::string& why);

// A control line's words: "inspect-samples FILE|default" or "inspect-fault hex|short|status|silent
// EVERY|off". Returns an empty text, or why the line was refused (options unchanged then).
std::string applyInspectControl(const std::vector<std::string>& words, SimInspectOptions& options);

class SimInspect {
public:
    // The answer to a command line (without its LF) when it is an inspection request: "H", the step and the
    // mode echoed, "0", then 21 fields for modes "1000" and "4000", 15 for "0000" and "5000"; other modes get
    // status "E" and no fields. A silent fault answers with an empty text. Nothing when the line is no
    // request.
    std::optional<std::string> answer(const std::string& line, const SimInspectOptions& options);

    // Sample k of the built-in sequence: distances near 3 m, levels near 7000, a wobble of -2..2 that repeats
    // every 5 samples, B-MAX 12 above F-MAX except every 20th sample from the first, where it is 5 below.
    static InspectRecord defaultSample(long k);

    // Starts the sequence and the fault count from the beginning.
    void restart() {
        m_answers = 0;
        m_samples = 0;
    }

private:
    long m_answers = 0;  // requests answered, faulty ones included
    long m_samples = 0;  // good answers sent: the position in the sequence
};

}  // namespace avz::sim
