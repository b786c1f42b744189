// The simulated sensor's angle-data mode: "$A1" enters it, "$A2" and "$A3" answer one record of the first and
// second series, "$A0" leaves it; records can be made silent or short.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace avz::sim {

// One record: series 1 ("$A2") or 2 ("$A3"), record 1, 2, ... counted from the last "$A1".
struct SimAngleRecordRef {
    int series = 1;
    int record = 1;
    bool operator==(const SimAngleRecordRef&) const = default;
};

struct SimAngleOptions {
    int words = 770;                            // words of every record
    std::optional<SimAngleRecordRef> silent;    // this record gets no answer
    std::optional<SimAngleRecordRef> shortOne;  // this record comes one character short
};

inline constexpr int kSimAngleMaxWords = 1600;
inline constexpr std::size_t kSimAngleLine =
    64;  // the sensor sends the words in lines of this many characters

// Word index (from 0) of a record, as the simulated sensor sends it: signed 16-bit, negative ones included.
std::int32_t simAngleWord(int series, int record, int index);

class SimAngle {
public:
    // The reply to a command line, or nothing when the line is no angle command. An empty reply: no answer.
    std::optional<std::string> answer(const std::string& line, const SimAngleOptions& options);
    bool inMode() const { return m_inMode; }

private:
    bool m_inMode = false;
    int m_count[2] = {0, 0};
};

// A control line's words: "angle-words N", "angle-silent S R|off", "angle-short S R|off". Returns an empty
// text, or why the line was refused (options unchanged then). Nothing when the line is no angle control.
std::optional<std::string> applyAngleControl(const std::vector<std::string>& words, SimAngleOptions& options);
// How many words follow an angle option's name, or -1 when the name is none.
int angleControlArity(const std::string& name);

}  // namespace avz::sim
