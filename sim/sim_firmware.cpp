// The simulated flash and its update commands.
#include "sim/sim_firmware.h"

#include <cstdio>
#include <cstdlib>

namespace avz::sim {

namespace {

// "$CS" refuses update mode at any other baud.
constexpr int kUpdateBaud = 19200;
// A write line adds kDataChars data characters after the address, so a full "$W" line is 7 + 384 =
// 391 characters.
constexpr std::size_t kAddressEnd = 7;  // "$E", "$W", "$R" and five address digits
// Read-back data goes out in lines of this many characters: 384 characters make six lines.
constexpr std::size_t kDataLine = 64;

struct Sector {
    std::uint32_t first;
    std::uint32_t last;
    int index;
};
// Eleven sectors cover 0xA0000..0xFFFFF without gaps: five of 64 KiB, one of 32 KiB, three of 8
// KiB and two of 4 KiB. The index counts down from 10 at the lowest address to 0 at the highest.
constexpr Sector kSectors[] = {{0xA0000, 0xAFFFF, 10}, {0xB0000, 0xBFFFF, 9}, {0xC0000, 0xCFFFF, 8},
                               {0xD0000, 0xDFFFF, 7},  {0xE0000, 0xEFFFF, 6}, {0xF0000, 0xF7FFF, 5},
                               {0xF8000, 0xF9FFF, 4},  {0xFA000, 0xFBFFF, 3}, {0xFC000, 0xFDFFF, 2},
                               {0xFE000, 0xFEFFF, 1},  {0xFF000, 0xFFFFF, 0}};

// A linear search that returns nullptr for any address below 0xA0000 or from 0x100000 up.
const Sector* sectorOf(std::uint32_t address) {
    for (const Sector& s : kSectors)
        if (address >= s.first && address <= s.last) return &s;
    return nullptr;
}

// The five hexadecimal digits at line[2..6] as an address, or nothing.
std::optional<std::uint32_t> addressIn(const std::string& line) {
    if (line.size() < kAddressEnd) return std::nullopt;
    std::uint32_t a = 0;
    // Upper- and lower-case hex digits are both accepted, so "$EA1234" gives 0xA1234. Characters
    // after the seventh are not looked at here.
    for (std::size_t i = 2; i < kAddressEnd; ++i) {
        const char c = line[i];
        int v = -1;
        if (c >= '0' && c <= '9') v = c - '0';
        if (c >= 'A' && c <= 'F') v = c - 'A' + 10;
        if (c >= 'a' && c <= 'f') v = c - 'a' + 10;
        if (v < 0) return std::nullopt;
        a = (a << 4) | static_cast<std::uint32_t>(v);
    }
    return a;
}

// Every reply has this shape: the echo, the status character, then a blank line. For example,
// status("$CS", '0') is "$CS\n0\n\n".
std::string status(const std::string& echo, char s) {
    return echo + "\n" + s + "\n\n";
}

// Blocks are 256 bytes: 0xA01FF and 0xA0100 match, while 0xA0200 does not.
bool sameBlock(std::uint32_t a, std::uint32_t b) {
    return (a & ~0xFFu) == (b & ~0xFFu);
}

// Whether the fault fires for this block or sector; a one-time fault is gone once it fired.
bool fires(SimFlashFault& f, bool matches) {
    // A fault that does not match keeps its one-time state; only a match uses it up.
    if (!f.on || !matches) return false;
    if (!f.always) f.on = false;
    return true;
}

bool toAddress(const std::string& word, std::uint32_t& out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(word.c_str(), &end, 16);
    // The empty check matters because strtoul leaves end on the terminator for empty text, which
    // would read as 0. Only the upper bound is checked, so an address below kFirst is stored but
    // lies in no block or sector a command can accept.
    if (word.empty() || *end != '\0' || v >= SimFlash::kBeyond) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace

int firmwareFaultArity(const std::string& verb) {
    // These are the most words after the verb: fw-reject-write and fw-erase-fail take two, though
    // "off" alone is also accepted.
    if (verb == "fw-reject-write" || verb == "fw-erase-fail") return 2;
    if (verb == "fw-corrupt-read" || verb == "fw-prepare" || verb == "fw-start-silent" ||
        verb == "status-one")
        return 1;
    return -1;
}

std::optional<std::string> applyFirmwareFault(const std::vector<std::string>& words,
                                              SimFirmwareFaults& faults) {
    if (words.empty() || firmwareFaultArity(words[0]) < 0) return std::nullopt;
    const std::string& verb = words[0];
    if (verb == "fw-reject-write" || verb == "fw-erase-fail") {
        SimFlashFault& f = verb == "fw-reject-write" ? faults.rejectWrite : faults.eraseFail;
        // Both "VERB off" and "VERB ADDR off" clear the fault.
        if (words.size() == 2 && words[1] == "off") {
            f = {};
            return std::string();
        }
        std::uint32_t a = 0;
        if (words.size() != 3 || !toAddress(words[1], a) ||
            (words[2] != "once" && words[2] != "always" && words[2] != "off"))
            return verb + " takes a hexadecimal address and once, always or off";
        f = words[2] == "off" ? SimFlashFault{} : SimFlashFault{true, a, words[2] == "always"};
        return std::string();
    }
    if (verb == "fw-corrupt-read") {
        std::uint32_t a = 0;
        if (words.size() != 2) return verb + " takes a hexadecimal address or off";
        if (words[1] == "off") {
            faults.corruptRead = {};
            return std::string();
        }
        if (!toAddress(words[1], a)) return verb + " takes a hexadecimal address or off";
        // A corrupt read always fires only once, since always stays false.
        faults.corruptRead = SimFlashFault{true, a, false};
        return std::string();
    }
    if (verb == "status-one") {
        // The prefix must start with $ and have at least one more character. answer matches it
        // against the start of update command lines.
        if (words.size() != 2 || (words[1] != "off" && (words[1].size() < 2 || words[1][0] != '$')))
            return verb + " takes a command such as $CS, or off";
        faults.statusOne = words[1] == "off" ? std::string() : words[1];
        return std::string();
    }
    if (verb == "fw-prepare") {
        if (words.size() != 2 || words[1].size() != 1 ||
            !((words[1][0] >= '0' && words[1][0] <= '9') || words[1][0] == 'x'))
            return verb + " takes a digit or x";
        // The character is sent unchanged as the "$P" status, so x gives a status that is not a
        // digit.
        faults.prepareStatus = words[1][0];
        return std::string();
    }
    // fw-start-silent
    char* end = nullptr;
    // The count must be 0..1000000. end is read only when there are exactly two words and the
    // second is not empty, because the condition stops before *end otherwise.
    const long n = words.size() == 2 ? std::strtol(words[1].c_str(), &end, 10) : -1;
    if (words.size() != 2 || words[1].empty() || *end != '\0' || n < 0 || n > 1000000)
        return verb + " takes a count";
    faults.startSilent = static_cast<int>(n);
    return std::string();
}

SimFlash::SimFlash() : m_bytes(kBytes) {
    for (std::size_t i = 0; i < kBytes; ++i)
        m_bytes[i] = static_cast<std::uint8_t>(0x5A ^ (i * 37 + (i >> 8)));
}

int SimFlash::sectorIndexOf(std::uint32_t address) {
    const Sector* s = sectorOf(address);
    return s ? s->index : -1;
}

bool SimFlash::dump(const std::string& path) const {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(m_bytes.data(), 1, m_bytes.size(), f) == m_bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::optional<std::string> SimFlash::answer(const std::string& line, int baud, SimFirmwareFaults& faults) {
    const bool update = line == "$P" || line == "$CS" || line == "$CE" || line.rfind("$E", 0) == 0 ||
                        line.rfind("$W", 0) == 0 || line.rfind("$R", 0) == 0;
    // status-one is checked first, so it overrides every other fault and the baud check. The echo
    // is cut to seven characters, which leaves a "$W" line's data out.
    if (update && !faults.statusOne.empty() && line.rfind(faults.statusOne, 0) == 0)
        return status(line.substr(0, kAddressEnd), '1');
    // "$P" answers whether or not update mode is on.
    if (line == "$P") return status(line, faults.prepareStatus);
    if (line == "$CS") {
        // Each silent "$CS" uses up one count and gets no reply. This happens before the baud is
        // checked and leaves update mode as it was.
        if (faults.startSilent > 0) {
            --faults.startSilent;
            return std::string();
        }
        // The flash is written at the slow speed alone.
        if (baud != kUpdateBaud) return status(line, '1');
        m_updateMode = true;
        return status(line, '0');
    }
    if (line == "$CE") {
        if (!m_updateMode) return status(line, '1');
        m_updateMode = false;
        // A failed dump is not reported; "$CE" still answers 0.
        if (!m_dumpPath.empty()) dump(m_dumpPath);
        return status(line, '0');
    }
    // "$ " leaves update mode without any reply.
    if (line == "$ ") {
        m_updateMode = false;
        return std::string();
    }
    if (line.rfind("$E", 0) == 0) return erase(line, faults);
    if (line.rfind("$W", 0) == 0) return write(line, faults);
    if (line.rfind("$R", 0) == 0) return read(line, faults);
    // Any other line is not an update command.
    return std::nullopt;
}

std::string SimFlash::erase(const std::string& line, SimFirmwareFaults& faults) {
    const auto a = addressIn(line);
    const Sector* s = a ? sectorOf(*a) : nullptr;
    // An address anywhere in a sector selects the whole sector: "$EA1234" erases 0xA0000..0xAFFFF.
    // The command is refused outside update mode, with extra characters, or outside the flash.
    if (!m_updateMode || line.size() != kAddressEnd || !s) return status(line.substr(0, kAddressEnd), '1');
    // The fault hits when its own address lies in the same sector.
    if (fires(faults.eraseFail, faults.eraseFail.on && sectorOf(faults.eraseFail.address) == s))
        return status(line, '1');
    for (std::uint32_t x = s->first; x <= s->last; ++x) m_bytes[x - kFirst] = 0xFF;
    ++m_erases[static_cast<std::size_t>(s->index)];
    return status(line, '0');
}

std::string SimFlash::write(const std::string& line, SimFirmwareFaults& faults) {
    const std::string echo = line.substr(0, kAddressEnd);
    const auto a = addressIn(line);
    // The address must start a 256-byte block inside the flash, and the line must be exactly 391
    // characters.
    if (!m_updateMode || !a || (*a & 0xFF) != 0 || *a < kFirst || *a >= kBeyond ||
        line.size() != kAddressEnd + kDataChars)
        return status(echo, '1');
    std::uint8_t data[256];
    // Each of the 128 words is three characters offset by 0x30, holding 4, 6 and 6 bits, stored
    // low byte first. For example, "100" gives word 0x1000, stored as bytes 0x00 then 0x10. One
    // bad character refuses the whole line, and nothing is programmed.
    for (std::size_t k = 0; k < 128; ++k) {
        const int c0 = line[kAddressEnd + 3 * k] - 0x30;
        const int c1 = line[kAddressEnd + 3 * k + 1] - 0x30;
        const int c2 = line[kAddressEnd + 3 * k + 2] - 0x30;
        if (c0 < 0 || c0 > 15 || c1 < 0 || c1 > 63 || c2 < 0 || c2 > 63) return status(echo, '1');
        const unsigned word =
            (static_cast<unsigned>(c0) << 12) | (static_cast<unsigned>(c1) << 6) | static_cast<unsigned>(c2);
        data[2 * k] = static_cast<std::uint8_t>(word & 0xFF);
        data[2 * k + 1] = static_cast<std::uint8_t>(word >> 8);
    }
    // The fault is checked only after the data has decoded, so a malformed line does not use up a
    // one-time fault.
    if (fires(faults.rejectWrite, sameBlock(faults.rejectWrite.address, *a))) return status(echo, '1');
    // Programming only clears bits: a block written over an unerased one keeps the old zeros.
    for (std::size_t i = 0; i < 256; ++i) m_bytes[*a - kFirst + i] &= data[i];
    ++m_writes;
    return status(echo, '0');
}

std::string SimFlash::read(const std::string& line, SimFirmwareFaults& faults) {
    const auto a = addressIn(line);
    if (!m_updateMode || !a || line.size() != kAddressEnd || (*a & 0xFF) != 0 || *a < kFirst || *a >= kBeyond)
        return status(line.substr(0, kAddressEnd), '1');
    std::string data;
    data.reserve(kDataChars);
    // The encoding mirrors write, so a block written after its erase reads back as the same 384
    // characters.
    for (std::size_t k = 0; k < 128; ++k) {
        const unsigned word = m_bytes[*a - kFirst + 2 * k] | (m_bytes[*a - kFirst + 2 * k + 1] << 8);
        data += static_cast<char>((word >> 12) + 0x30);
        data += static_cast<char>(((word >> 6) & 0x3F) + 0x30);
        data += static_cast<char>((word & 0x3F) + 0x30);
    }
    // This flips the low bit of the last character of word 127.
    if (fires(faults.corruptRead, sameBlock(faults.corruptRead.address, *a)))
        data.back() = static_cast<char>(data.back() ^ 0x01);
    // The reply is the command line, status 0, six data lines of 64 characters, and a blank line.
    std::string out = line + "\n0\n";
    for (std::size_t i = 0; i < data.size(); i += kDataLine) {
        out.append(data, i, kDataLine);
        out += '\n';
    }
    out += '\n';
    return out;
}

}  // namespace avz::sim
