// S-record to firmware image conversion: every error in its order, the block assembly (padding, gaps, S8),
// the image's name and the files a conversion leaves behind.
#include "firmware/srec_convert.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "firmware/firmware_fixtures.h"
#include "firmware/firmware_image.h"
#include "support/scripted_dialogs.h"

namespace avz {
namespace {

using test::crlf;
using test::kS0;
using test::kS8;
using test::s2;

enum class Sink { Ok, Fails, Short, FailsOnSecond };

struct Converted {
    SrecConversion result;
    std::vector<std::uint8_t> image;
};

Converted convert(const std::string& text, Sink sink = Sink::Ok) {
    Converted c;
    int calls = 0;
    const BlockWriter write = [&](const std::uint8_t* bytes, std::size_t n) -> long {
        ++calls;
        if (sink == Sink::Fails || (sink == Sink::FailsOnSecond && calls == 2)) return -1;
        if (sink == Sink::Short) return 100;
        c.image.insert(c.image.end(), bytes, bytes + n);
        return static_cast<long>(n);
    };
    c.result = convertSrecord(text, write);
    return c;
}

TEST(SrecConvert, EveryErrorWithItsMessage) {
    const std::string full =
        s2(0xA0000, test::bytesFrom(0, 200)) + "\r\n" + s2(0xA00C8, test::bytesFrom(0, 60));
    std::string badData = s2(0xA0000, {1, 2, 3});
    badData[12] = 'G';
    std::string badSum = s2(0xA0000, {1, 2, 3});
    badSum[badSum.size() - 1] = 'X';
    std::string wrongSum = s2(0xA0000, {1, 2, 3});
    wrongSum[wrongSum.size() - 1] = wrongSum.back() == '0' ? '1' : '0';
    const struct {
        const char* name;
        std::string text;
        Sink sink;
        const char* message;
    } kCases[] = {
        {"line of 523 characters", "S2" + std::string(521, '0') + "\r\n", Sink::Ok, "ERROR 1::TRY AGAIN"},
        {"CR without LF", kS0 + "\rX" + kS8 + "\r\n", Sink::Ok, "ERROR 2 ::TRY AGAIN"},
        {"LF alone", kS0 + "\n" + kS8 + "\n", Sink::Ok, "ERROR 2 ::TRY AGAIN"},
        {"CR as the last byte", crlf({kS8}) + kS0 + "\r", Sink::Ok, "ERROR 2 ::TRY AGAIN"},
        {"odd length", crlf({"S804000000F"}), Sink::Ok, "ERROR::TRY AGAIN"},
        {"shorter than 10", crlf({"S8040000"}), Sink::Ok, "ERROR::TRY AGAIN"},
        {"no S", crlf({"T804000000FB"}), Sink::Ok, "ERROR 3::TRY AGAIN"},
        {"count not hexadecimal", crlf({"S2G50A00000000"}), Sink::Ok, "ERROR::TRY AGAIN"},
        {"length not 2 x count + 4", crlf({"S2060A000000F0"}), Sink::Ok, "ERROR 4 ::TRY AGAIN"},
        {"count below 5", crlf({"S2040A0000F1"}), Sink::Ok, "ERROR 4 ::TRY AGAIN"},
        {"address not hexadecimal", crlf({"S2050A0Z0001F0"}), Sink::Ok, "ERROR 5 ::TRY AGAIN"},
        {"address below 0xA0000", crlf({s2(0x9FFFF, {1}), kS8}), Sink::Ok, "ERROR 6 ::TRY AGAIN"},
        {"completed block not written", crlf({full, kS8}), Sink::Fails, "ERROR 7 ::TRY AGAIN"},
        {"completed block written short", crlf({full, kS8}), Sink::Short, "ERROR 8 ::TRY AGAIN"},
        {"data not hexadecimal", crlf({badData, kS8}), Sink::Ok, "ERROR 9 ::TRY AGAIN"},
        {"checksum not hexadecimal", crlf({badSum, kS8}), Sink::Ok, "ERROR 10 ::TRY AGAIN"},
        {"checksum mismatch", crlf({wrongSum, kS8}), Sink::Ok, "ERROR 11 ::TRY AGAIN"},
        {"last block not written", crlf({s2(0xA0000, {1}), kS8}), Sink::Fails, "ERROR 12 ::TRY AGAIN"},
        {"last block written short", crlf({s2(0xA0000, {1}), kS8}), Sink::Short, "ERROR 13 ::TRY AGAIN"},
        {"S1 record", crlf({"S1050A000000F0"}), Sink::Ok, "ERROR 14 ::TRY AGAIN"},
        {"S3 record", crlf({"S3060A00000000EF"}), Sink::Ok, "ERROR 14 ::TRY AGAIN"},
        {"S5 record", crlf({"S5030001FB"}), Sink::Ok, "ERROR 14 ::TRY AGAIN"},
        {"S9 record", crlf({"S9030000FC"}), Sink::Ok, "ERROR 14 ::TRY AGAIN"},
        {"no S8", crlf({kS0, s2(0xA0000, {1, 2})}), Sink::Ok, "ERROR 15 ::TRY AGAIN"},
        {"data after the last S8", crlf({s2(0xA0000, {1}), kS8, s2(0xA0001, {2})}), Sink::Ok,
         "ERROR 15 ::TRY AGAIN"},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(convert(c.text, c.sink).result.error, c.message) << c.name;
    }
}

TEST(SrecConvert, ChecksComeInTheTablesOrder) {
    // A long line is reported before the CR that ends it; a short line before its missing "S"; an odd S1 line
    // as odd, not as S1; a bad count before the line length; S2's address before its data.
    EXPECT_EQ(convert("X" + std::string(600, '1') + "\rY").result.error, "ERROR 1::TRY AGAIN");
    EXPECT_EQ(convert(crlf({"X2"})).result.error, "ERROR::TRY AGAIN");
    EXPECT_EQ(convert(crlf({"S1050A000000F"})).result.error, "ERROR::TRY AGAIN");
    EXPECT_EQ(convert(crlf({"S2XX0A00000000000000"})).result.error, "ERROR::TRY AGAIN");
    EXPECT_EQ(convert(crlf({"S2050Z0000GGF0"})).result.error, "ERROR 5 ::TRY AGAIN");
    // S0 and S8 content is not looked at.
    EXPECT_EQ(convert(crlf({"S0ZZZZZZZZZZ", s2(0xA0000, {1}), "S8ZZZZZZZZZZ"})).result.error, "");
}

TEST(SrecConvert, BlocksArePaddedAndGapsLeftOut) {
    // A0000..A00FF in two records, then A0100..A010F: two blocks, the second ending in 240 zeros.
    auto two =
        convert(crlf({kS0, s2(0xA0000, test::bytesFrom(0, 128)), s2(0xA0080, test::bytesFrom(128, 128)),
                      s2(0xA0100, test::bytesFrom(7, 16)), kS8}));
    ASSERT_EQ(two.result.error, "");
    ASSERT_EQ(two.image.size(), 2 * kImageBlockBytes);
    const auto first = test::bytesFrom(0, 256);
    const auto firstBlock = makeImageBlock(0xA0000, first.data());
    EXPECT_TRUE(std::equal(firstBlock.begin(), firstBlock.end(), two.image.begin()));
    std::vector<std::uint8_t> second(256, 0);
    for (int i = 0; i < 16; ++i) second[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(7 + i);
    const auto expected = makeImageBlock(0xA0100, second.data());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), two.image.begin() + kImageBlockBytes));

    // The first data at A0010: one block at A0000 whose first 16 bytes are zero.
    auto late = convert(crlf({s2(0xA0010, {0xAA, 0xBB}), kS8}));
    ASSERT_EQ(late.image.size(), kImageBlockBytes);
    EXPECT_EQ(late.image[3], 0x00);
    EXPECT_EQ(late.image[2], 0x00);
    EXPECT_EQ(late.image[1], 0x0A);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(late.image[4 + static_cast<std::size_t>(i)], 0) << i;
    EXPECT_EQ(late.image[4 + 16], 0xAA);

    // A gap from A0180 to A0400: the block at A0100 padded to its end, nothing for A0200 and A0300.
    auto gap = convert(crlf({s2(0xA0100, test::bytesFrom(1, 0x80)), s2(0xA0400, {9}), kS8}));
    ASSERT_EQ(gap.result.error, "");
    ASSERT_EQ(gap.image.size(), 2 * kImageBlockBytes);
    const FirmwareImage image(gap.image);
    EXPECT_EQ(image.address(0), 0xA0100u);
    EXPECT_EQ(image.address(1), 0xA0400u);
    EXPECT_EQ(image.data(0)[0x7F], 0x80);
    EXPECT_EQ(image.data(0)[0x80], 0x00);
    EXPECT_EQ(image.data(1)[0], 9);

    // A file with no data at all: S8 writes 256 zeros at A0000.
    auto empty = convert(crlf({kS0, kS8}));
    ASSERT_EQ(empty.image.size(), kImageBlockBytes);
    EXPECT_EQ(FirmwareImage(empty.image).address(0), 0xA0000u);
}

TEST(SrecConvert, OverlapsAndBackwardsRecordsAreError6) {
    EXPECT_EQ(convert(crlf({s2(0xA0000, test::bytesFrom(0, 16)), s2(0xA000F, {1}), kS8})).result.error,
              "ERROR 6 ::TRY AGAIN");
    EXPECT_EQ(convert(crlf({s2(0xA0100, {1}), s2(0xA0000, {1}), kS8})).result.error, "ERROR 6 ::TRY AGAIN");
    // Right after the previous record is fine.
    EXPECT_EQ(convert(crlf({s2(0xA0000, test::bytesFrom(0, 16)), s2(0xA0010, {1}), kS8})).result.error, "");
}

TEST(SrecConvert, S8WritesWithoutEmptyingTheBuffer) {
    // A second S8 writes the same block again, as a later record does before its own block.
    auto twice = convert(crlf({s2(0xA0000, {1}), kS8, kS8}));
    ASSERT_EQ(twice.result.error, "");
    EXPECT_EQ(twice.result.blocks, 2u);
    EXPECT_EQ(FirmwareImage(twice.image).address(1), 0xA0000u);
    EXPECT_FALSE(checkImage(twice.image).has_value());
}

TEST(SrecConvert, MixedCaseLastLineWithoutCrLfAndEmptyLines) {
    std::string lower = s2(0xA0000, {0xAB, 0xCD});
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    lower[0] = 'S';
    auto mixed = convert("\r\n\r\n" + lower + "\r\n\r\n" + kS8);
    ASSERT_EQ(mixed.result.error, "");
    ASSERT_EQ(mixed.image.size(), kImageBlockBytes);
    EXPECT_EQ(FirmwareImage(mixed.image).data(0)[0], 0xAB);
    EXPECT_EQ(FirmwareImage(mixed.image).data(0)[1], 0xCD);
}

TEST(SrecConvert, WriteFailureOfALaterBlockStopsThere) {
    const std::string text = crlf(
        {s2(0xA0000, test::bytesFrom(0, 200)), s2(0xA00C8, test::bytesFrom(0, 100)), s2(0xA0200, {1}), kS8});
    auto c = convert(text, Sink::FailsOnSecond);
    EXPECT_EQ(c.result.error, "ERROR 7 ::TRY AGAIN");
    EXPECT_EQ(c.image.size(), kImageBlockBytes);
}

TEST(SrecConvert, ImageNameChangesTheFileNameOnly) {
    EXPECT_EQ(kvrPathFor("/data/fw.mot"), "/data/fw.kvr");
    EXPECT_EQ(kvrPathFor("/data/a.mot.b.mot"), "/data/a.kvr.b.kvr");
    EXPECT_EQ(kvrPathFor("/data/x.mot/fw.mot"), "/data/x.mot/fw.kvr");
    EXPECT_EQ(kvrPathFor("fw.MOT"), "fw.MOT");
    EXPECT_EQ(kvrPathFor("fw.mot"), "fw.kvr");
}

TEST(SrecConvert, BlockChecksumIsTheComplementOfTheSum) {
    // Bytes that sum to 0x1234: the checksum is 0xEDCB.
    std::uint8_t data[256] = {};
    std::uint32_t rest = 0x1234 - 0x0A;  // the address A0000 adds 0x0A
    for (std::size_t i = 0; rest > 0; ++i) {
        data[i] = static_cast<std::uint8_t>(std::min<std::uint32_t>(rest, 0xFF));
        rest -= data[i];
    }
    const auto block = makeImageBlock(0xA0000, data);
    EXPECT_EQ(blockChecksum(block.data()), 0xEDCB);
    EXPECT_EQ(block[260], 0xED);
    EXPECT_EQ(block[261], 0xCB);
}

TEST(MotFile, ConvertsBesideTheInputAndNeverOverwrites) {
    test::FirmwareTempDir dir("mot-files");
    const auto mot = dir / "fw.mot";
    const std::string text = crlf({kS0, s2(0xA0000, {1, 2, 3}), kS8});
    test::writeFile(mot, text);
    EXPECT_EQ(convertMotFile(mot.string()), kMotConverted);
    EXPECT_EQ(std::filesystem::file_size(dir / "fw.kvr"), kImageBlockBytes);
    // A second run finds its image there and leaves it as it is.
    const std::string before = test::readFile(dir / "fw.kvr");
    EXPECT_EQ(convertMotFile(mot.string()), kCouldNotSaveKvr);
    EXPECT_EQ(test::readFile(dir / "fw.kvr"), before);

    // An upper-case extension names the input itself: refused, the input unchanged.
    const auto upper = dir / "up.MOT";
    test::writeFile(upper, text);
    EXPECT_EQ(convertMotFile(upper.string()), kCouldNotSaveKvr);
    EXPECT_EQ(test::readFile(upper), text);

    // ".mot" in a folder name stays; the image goes beside the input.
    std::filesystem::create_directories(dir / "old.mot");
    test::writeFile(dir / "old.mot" / "fw.mot", text);
    EXPECT_EQ(convertMotFile((dir / "old.mot" / "fw.mot").string()), kMotConverted);
    EXPECT_TRUE(std::filesystem::exists(dir / "old.mot" / "fw.kvr"));
    EXPECT_FALSE(std::filesystem::exists(dir / "old.kvr"));
}

TEST(MotFile, AFailedConversionLeavesNoImage) {
    test::FirmwareTempDir dir("mot-failed");
    const auto mot = dir / "bad.mot";
    // One block is written before the fault.
    test::writeFile(mot, crlf({s2(0xA0000, test::bytesFrom(0, 200)), s2(0xA00C8, test::bytesFrom(0, 100)),
                               "S1050A000000F0"}));
    EXPECT_EQ(convertMotFile(mot.string()), "ERROR 14 ::TRY AGAIN");
    EXPECT_FALSE(std::filesystem::exists(dir / "bad.kvr"));
    // So the mended file converts at once.
    test::writeFile(mot, crlf({s2(0xA0000, {1}), kS8}));
    EXPECT_EQ(convertMotFile(mot.string()), kMotConverted);
}

TEST(MotFile, ReadMessages) {
    test::FirmwareTempDir dir("mot-read");
    EXPECT_EQ(convertMotFile((dir / "missing.mot").string()), kCouldNotOpenFile);
    test::writeFile(dir / "empty.mot", std::string());
    EXPECT_EQ(convertMotFile((dir / "empty.mot").string()), kInvalidFileSize);
    EXPECT_FALSE(std::filesystem::exists(dir / "empty.kvr"));
    EXPECT_EQ(convertMotFile(dir.path().string()), kCouldNotOpenFile);
    // Over 64 MiB: refused by its size, without reading it.
    {
        std::ofstream big(dir / "big.mot", std::ios::binary);
        big.seekp(64ll * 1024 * 1024);
        big.put('\n');
    }
    EXPECT_EQ(convertMotFile((dir / "big.mot").string()), kInvalidFileSize);
}

TEST(MotFile, MenuItemAsksForTheFileAndShowsThePlainBox) {
    test::FirmwareTempDir dir("mot-menu");
    test::writeFile(dir / "fw.mot", crlf({s2(0xA0000, {1}), kS8}));
    test::ScriptedDialogs dialogs;
    dialogs.nextOpen((dir / "fw.mot").string());
    EXPECT_TRUE(motToKvr(dialogs));
    ASSERT_EQ(dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(dialogs.fileDialogs[0].filter, "Mot File (*.mot)|*.mot");
    EXPECT_EQ(dialogs.fileDialogs[0].defaultExt, "mot");
    EXPECT_EQ(dialogs.shown,
              (std::vector<test::Shown>{{kMotConverted, kPlainCaption, Buttons::Ok, Icon::None}}));
    // Cancelled: nothing shown.
    dialogs.shown.clear();
    EXPECT_FALSE(motToKvr(dialogs));
    EXPECT_TRUE(dialogs.shown.empty());
}

}  // namespace
}  // namespace avz
