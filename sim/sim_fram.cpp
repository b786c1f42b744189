// FRAM block of the simulated sensor.
#include "sim/sim_fram.h"

#include <cstdlib>

#include "core/whole_number.h"
#include "link/codings.h"
#include "sim/simulated_sensor.h"

namespace avz::sim {

namespace {

// The 192 payload characters go out as three lines of 64.
constexpr std::size_t kDataLine = 64;
// This is the word whose first character fram-read-corrupt replaces.
constexpr int kCorruptWord = 10;

// A first character carries 4 bits and may reach '?'; the other two carry 6 bits and may reach
// 'o'.
bool inCoding(char c, bool first) {
    return c >= '0' && c <= (first ? '?' : 'o');
}

// The words of a payload in the coding, or nothing.
std::optional<SimFramStore::Block> decodePayload(const std::string& payload) {
    // Each of the 64 words takes three characters. Any other length, or an out-of-range character,
    // refuses the payload before decode3 sees it.
    if (payload.size() != SimFramStore::kPayloadChars) return std::nullopt;
    SimFramStore::Block b{};
    for (std::size_t w = 0; w < b.size(); ++w) {
        for (std::size_t i = 0; i < 3; ++i)
            if (!inCoding(payload[3 * w + i], i == 0)) return std::nullopt;
        b[w] = static_cast<std::uint16_t>(decode3(payload, 3 * w));
    }
    return b;
}

std::optional<std::uint16_t> hexWord(const std::string& s) {
    // One to four hex digits are allowed, so a value never exceeds 16 bits.
    if (s.empty() || s.size() > 4) return std::nullopt;
    char* end = nullptr;
    const unsigned long v = std::strtoul(s.c_str(), &end, 16);
    if (*end != '\0') return std::nullopt;
    return static_cast<std::uint16_t>(v);
}

std::optional<int> wordIndex(const std::string& s) {
    int w = 0;
    // Word indexes run from 0 to 63.
    if (!parseInt(s, 0, SimFramStore::kWords - 1, w)) return std::nullopt;
    return w;
}

}  // namespace

// A block is made on first use for each model and then kept, so fram-word edits and confirmed
// writes last. std::map nodes do not move on insert, so the returned reference stays valid as
// other models are added.
SimFramStore::Block& SimFramStore::block(const std::string& model) {
    auto it = m_blocks.find(model);
    if (it != m_blocks.end()) return it->second;
    Block b{};
    static constexpr std::uint16_t kVaried[3] = {0x0000, 0xffff, 0x1234};
    for (int w = 0; w < kWords; ++w) b[static_cast<std::size_t>(w)] = kVaried[w % 3];
    b[41] = 0x33cd;
    b[60] = 0x000a;
    b[kErrorWord] = 0x0000;
    return m_blocks.emplace(model, b).first->second;
}

std::optional<std::string> SimFramStore::answer(const std::string& line, const std::string& model,
                                                SimPendingBlock& pending) {
    if (line == "$FR00") {
        std::string data;
        for (const std::uint16_t w : block(model)) data += encode3(w);
        // Position 30 is word 10's first character, and 'A' lies above '?', outside that
        // character's range.
        if (m_faults.readCorrupt) data[3 * kCorruptWord] = 'A';  // a first character carries 4 bits at most
        if (m_faults.readShort) data.pop_back();
        std::string out = line + "\n";
        // A readStatus of 0 means no fault and sends the normal '0'.
        out += m_faults.readStatus != 0 ? m_faults.readStatus : '0';
        // Each 64-character chunk follows a line feed, giving "$FR00\n0\n", three data lines, then
        // a blank line.
        for (std::size_t i = 0; i < data.size(); i += kDataLine) {
            out += '\n';
            out.append(data, i, kDataLine);
        }
        return out + "\n\n";
    }
    if (line.rfind("$FW00", 0) != 0) return std::nullopt;
    // Any earlier pending block is dropped first, even when this write is refused.
    pending.clear();
    const auto words = decodePayload(line.substr(5));
    std::string echo = line;
    // Index 10 falls inside the payload, after the five-character command.
    if (m_faults.echoCorrupt && echo.size() > 10) echo[10] = static_cast<char>(echo[10] ^ 0x01);
    if (!words || m_faults.writeReject) return echo + "\n1\n\n";
    // The fault settings are taken now, so changing them between the write and its "$FC" does not
    // affect this block.
    const bool fails = m_faults.confirmFail;
    const int stuck = m_faults.stuckWord;
    // The closure runs at the confirm. A confirm fault stores nothing; otherwise every word except
    // the stuck one is copied.
    pending.set([this, model, written = *words, fails, stuck] {
        if (fails) return false;
        Block& b = block(model);
        for (int w = 0; w < kWords; ++w)
            if (w != stuck) b[static_cast<std::size_t>(w)] = written[static_cast<std::size_t>(w)];
        // The error code is read when the block is confirmed, not when the write arrived.
        if (b[kErrorWord] == kSaveErrorCode) b[kErrorWord] = m_errorCode;
        ++m_stored;
        return true;
    });
    return echo + "\n0\n\n";
}

std::optional<std::string> applyFramControl(const std::vector<std::string>& words, SimulatedSensor& sensor) {
    // Every verb starting with fram- is claimed here, so unknown ones are refused here instead of
    // passed on.
    if (words.empty() || words[0].rfind("fram-", 0) != 0) return std::nullopt;
    const std::string& verb = words[0];
    SimFramStore& fram = sensor.fram();
    SimFramFaults& f = fram.faults();
    if (verb == "fram-word") {
        const auto w = words.size() == 3 ? wordIndex(words[1]) : std::nullopt;
        const auto v = words.size() == 3 ? hexWord(words[2]) : std::nullopt;
        if (!w || !v) return std::string("fram-word takes a word from 0 to 63 and four hexadecimal digits");
        // This edits the current model's block directly, creating it first if needed.
        fram.block(sensor.options().model)[static_cast<std::size_t>(*w)] = *v;
        return std::string();
    }
    if (verb == "fram-error-code") {
        const auto v = words.size() == 2 ? hexWord(words[1]) : std::nullopt;
        if (!v) return std::string("fram-error-code takes four hexadecimal digits");
        fram.setErrorCode(*v);
        return std::string();
    }
    if (verb == "fram-read-status") {
        if (words.size() != 2 || (words[1] != "off" && words[1].size() != 1))
            return std::string("fram-read-status takes a character or off");
        // The word off resets the status to 0, meaning the normal '0' is sent.
        f.readStatus = words[1] == "off" ? 0 : words[1][0];
        return std::string();
    }
    if (verb == "fram-stuck") {
        const auto w = words.size() == 2 && words[1] != "off" ? wordIndex(words[1]) : std::nullopt;
        if (words.size() != 2 || (words[1] != "off" && !w))
            return std::string("fram-stuck takes a word from 0 to 63 or off");
        f.stuckWord = w ? *w : -1;
        return std::string();
    }
    bool* flag = verb == "fram-read-short"     ? &f.readShort
                 : verb == "fram-read-corrupt" ? &f.readCorrupt
                 : verb == "fram-write-reject" ? &f.writeReject
                 : verb == "fram-echo-corrupt" ? &f.echoCorrupt
                 : verb == "fram-confirm-fail" ? &f.confirmFail
                                               : nullptr;
    // A fram- verb not listed here is refused with the same text as an unknown control line.
    if (!flag) return "unknown control command: " + verb;
    if (words.size() != 2 || (words[1] != "on" && words[1] != "off")) return verb + " takes on or off";
    *flag = words[1] == "on";
    return std::string();
}

// Each option's count of following arguments; the on|off faults take none as options.
int framOptionArguments(const std::string& option) {
    if (option == "--fram-word") return 2;
    if (option == "--fram-error-code" || option == "--fram-read-status" || option == "--fram-stuck") return 1;
    if (option == "--fram-read-short" || option == "--fram-read-corrupt" || option == "--fram-write-reject" ||
        option == "--fram-echo-corrupt" || option == "--fram-confirm-fail")
        return 0;
    return -1;
}

}  // namespace avz::sim
