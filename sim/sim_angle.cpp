// The simulated sensor's angle records.
#include "sim/sim_angle.h"

#include <cstdlib>

#include "core/whole_number.h"
#include "link/codings.h"

namespace avz::sim {

namespace {

// Exactly two words with "off" clears the reference; otherwise exactly three words are needed, a
// series of 1 or 2 and a record from 1 to 1000000. out is assigned only after both numbers parse,
// so a refused line leaves it as it was.
std::optional<std::string> recordRef(const std::vector<std::string>& words,
                                     std::optional<SimAngleRecordRef>& out) {
    if (words.size() == 2 && words[1] == "off") {
        out.reset();
        return std::string();
    }
    SimAngleRecordRef ref;
    if (words.size() != 3 || !parseInt(words[1], 1, 2, ref.series) || !parseInt(words[2], 1, 1000000, ref.record))
        return words[0] + " takes a series (1 or 2) and a record from 1, or off";
    out = ref;
    return std::string();
}

}  // namespace

std::int32_t simAngleWord(int series, int record, int index) {
    // Small corrections of both signs, and the extremes of the coding in the first words of each record.
    if (index == 0) return record % 2 == 0 ? -32768 : 32767;
    if (index == 1) return -1;
    // From index 2 on, each word is a mix of series, record and index, folded into -2000..2000.
    // For example, series 1, record 1, index 2 gives 131 + 37 + 22 = 190, which stays 190 after
    // the remainder and becomes -1810.
    const long v =
        (static_cast<long>(series) * 131 + static_cast<long>(record) * 37 + static_cast<long>(index) * 11) %
        4001;
    return static_cast<std::int32_t>(v) - 2000;
}

// "$A1" resets both record counters, so numbering restarts at 1 for each series each time the mode
// is entered.
std::optional<std::string> SimAngle::answer(const std::string& line, const SimAngleOptions& options) {
    if (line == "$A1") {
        m_inMode = true;
        m_count[0] = m_count[1] = 0;
        return line + "\n0\n\n";
    }
    if (line == "$A0") {
        m_inMode = false;
        return line + "\n0\n\n";
    }
    if (line != "$A2" && line != "$A3") return std::nullopt;
    // "$A2" and "$A3" outside the mode are answered with status 1 and no data.
    if (!m_inMode) return line + "\n1\n\n";
    const int series = line == "$A2" ? 1 : 2;
    // The counter is raised before the silent check, so a silenced record still uses up its number
    // and the next one is numbered after it.
    const int record = ++m_count[series - 1];
    const SimAngleRecordRef ref{series, record};
    if (options.silent && *options.silent == ref) return std::string();
    std::string data;
    data.reserve(static_cast<std::size_t>(options.words) * 3);
    for (int i = 0; i < options.words; ++i)
        data += encode3(static_cast<std::uint32_t>(simAngleWord(series, record, i)) & 0xFFFFu);
    if (options.shortOne && *options.shortOne == ref && !data.empty()) data.pop_back();
    std::string out = line + "\n0";
    // The last line may be shorter than kSimAngleLine, because append stops at the end of the
    // data.
    for (std::size_t i = 0; i < data.size(); i += kSimAngleLine) {
        out += '\n';
        out.append(data, i, kSimAngleLine);
    }
    out += "\n\n";
    return out;
}

int angleControlArity(const std::string& name) {
    if (name == "angle-words") return 1;
    if (name == "angle-silent" || name == "angle-short") return 2;
    return -1;
}

std::optional<std::string> applyAngleControl(const std::vector<std::string>& words,
                                             SimAngleOptions& options) {
    // Nothing is returned for names this function does not know, so the caller can offer the line
    // to other controls.
    if (words.empty()) return std::nullopt;
    if (words[0] == "angle-words") {
        int n = 0;
        if (words.size() != 2 || !parseInt(words[1], 1, kSimAngleMaxWords, n))
            return "angle-words takes a count from 1 to " + std::to_string(kSimAngleMaxWords);
        options.words = n;
        return std::string();
    }
    if (words[0] == "angle-silent") return recordRef(words, options.silent);
    if (words[0] == "angle-short") return recordRef(words, options.shortOne);
    return std::nullopt;
}

}  // namespace avz::sim
