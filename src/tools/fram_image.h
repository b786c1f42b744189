// The sensor's 64-word FRAM parameter block: its word coding on the wire, its cells in the editor's grid, the
// names of its words, and the read reply, write command and confirm replies that carry it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace avz {

inline constexpr int kFramWords = 64;
inline constexpr std::size_t kFramPayloadChars = 3 * kFramWords;  // 192
// "$FR00", the status, the payload and the line feed the reader appends.
inline constexpr std::size_t kFramReadLineChars = 5 + 1 + kFramPayloadChars + 1;  // 199
// "$FW00", the payload, the line feed.
inline constexpr std::size_t kFramWriteCommandChars = 5 + kFramPayloadChars + 1;  // 198
// What the sensor echoes of a write command before its status: all of it but the line feed.
inline constexpr std::size_t kFramWriteEchoChars = kFramWriteCommandChars - 1;  // 197

inline constexpr const char* kFramReadEcho = "$FR00";
inline constexpr const char* kFramWriteEcho = "$FW00";
inline constexpr const char* kFramConfirmAccept = "$FC0\n";
inline constexpr const char* kFramConfirmReject = "$FC1\n";

// FramImage: the 64 words, index 0 to 63.
struct FramImage {
    std::array<std::uint16_t, kFramWords> words{};
    bool operator==(const FramImage&) const = default;
};

// A word as three characters: bits 15-12, 11-6 and 5-0, each plus 0x30.
std::string encodeFramWord(std::uint16_t word);
// The word three characters carry; nothing when a character lies outside the coding (the first "0".."?", the
// others "0".."o"), so no bad character can turn into a wrong or five-digit word. Reads text[pos..pos+2] only
// when they exist.
std::optional<std::uint16_t> decodeFramWord(std::string_view text, std::size_t pos);
// 64 words as 192 characters, word 0 first.
std::string encodeFramPayload(const FramImage& image);

// Grid cells. Word w lives in column 1 + w / 16, row 1 + w mod 16; the grid has 17 columns and 17 rows with a
// fixed first row and column.
inline constexpr int kFramGridColumns = 17;
inline constexpr int kFramGridRows = 17;
struct FramCell {
    int column = 0;
    int row = 0;
    bool operator==(const FramCell&) const = default;
};
FramCell framCellOf(int word);
// The word in a cell, or -1 outside columns 1-4, rows 1-16.
int framWordAt(int column, int row);

// A word as its cell shows it: four lower-case hexadecimal digits.
std::string framCellText(std::uint16_t word);
// What a cell becomes when it is normalised: A-F to a-f; any other character than 0-9, a-f makes "ffff";
// empty makes "0000"; one to three digits are padded with zeros; more than four make "ffff".
std::string normaliseFramCell(std::string_view text);
// True when normalisation would make "ffff" from text that does not say ffff: a character that is not
// hexadecimal, or more than four digits.
bool framCellInvalid(std::string_view text);
// The value of a normalised cell (four hexadecimal digits).
std::uint16_t framCellValue(std::string_view normalised);

// The name shown for each word: 85 slots indexed column x 17 + row, only the 64 data cells filled.
class FramParameterTable {
public:
    static constexpr int kSlots = 85;
    FramParameterTable();
    // The name of the cell, or an empty text for a slot without a word (or outside the table).
    const std::string& name(int column, int row) const;
    const std::string& nameOfWord(int word) const;

private:
    std::array<std::string, kSlots> m_slots;
};

// Read reply ("$FR00" + status + 192 characters + line feed, 199 characters).
enum class FramReadError { None, NoEcho, BadLength, BadStatus, BadCharacter };
struct FramReadReply {
    FramReadError error = FramReadError::NoEcho;
    FramImage image;         // filled only when error is None
    std::size_t length = 0;  // of the line from "$FR00" to its line feed
    char status = 0;         // the character after "$FR00" (0 when the line is too short)
    int badWord = -1;        // the first word with a character outside the coding
};
// Cuts the received text from the first "$FR00" to the first following line feed and checks it.
FramReadReply decodeFramReadReply(std::string_view text);
// Why a reply was refused, for a message: "status 1", "198 characters instead of 199", ...
std::string framReadErrorText(const FramReadReply& reply);

// "$FW00" + the payload + "\n" (198 characters).
std::string framWriteCommand(const FramImage& image);
// The write was acknowledged in full: the collected text holds "$FW", the 197 characters from there equal the
// command sent (its line feed aside) and the character after them, the status, is "0".
bool framWriteAcknowledged(std::string_view collected, std::string_view command);
// The status a "$FC" reply carries ("$FC0" or "$FC1" echoed, then the status), or nothing when the text holds
// no "$FC" or ends before its status.
std::optional<char> framConfirmStatus(std::string_view collected);

// The 64 cell texts of an image, word 0 first.
std::vector<std::string> framCellTexts(const FramImage& image);

}  // namespace avz
