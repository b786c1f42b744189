// FRAM block coding, cells, word names and the replies that carry the block.
#include "tools/fram_image.h"

#include <cstdio>

namespace avz {

namespace {

// Each bit group is offset by 0x30, so every coded character is '0' or above.
constexpr int kOffset = 0x30;
constexpr int kWordsPerColumn = 16;
constexpr std::size_t kCellDigits = 4;

// The first character carries only four bits, so it may reach offset plus 15; the other two carry
// six bits each and may reach offset plus 63.
bool inCoding(char c, bool first) {
    const char hi = first ? static_cast<char>(kOffset + 15) : static_cast<char>(kOffset + 63);
    return c >= '0' && c <= hi;
}

// Returns -1 for any non-hexadecimal character; framCellInvalid and framCellValue both rely on
// that.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// For example, 0x1234 (4660) gives 1+0x30, (72 & 0x3F) = 8 plus 0x30, and 52+0x30, that is "18d".
std::string encodeFramWord(std::uint16_t word) {
    std::string s(3, '0');
    s[0] = static_cast<char>(kOffset + ((word >> 12) & 0x0F));
    s[1] = static_cast<char>(kOffset + ((word >> 6) & 0x3F));
    s[2] = static_cast<char>(kOffset + (word & 0x3F));
    return s;
}

std::optional<std::uint16_t> decodeFramWord(std::string_view text, std::size_t pos) {
    // Testing pos first keeps size - pos from wrapping around when pos lies past the end.
    if (pos > text.size() || text.size() - pos < 3) return std::nullopt;
    const char a = text[pos], b = text[pos + 1], c = text[pos + 2];
    if (!inCoding(a, true) || !inCoding(b, false) || !inCoding(c, false)) return std::nullopt;
    // This is the inverse of encodeFramWord; for "18d" it gives 1*4096 + 8*64 + 52 = 4660.
    return static_cast<std::uint16_t>((a - kOffset) * 4096 + (b - kOffset) * 64 + (c - kOffset));
}

std::string encodeFramPayload(const FramImage& image) {
    std::string s;
    s.reserve(kFramPayloadChars);
    for (const std::uint16_t w : image.words) s += encodeFramWord(w);
    return s;
}

// For example, word 17 lands in column 2, row 2; words 0 to 15 fill column 1.
FramCell framCellOf(int word) {
    return FramCell{1 + word / kWordsPerColumn, 1 + word % kWordsPerColumn};
}

// This inverts framCellOf: column 2, row 2 gives 16 + 1 = 17; the fixed row 0 and column 0 give
// -1.
int framWordAt(int column, int row) {
    if (column < 1 || column > 4 || row < 1 || row > kWordsPerColumn) return -1;
    return (column - 1) * kWordsPerColumn + (row - 1);
}

std::string framCellText(std::uint16_t word) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "%04x", static_cast<unsigned>(word));
    return buf;
}

// An empty text is not invalid; normaliseFramCell turns it into "0000".
bool framCellInvalid(std::string_view text) {
    if (text.size() > kCellDigits) return true;
    for (const char c : text)
        if (hexValue(c) < 0) return true;
    return false;
}

std::string normaliseFramCell(std::string_view text) {
    if (framCellInvalid(text)) return "ffff";
    // The invalid check above guarantees at most four characters, so this subtraction cannot wrap.
    // For example, "A" becomes "000a".
    std::string s(kCellDigits - text.size(), '0');
    for (const char c : text) s += (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
    return s;
}

std::uint16_t framCellValue(std::string_view normalised) {
    unsigned v = 0;
    for (const char c : normalised) {
        const int d = hexValue(c);
        // Non-hexadecimal characters count as 0, and the final mask keeps the last four digits of
        // a longer input.
        v = (v << 4) | static_cast<unsigned>(d < 0 ? 0 : d);
    }
    return static_cast<std::uint16_t>(v & 0xFFFFu);
}

FramParameterTable::FramParameterTable() {
    struct Range {
        int first, last;
        const char* name;
    };
    static constexpr Range kNames[] = {
        {0, 0, "PRODUCT NUMBER"},
        {1, 6, "ASIC SETTING"},
        {7, 7, "DXLN COMMAND SETTING"},
        {8, 8, "DIST/LEVEL/AGC/APD DISPLAY SELECTION"},
        {9, 9, "DATA OUTPUT SETTING ON WAVEFORM"},
        {10, 10, "SPECIAL MODE REQUIRING RESTART"},
        {11, 11, "RED ZONE FOR ORIGIN AGC"},
        {12, 12, "YELLOW ZONE FOR ORIGIN AGC-MIN"},
        {13, 13, "YELLOW ZONE FOR ORIGIN AGC-MAX"},
        {14, 14, "PWM/DA FIXED SETTING"},
        {15, 15, "PWM DEFAULT"},
        {16, 24, "LEVEL CHECK"},
        {25, 25, "SERIAL COMMUNICATION SPEED SETTING"},
        {26, 26, "DATA STEP WHEN RUNNING ON SPECIAL MODE"},
        {27, 27, "APD AUTO SETTING"},
        {28, 28, "APD SETTING"},
        {29, 29, "DA DEFAULT"},
        {30, 31, "AGC CORRECTION MAX"},
        {32, 33, "APD CORRECTION"},
        {34, 34, "DIFFERENCE OF F0 F1 FOR DISTANCE CHECK"},
        {35, 35, "INITIAL VALUE FOR 22m ERROR DETERMINATION"},
        {36, 36, "OFFSET VALUE FOR 22m ERROR DETERMINATION"},
        {37, 37, "OFFSET OF RAW F0-F1"},
        {38, 38, "MIN APD VOLTAGE FOR FDA- LASER STOP"},
        {39, 44, "NONE"},
        {45, 45, "2-CHARACTER CODING IN DXLN"},
        {46, 46, "3-CHARACTER CODING IN DXLN"},
        {47, 47, "USB DRIVER INSTALL SELECTION"},
        {48, 48, "NON BOOT FOR COMMON DEFAULT PARAMETERS"},
        {49, 49, "MAX AGC VALUE FOR REFLECTOR CHECK"},
        {50, 54, "DIFFERENCE OF F0 AND F1 FOR REFLECTOR ERROR"},
        {55, 56, "NONE"},
        {57, 57, "DIFFERENCE OF F0 AND F1 FOR REFLECTOR ERROR"},
        {58, 58, "CORRECTION YES/NO"},
        {59, 59, "22m ERROR CORRECTION YES/NO"},
        {60, 60, "MEDIAN FILTER ON/OFF"},
        {61, 61, "LEVEL RATIO FOR DISPLAY"},
        {62, 62, "MAX RANGE FOR DISTANCE CORRECTION"},
        {63, 63, "SETTING WHEN WRITING ON ASIC REGISTERS"},
    };
    // Each range writes one name into every word from first to last; the slot is column*17+row, so
    // the slots of row 0 and column 0 stay empty.
    for (const Range& r : kNames) {
        for (int w = r.first; w <= r.last; ++w) {
            const FramCell c = framCellOf(w);
            m_slots[static_cast<std::size_t>(c.column * kFramGridRows + c.row)] = r.name;
        }
    }
}

const std::string& FramParameterTable::name(int column, int row) const {
    static const std::string kNone;
    // A row of 17 or more is refused here, and a column that is too large is caught by the slot
    // bound below. For example, column 5, row 0 gives slot 85.
    if (column < 0 || row < 0 || row >= kFramGridRows) return kNone;
    const int slot = column * kFramGridRows + row;
    return slot < kSlots ? m_slots[static_cast<std::size_t>(slot)] : kNone;
}

const std::string& FramParameterTable::nameOfWord(int word) const {
    static const std::string kNone;
    if (word < 0 || word >= kFramWords) return kNone;
    const FramCell c = framCellOf(word);
    return name(c.column, c.row);
}

// When no "$FR00" is present, error keeps its default, NoEcho.
FramReadReply decodeFramReadReply(std::string_view text) {
    FramReadReply r;
    const std::size_t at = text.find(kFramReadEcho);
    if (at == std::string_view::npos) return r;
    const std::size_t lf = text.find('\n', at);
    // The cut includes the line feed; a line without one runs to the end of the text, so a reply
    // that is missing only its line feed measures 198 and is BadLength.
    const std::string_view line =
        text.substr(at, lf == std::string_view::npos ? std::string_view::npos : lf - at + 1);
    r.length = line.size();
    // The status is captured before the length check so that the error text can show it even for a
    // line of the wrong length.
    r.status = line.size() > 5 ? line[5] : 0;
    if (line.size() != kFramReadLineChars) {
        r.error = FramReadError::BadLength;
        return r;
    }
    if (r.status != '0') {
        r.error = FramReadError::BadStatus;
        return r;
    }
    for (int w = 0; w < kFramWords; ++w) {
        // Word w starts at 6+3w, so word 63 occupies offsets 195 to 197 and the line feed sits at
        // 198.
        const auto v = decodeFramWord(line, 6 + 3 * static_cast<std::size_t>(w));
        if (!v) {
            r.error = FramReadError::BadCharacter;
            r.badWord = w;
            r.image = FramImage{};
            return r;
        }
        r.image.words[static_cast<std::size_t>(w)] = *v;
    }
    r.error = FramReadError::None;
    return r;
}

std::string framReadErrorText(const FramReadReply& reply) {
    switch (reply.error) {
        case FramReadError::None:
            return {};
        case FramReadError::NoEcho:
            return "no $FR00 in the reply";
        case FramReadError::BadLength:
            return std::to_string(reply.length) + " characters instead of " +
                   std::to_string(kFramReadLineChars);
        case FramReadError::BadStatus: {
            const unsigned char c = static_cast<unsigned char>(reply.status);
            // A printable status is shown as itself. Any other status is shown in hex, so a status
            // byte of 1 becomes "status 0x01".
            if (c >= 0x20 && c < 0x7F) return std::string("status ") + reply.status;
            char buf[16];
            std::snprintf(buf, sizeof buf, "status 0x%02x", c);
            return buf;
        }
        case FramReadError::BadCharacter:
            return "word " + std::to_string(reply.badWord) + " has a character outside the coding";
    }
    // Reached only for an error value that is not a listed enumerator.
    return {};
}

std::string framWriteCommand(const FramImage& image) {
    return std::string(kFramWriteEcho) + encodeFramPayload(image) + "\n";
}

bool framWriteAcknowledged(std::string_view collected, std::string_view command) {
    // Only the first "$FW" is examined, and it must be followed by more than 197 characters so
    // that the status character exists.
    if (command.size() < kFramWriteEchoChars) return false;
    const std::size_t at = collected.find("$FW");
    if (at == std::string_view::npos || collected.size() - at <= kFramWriteEchoChars) return false;
    return collected.substr(at, kFramWriteEchoChars) == command.substr(0, kFramWriteEchoChars) &&
           collected[at + kFramWriteEchoChars] == '0';
}

std::optional<char> framConfirmStatus(std::string_view collected) {
    const std::size_t at = collected.find("$FC");
    // The character at +3 is the echoed 0 or 1, and the status is at +4, so at least five
    // characters from "$FC" are needed.
    if (at == std::string_view::npos || collected.size() - at <= 4) return std::nullopt;
    return collected[at + 4];
}

std::vector<std::string> framCellTexts(const FramImage& image) {
    std::vector<std::string> out;
    out.reserve(kFramWords);
    for (const std::uint16_t w : image.words) out.push_back(framCellText(w));
    return out;
}

}  // namespace avz
