// The simulated sensor's inspection answers.
#include "sim/sim_inspect.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace avz::sim {

namespace {
// Accepts only the ASCII digits 0 to 9; answer uses it to check the three step characters after
// "H".
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Upper-case hexadecimal of the low digits of v.
std::string hex(std::int32_t v, int digits) {
    // Twelve bytes hold the four digits and the terminating null with room to spare. Any digits
    // value other than 4 gives two digits. Masking first makes negative fields print as 16-bit
    // two's complement: v = -2 with 4 digits gives 0xFFFFFFFE & 0xFFFF, so "FFFE".
    char buf[12];
    const unsigned mask = digits == 4 ? 0xFFFFu : 0xFFu;
    std::snprintf(buf, sizeof buf, digits == 4 ? "%04X" : "%02X", static_cast<unsigned>(v) & mask);
    return buf;
}
}  // namespace

// Names must match exactly and are case-sensitive. None has no name here, so "off" gives nothing
// and callers handle it themselves.
std::optional<InspectFault> inspectFaultNamed(const std::string& name) {
    if (name == "hex") return InspectFault::Hex;
    if (name == "short") return InspectFault::Short;
    if (name == "status") return InspectFault::Status;
    if (name == "silent") return InspectFault::Silent;
    return std::nullopt;
}

// Records are built in a local vector and moved into out only when the whole text is good, so out
// is untouched on any failure. lineNumber counts every physical line, skipped ones included, so
// messages point at the line in the file.
bool parseInspectSamples(const std::string& text, std::vector<InspectRecord>& out, std::string& why) {
    std::vector<InspectRecord> samples;
    std::istringstream in(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        // Without this, a blank line of a CRLF file would hold "\r", which is not a space or tab.
        // The line would not be skipped and would fail with 0 integers found.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const auto first = line.find_first_not_of(" \t");
        // Only a "#" as the first non-blank character starts a comment. A "#" later in a line
        // becomes a word and then fails the integer check.
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream words(line);
        std::vector<std::string> values;
        for (std::string w; words >> w;) values.push_back(w);
        if (values.size() != 15 && values.size() != 21) {
            why = "line " + std::to_string(lineNumber) + ": 15 or 21 integers expected, found " +
                  std::to_string(values.size());
            return false;
        }
        // Zero-initialised, so a 15-value line leaves fields 15 to 20 at 0.
        InspectRecord r{};
        for (std::size_t i = 0; i < values.size(); ++i) {
            char* end = nullptr;
            // Base 10 only. The *end check rejects trailing text such as "12x". An overflowing
            // value comes back clamped by strtol and so falls outside every range below.
            const long v = std::strtol(values[i].c_str(), &end, 10);
            // Fields 1 and 2 are signed 16-bit, fields 0 and 3 to 14 are unsigned 16-bit, and
            // fields 15 to 20 are one byte. For example, i = 16 gives the range 0 to 255.
            const long lo = (i == 1 || i == 2) ? -32768 : 0;
            const long hi = (i == 1 || i == 2) ? 32767 : i < 15 ? 65535 : 255;
            if (*end != '\0' || v < lo || v > hi) {
                why = "line " + std::to_string(lineNumber) + ": field " + std::to_string(i) + " \"" +
                      values[i] + "\" is no integer from " + std::to_string(lo) + " to " + std::to_string(hi);
                return false;
            }
            r[i] = static_cast<std::int32_t>(v);
        }
        samples.push_back(r);
    }
    // A text with only blank and comment lines is refused as well, so the sample list used for
    // cycling is never empty.
    if (samples.empty()) {
        why = "no samples";
        return false;
    }
    out = std::move(samples);
    return true;
}

bool loadInspectSamples(const std::string& path, std::vector<InspectRecord>& out, std::string& why) {
    // Opened in binary mode, so CR characters reach the parser, which strips them itself.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    if (!parseInspectSamples(ss.str(), out, why)) {
        why = path + ": " + why;
        return false;
    }
    return true;
}

std::string applyInspectControl(const std::vector<std::string>& words, SimInspectOptions& options) {
    if (words.size() == 2 && words[0] == "inspect-samples") {
        // The word "default" always means the built-in sequence, so a file literally named default
        // must be given with a directory part.
        if (words[1] == "default") {
            options.samples.clear();
            return {};
        }
        // Loading into a local vector keeps options.samples as it was when the file is refused.
        std::vector<InspectRecord> samples;
        std::string why;
        if (!loadInspectSamples(words[1], samples, why)) return why;
        options.samples = std::move(samples);
        return {};
    }
    if (words.size() == 2 && words[0] == "inspect-fault" && words[1] == "off") {
        options.fault = InspectFault::None;
        return {};
    }
    // Both the kind and the count are checked before either option is set, so a refused line
    // changes nothing. "inspect-fault off 3" fails here, because "off" is no kind.
    if (words.size() == 3 && words[0] == "inspect-fault") {
        const auto fault = inspectFaultNamed(words[1]);
        if (!fault) return "inspect-fault takes hex, short, status or silent";
        char* end = nullptr;
        const long every = std::strtol(words[2].c_str(), &end, 10);
        if (*end != '\0' || every < 1 || every > 1000000)
            return "inspect-fault takes a count from 1 after the kind";
        options.fault = *fault;
        options.faultEvery = static_cast<int>(every);
        return {};
    }
    // Refusals fall through to here, and the first word picks the usage text. An empty word list
    // gets the inspect-samples text, and any other verb gets the inspect-fault text.
    return words.empty() || words[0] == "inspect-samples" ? "inspect-samples takes FILE or default"
                                                          : "inspect-fault takes KIND EVERY or off";
}

InspectRecord SimInspect::defaultSample(long k) {
    // For k >= 0, w runs -2, -1, 0, 1, 2 and then repeats. For example, k = 3 gives w = 1, so
    // field 0 is 3001 and field 3 is 7010.
    const auto w = static_cast<std::int32_t>(k % 5) - 2;
    // True for k = 0, 20, 40 and so on. For example, k = 20 gives w = -2 and field 16 = 95 instead
    // of 112.
    const bool ng = k % 20 == 0;
    return InspectRecord{3000 + w,
                         3010 + w,
                         2990 - w,
                         7000 + 10 * w,
                         6900 + 10 * w,
                         430 + w,
                         428 + w,
                         190,
                         3012 + w,
                         2992 - w,
                         7100 + 10 * w,
                         7000 + 10 * w,
                         440 + w,
                         436 + w,
                         43500 + 10 * w,
                         100,
                         ng ? 95 : 112,
                         128,
                         64,
                         30,
                         200};
}

std::optional<std::string> SimInspect::answer(const std::string& line, const SimInspectOptions& options) {
    // A request is exactly eight characters: "H", three digits and a four-character mode. Anything
    // else is left for other handlers.
    if (line.size() != 8 || line[0] != 'H' || !isDigit(line[1]) || !isDigit(line[2]) || !isDigit(line[3]))
        return std::nullopt;
    const std::string mode = line.substr(4);
    int fields = 0;
    if (mode == "1000" || mode == "4000")
        fields = 21;
    else if (mode == "0000" || mode == "5000")
        fields = 15;
    else
        return line + "\nE\n\n";

    // Every recognised request counts here, silent and other faulty ones included. This count
    // drives the fault schedule.
    const long k = m_answers++;
    // A faultEvery of 0 or less is treated as 1, which keeps the modulo below from dividing by
    // zero.
    const int every = options.faultEvery > 0 ? options.faultEvery : 1;
    // With every = 3, answers k = 2, 5, 8 and so on are faulty.
    const InspectFault fault =
        options.fault != InspectFault::None && k % every == every - 1 ? options.fault : InspectFault::None;
    if (fault == InspectFault::Silent) return std::string();
    // Faulty answers carry no sample of the sequence, so the good ones keep its statistics.
    const long position = fault == InspectFault::None ? m_samples++ : m_samples;
    InspectRecord r =
        options.samples.empty()
            ? defaultSample(position)
            : options.samples[static_cast<std::size_t>(position) % options.samples.size()];
    // The capture record replaces the leading fields only for 15-field modes, only when no samples
    // were loaded, and only when a target is set.
    if (options.samples.empty() && fields == 15 && options.capture.targetMm) {
        const auto c = captureRecord(options.capture, position);
        std::copy(c.begin(), c.end(), r.begin());
    }
    std::string data;
    // Fields 0 to 14 take four hex digits and fields 15 to 20 take two. So 15 fields give 60
    // characters and 21 fields give 72.
    for (int i = 0; i < fields; ++i) data += hex(r[static_cast<std::size_t>(i)], i < 15 ? 4 : 2);
    // Index 12 is the first digit of field 3, after three 4-digit fields. "G" is not a hex digit.
    if (fault == InspectFault::Hex) data[3 * 4] = 'G';
    // The answer is one character short: 59 or 71 characters.
    if (fault == InspectFault::Short) data.pop_back();
    // A status fault changes only the status to "1". The data that follows is still complete and
    // well formed.
    return line + "\n" + (fault == InspectFault::Status ? "1" : "0") + "\n" + data + "\n\n";
}

}  // namespace avz::sim
