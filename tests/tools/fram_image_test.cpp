// The FRAM block's word coding, cells, normalisation, word names, read reply, write command and confirm
// checks.
#include "tools/fram_image.h"

#include <gtest/gtest.h>

namespace avz {
namespace {

std::string payloadOf(const FramImage& image) {
    return encodeFramPayload(image);
}

// Gives distinct words from w*1031, which is at most 64953, so the cast never wraps; word 0 and
// word 63 are then set to 0x1234 and 0xffff for the fixed checks below.
FramImage sample() {
    FramImage image;
    for (int w = 0; w < kFramWords; ++w)
        image.words[static_cast<std::size_t>(w)] = static_cast<std::uint16_t>(w * 1031);
    image.words[0] = 0x1234;
    image.words[63] = 0xffff;
    return image;
}

TEST(FramCoding, WordsTravelAsThreeCharactersBothWays) {
    // 0x1234 splits into 4, 6 and 6 bits as 1, 8 and 52; adding each to '0' gives '1', '8' and
    // 'd'.
    EXPECT_EQ(encodeFramWord(0x1234), "18d");
    EXPECT_EQ(encodeFramWord(0x1234), std::string({0x31, 0x38, 0x64}));
    for (const int value : {0x0000, 0xffff, 0x1234, 0x8000, 0x0fc0, 0x003f, 0xabcd}) {
        const auto w = static_cast<std::uint16_t>(value);
        const std::string s = encodeFramWord(w);
        ASSERT_EQ(s.size(), 3u);
        EXPECT_EQ(decodeFramWord(s, 0), w) << w;
    }
    // 0xffff splits into 15, 63 and 63, giving '?' and 'o', the highest characters the coding
    // allows.
    EXPECT_EQ(encodeFramWord(0xffff), "?oo");
    // Characters outside the coding: a first one above "?" (4 bits), others above "o" (6 bits), or below "0".
    for (const char* bad : {"@00", "0p0", "00p", "/00", "0 0", "1\n0"})
        EXPECT_FALSE(decodeFramWord(bad, 0)) << bad;
    // Decoding needs three characters from the offset, so a two-character string or an offset with
    // fewer than three left fails.
    EXPECT_FALSE(decodeFramWord("18", 0));
    EXPECT_FALSE(decodeFramWord("18d", 1));
    EXPECT_FALSE(decodeFramWord("18d", 7));
}

TEST(FramCells, WordsLiveColumnMajorInColumnsOneToFour) {
    // Word w sits at column w/16+1 and row w%16+1; word 41 gives column 2+1=3 and row 9+1=10.
    const std::pair<int, FramCell> cells[] = {{0, {1, 1}},   {15, {1, 16}}, {16, {2, 1}}, {41, {3, 10}},
                                              {47, {3, 16}}, {48, {4, 1}},  {63, {4, 16}}};
    for (const auto& [w, c] : cells) {
        EXPECT_EQ(framCellOf(w), c) << w;
        EXPECT_EQ(framWordAt(c.column, c.row), w) << w;
    }
    // Column 0 and row 0 are the fixed headers, and column 5 and row 17 lie past the words; each
    // of these gives -1.
    for (const FramCell c :
         {FramCell{0, 1}, FramCell{1, 0}, FramCell{5, 1}, FramCell{16, 16}, FramCell{4, 17}, FramCell{-1, 3}})
        EXPECT_EQ(framWordAt(c.column, c.row), -1) << c.column << "," << c.row;
    EXPECT_EQ(framCellText(0x1234), "1234");
    EXPECT_EQ(framCellText(0xABCD), "abcd");
    EXPECT_EQ(framCellText(0x000a), "000a");
}

TEST(FramCells, NormalisationAndWhatWriteRefuses) {
    struct Case {
        const char* typed;
        const char* shown;
        bool invalid;
    };
    // One to four hex digits of either case are zero-padded and lowered, and empty gives "0000"
    // and is valid; anything else, including a space, a sign or a fifth digit even when zero,
    // shows as "ffff" and is refused.
    const Case cases[] = {
        {"1A", "001a", false},   {"12345", "ffff", true}, {"zz", "ffff", true},    {"", "0000", false},
        {"ABCD", "abcd", false}, {"f", "000f", false},    {"0fFf", "0fff", false}, {"ffff", "ffff", false},
        {" 12", "ffff", true},   {"12g", "ffff", true},   {"-1", "ffff", true},    {"00000", "ffff", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(normaliseFramCell(c.typed), c.shown) << c.typed;
        EXPECT_EQ(framCellInvalid(c.typed), c.invalid) << c.typed;
    }
    EXPECT_EQ(framCellValue("abcd"), 0xabcd);
    EXPECT_EQ(framCellValue("001a"), 0x001a);
}

TEST(FramParameterTable, NamesSitInTheirSlots) {
    const FramParameterTable t;
    const std::pair<int, const char*> names[] = {
        {0, "PRODUCT NUMBER"},
        {6, "ASIC SETTING"},
        {7, "DXLN COMMAND SETTING"},
        {24, "LEVEL CHECK"},
        {25, "SERIAL COMMUNICATION SPEED SETTING"},
        {31, "AGC CORRECTION MAX"},
        {32, "APD CORRECTION"},
        {38, "MIN APD VOLTAGE FOR FDA- LASER STOP"},
        {39, "NONE"},
        {44, "NONE"},
        {47, "USB DRIVER INSTALL SELECTION"},
        {48, "NON BOOT FOR COMMON DEFAULT PARAMETERS"},
        {54, "DIFFERENCE OF F0 AND F1 FOR REFLECTOR ERROR"},
        {56, "NONE"},
        {57, "DIFFERENCE OF F0 AND F1 FOR REFLECTOR ERROR"},
        {63, "SETTING WHEN WRITING ON ASIC REGISTERS"},
    };
    for (const auto& [w, name] : names) EXPECT_EQ(t.nameOfWord(w), name) << w;
    EXPECT_EQ(t.name(3, 16), "USB DRIVER INSTALL SELECTION");
    // Counts every named cell in the whole grid, headers included, and checks each one maps to a
    // word; only the 64 word cells carry names.
    int filled = 0;
    for (int column = 0; column < kFramGridColumns; ++column)
        for (int row = 0; row < kFramGridRows; ++row)
            if (!t.name(column, row).empty()) {
                ++filled;
                EXPECT_GE(framWordAt(column, row), 0) << column << "," << row;
            }
    EXPECT_EQ(filled, 64);
    EXPECT_EQ(t.name(2, 0), "");
    EXPECT_EQ(t.name(1, 17), "");
    EXPECT_EQ(t.nameOfWord(64), "");
}

TEST(FramReadReply, AGoodReplyFillsAllWordsAndAnythingElseIsRefused) {
    const FramImage image = sample();
    // "$FR000" is 6 characters, the 64 words take 192, and the line feed makes 199.
    const std::string good = "$FR000" + payloadOf(image) + "\n";
    ASSERT_EQ(good.size(), 199u);
    // Text before and after the reply is ignored.
    const FramReadReply r = decodeFramReadReply("junk" + good + "more\n");
    EXPECT_EQ(r.error, FramReadError::None);
    EXPECT_EQ(r.image, image);

    std::string offCoding = good;
    // Index 6+3*20+1 is the second character of word 20; 'p' is one above 'o'.
    offCoding[6 + 3 * 20 + 1] = 'p';
    std::string offFirst = good;
    // Index 6+3*5 is the first character of word 5; '@' is one above '?'.
    offFirst[6 + 3 * 5] = '@';
    struct Case {
        std::string text;
        FramReadError error;
        std::string why;
    };
    const Case refused[] = {
        {"$FR001" + payloadOf(image) + "\n", FramReadError::BadStatus, "status 1"},
        {"$FR000" + payloadOf(image).substr(1) + "\n", FramReadError::BadLength,
         "198 characters instead of 199"},
        {"$FR000" + payloadOf(image) + "0\n", FramReadError::BadLength, "200 characters instead of 199"},
        {"$FR000" + payloadOf(image), FramReadError::BadLength, "198 characters instead of 199"},
        {offCoding, FramReadError::BadCharacter, "word 20 has a character outside the coding"},
        {offFirst, FramReadError::BadCharacter, "word 5 has a character outside the coding"},
        {"$FR0\n", FramReadError::NoEcho, "no $FR00 in the reply"},
        {"$FR00\n", FramReadError::BadLength, "6 characters instead of 199"},
    };
    for (const Case& c : refused) {
        const FramReadReply bad = decodeFramReadReply(c.text);
        EXPECT_EQ(bad.error, c.error) << c.text;
        EXPECT_EQ(framReadErrorText(bad), c.why);
        // Every refused reply leaves the image at its default value.
        EXPECT_EQ(bad.image, FramImage{});
    }
}

TEST(FramWrite, CommandAcknowledgementAndConfirm) {
    const FramImage image = sample();
    const std::string command = framWriteCommand(image);
    ASSERT_EQ(command.size(), 198u);
    // "$FW00" followed by word 0, 0x1234, coded as "18d".
    EXPECT_EQ(command.substr(0, 8), "$FW0018d");
    EXPECT_EQ(command.back(), '\n');
    // The echo is the command without its line feed, 197 characters; the sensor follows it with
    // one status character.
    const std::string echo = command.substr(0, 197);

    EXPECT_TRUE(framWriteAcknowledged(echo + "0", command));
    // Noise before the echo and after the status is tolerated.
    EXPECT_TRUE(framWriteAcknowledged("xx" + echo + "0yy", command));
    EXPECT_FALSE(framWriteAcknowledged(echo + "1", command)) << "rejected";
    EXPECT_FALSE(framWriteAcknowledged(echo, command)) << "no status";
    std::string corrupted = echo;
    corrupted[100] = static_cast<char>(corrupted[100] ^ 1);
    EXPECT_FALSE(framWriteAcknowledged(corrupted + "0", command)) << "corrupted echo";
    EXPECT_FALSE(framWriteAcknowledged(echo.substr(0, 196) + "0", command)) << "short echo";
    EXPECT_FALSE(framWriteAcknowledged("$FC00", command));
    EXPECT_FALSE(framWriteAcknowledged(echo + "0", "$FW00")) << "a command too short to compare";

    // The status is the second character after "$FC", so "$FC01" gives '1', while "$FC0" has no
    // such character and is refused.
    EXPECT_EQ(framConfirmStatus("$FC00"), '0');
    EXPECT_EQ(framConfirmStatus("$FC11"), '1');
    EXPECT_EQ(framConfirmStatus("noise$FC01"), '1');
    EXPECT_FALSE(framConfirmStatus("$FC0"));
    EXPECT_FALSE(framConfirmStatus("$FW000"));
}

}  // namespace
}  // namespace avz
