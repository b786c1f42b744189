// The firmware image: the check before an upload, the block's text form, the sectors and the protected
// ranges.
#include "firmware/firmware_image.h"

#include <gtest/gtest.h>

#include "firmware/firmware_fixtures.h"
#include "support/scripted_dialogs.h"

namespace avz {
namespace {

// Hands back the text of the first fault checkImage finds, or no value when the image passes, so
// each case can compare against an optional message.
std::optional<std::string> check(const std::vector<std::uint8_t>& bytes) {
    return checkImage(bytes);
}

TEST(FirmwareImage, CheckGivesTheFirstFault) {
    // Flipping one bit at offset 100 of the second block leaves both addresses valid, so only the
    // checksum rule can report this image.
    auto wrongSum = test::imageBytes({0xA0000, 0xA0100});
    wrongSum[kImageBlockBytes + 100] ^= 1;
    // The 1536 addresses step by 0x100 from 0xA0000 to 0xFFF00 (0xA0000 + 1535 * 0x100), all
    // inside the flash and in order, so the segmentation fault for this count comes from the count
    // alone; dropping the last address leaves 1535, which passes.
    std::vector<std::uint32_t> many(1536);
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::uint32_t>(0xA0000 + 0x100 * i);
    std::vector<std::uint32_t> most(many.begin(), many.end() - 1);
    // Each case pairs an image with the message of its first fault, or no value when it must pass;
    // the rows also fix the rules on order, with equal addresses allowed and a decrease refused.
    const struct {
        const char* name;
        std::vector<std::uint8_t> bytes;
        std::optional<std::string> fault;
    } kCases[] = {
        {"261 bytes", std::vector<std::uint8_t>(261, 0), kDataMatchingFailure},
        {"a block and a byte",
         [] {
             auto b = test::imageBytes({0xA0000});
             b.push_back(0);
             return b;
         }(),
         kDataMatchingFailure},
        {"1536 blocks", test::imageBytes(many), kSegmentationMatchingFailure},
        {"1535 blocks", test::imageBytes(most), std::nullopt},
        {"low byte not zero", test::imageBytes({0xA0000, 0xA0110}), kLowerBytesNotZero},
        {"first block below 0xA0000", test::imageBytes({0x9FF00}), kAddressSmaller},
        {"decreasing", test::imageBytes({0xA0200, 0xA0100}), kAddressSmaller},
        {"equal addresses", test::imageBytes({0xA0100, 0xA0100}), std::nullopt},
        {"checksum", wrongSum, kChecksumError},
        {"beyond the flash", test::imageBytes({0xFFF00, 0x100000}), kAddressBeyondFlash},
        {"top byte set", test::imageBytes({0x01A00000}), kAddressBeyondFlash},
        {"good", test::imageBytes({0xA0000, 0xB0000, 0xFFF00}), std::nullopt},
    };
    // The case name is streamed into the failure so a broken row can be told from the others.
    for (const auto& c : kCases) EXPECT_EQ(check(c.bytes), c.fault) << c.name;
}

// Each bad file must fail the load and show exactly one box with the plain caption and no icon;
// the good file must load without any box.
TEST(FirmwareImage, LoadShowsReadAndCheckMessagesAsPlainBoxes) {
    test::FirmwareTempDir dir("image-load");
    // An empty file reports its size rather than a data mismatch, which is what the 261-byte file
    // gets.
    test::writeFile(dir / "empty.kvr", std::string());
    test::writeFile(dir / "short.kvr", std::vector<std::uint8_t>(261, 0));
    test::writeFile(dir / "good.kvr", test::imageBytes({0xA0000, 0xA0100}));
    const struct {
        std::string file;
        const char* message;
    } kCases[] = {{"missing.kvr", kCouldNotOpenFile},
                  {"empty.kvr", kInvalidFileSize},
                  {"short.kvr", kDataMatchingFailure},
                  {"", kCouldNotOpenFile}};  // the folder itself
    for (const auto& c : kCases) {
        test::ScriptedDialogs dialogs;
        EXPECT_FALSE(loadFirmwareImage((dir / c.file).string(), dialogs).has_value()) << c.file;
        // The dialogs object is new for each case, so this compares only the boxes of one load.
        EXPECT_EQ(dialogs.shown,
                  (std::vector<test::Shown>{{c.message, kPlainCaption, Buttons::Ok, Icon::None}}));
    }
    test::ScriptedDialogs dialogs;
    const auto image = loadFirmwareImage((dir / "good.kvr").string(), dialogs);
    ASSERT_TRUE(image.has_value());
    EXPECT_TRUE(dialogs.shown.empty());
    // Two blocks come back, and index 1 gives the second block's address and a data pointer that
    // starts at its first data byte, which the fixture sets to 2.
    EXPECT_EQ(image->blockCount(), 2u);
    EXPECT_EQ(image->address(1), 0xA0100u);
    EXPECT_EQ(image->data(1)[0], 2);
}

// 256 data bytes are read as 128 little-endian words of three characters each, so the last word
// starts at 127 * 3 = 381.
TEST(FirmwareImage, BlockDataAsWordsOfThreeCharacters) {
    std::uint8_t data[256] = {};
    data[0] = 0x02;  // word 0x0102, little-endian
    data[1] = 0x01;
    data[254] = 0xFF;  // word 0xFFFF
    data[255] = 0xFF;
    const std::string s = encodeBlockData(data);
    ASSERT_EQ(s.size(), kBlockDataChars);
    EXPECT_EQ(s.substr(0, 3), "042");
    EXPECT_EQ(s.substr(3, 3), "000");
    EXPECT_EQ(s.substr(381, 3), std::string("?") + "oo");
}

// Sector indices count down from 10 at 0xA0000 to 0 at 0xFFF00, and the erase address is the
// sector's last even address; for example, 0xF8000 lies in sector 4, which ends at 0xF9FFF and so
// is erased at 0xF9FFE.
TEST(FirmwareImage, SectorsByAddress) {
    const struct {
        std::uint32_t address;
        int index;
        std::uint32_t erase;
    } kCases[] = {{0xA0000, 10, 0xAFFFE}, {0xAFF00, 10, 0xAFFFE}, {0xB0000, 9, 0xBFFFE},
                  {0xC0000, 8, 0xCFFFE},  {0xDFF00, 7, 0xDFFFE},  {0xE0100, 6, 0xEFFFE},
                  {0xF7F00, 5, 0xF7FFE},  {0xF8000, 4, 0xF9FFE},  {0xFA000, 3, 0xFBFFE},
                  {0xFDF00, 2, 0xFDFFE},  {0xFE000, 1, 0xFEFFE},  {0xFFF00, 0, 0xFFFFE}};
    for (const auto& c : kCases) {
        const auto s = sectorOf(c.address);
        ASSERT_TRUE(s.has_value()) << std::hex << c.address;
        EXPECT_EQ(s->index, c.index) << std::hex << c.address;
        EXPECT_EQ(s->eraseAddress, c.erase) << std::hex << c.address;
    }
    // Addresses at or above 0x100000, or below 0xA0000, belong to no sector.
    EXPECT_FALSE(sectorOf(0x100000).has_value());
    EXPECT_FALSE(sectorOf(0x9FF00).has_value());
}

// R1 covers the C0000/D0000 area, R2 covers FA000 and R3 covers FE000. In standard mode the
// KVR-38PT models protect C0000–DFFFF and the others only C0000–CFFFF. In advanced mode R1 starts
// from C0000–DFFFF for every model, and each ticked box takes its part out. For example, ticking
// D0000 alone on LDM-PT leaves C0000–CFFFF.
TEST(FirmwareImage, ProtectedRangesByModelAndBoxes) {
    const AddressRange c0{0xC0000, 0xCFFFF}, cd{0xC0000, 0xDFFFF}, d0{0xD0000, 0xDFFFF};
    const AddressRange fa{0xFA000, 0xFBFFF}, fe{0xFE000, 0xFEFFF};
    const auto advanced = [](bool c, bool d, bool a, bool e) {
        UpdateOptionsState o;
        o.shown = true;
        o.advanced = true;
        o.c0000 = c;
        o.d0000 = d;
        o.fa000 = a;
        o.fe000 = e;
        return o;
    };
    // With every box ticked, advanced mode still counts for nothing while the options are hidden,
    // so LDM-PT keeps its standard ranges.
    UpdateOptionsState hiddenAdvanced = advanced(true, true, true, true);
    hiddenAdvanced.shown = false;
    UpdateOptionsState shownStandard;
    shownStandard.shown = true;
    const struct {
        const char* name;
        std::string model;
        UpdateOptionsState options;
        ProtectedRanges ranges;
    } kCases[] = {
        {"KVR-38PT", "KVR-38PT", {}, {cd, fa, fe}},
        {"KVR-38PTD-62", "KVR-38PTD-62", {}, {cd, fa, fe}},
        {"KVR-38PT-62", "KVR-38PT-62", shownStandard, {cd, fa, fe}},
        {"LDM-PT", "LDM-PT", {}, {c0, fa, fe}},
        {"Zeta-LDM keeps FE000", "Zeta-LDM", {}, {c0, fa, fe}},
        {"KVR-W61", "KVR-W61", {}, {c0, fa, fe}},
        {"options hidden: standard", "LDM-PT", hiddenAdvanced, {c0, fa, fe}},
        {"advanced, none", "KVR-38PT", advanced(false, false, false, false), {cd, fa, fe}},
        {"advanced, C0000", "KVR-38PT", advanced(true, false, false, false), {d0, fa, fe}},
        {"advanced, D0000", "LDM-PT", advanced(false, true, false, false), {c0, fa, fe}},
        {"advanced, both", "LDM-PT", advanced(true, true, false, false), {kNoRange, fa, fe}},
        {"advanced, FA000", "LDM-PT", advanced(false, false, true, false), {cd, kNoRange, fe}},
        {"advanced, FE000", "LDM-PT", advanced(false, false, false, true), {cd, fa, kNoRange}},
        {"advanced, all four", "LDM-PT", advanced(true, true, true, true), {kNoRange, kNoRange, kNoRange}},
    };
    for (const auto& c : kCases) {
        const ProtectedRanges r = protectedRanges(c.model, c.options);
        // k runs over R1 to R3, and the failure message names the range as R1, R2 or R3.
        for (std::size_t k = 0; k < 3; ++k) {
            // Empty ranges compare by what they contain.
            const bool bothEmpty = r[k].last < r[k].first && c.ranges[k].last < c.ranges[k].first;
            EXPECT_TRUE(bothEmpty || r[k] == c.ranges[k]) << c.name << " R" << k + 1;
        }
    }
    const ProtectedRanges all = protectedRanges("LDM-PT", advanced(true, true, true, true));
    // With all three ranges empty, no block start from kFlashFirst up to kFlashBeyond is
    // protected.
    for (std::uint32_t a = kFlashFirst; a < kFlashBeyond; a += 0x100) EXPECT_FALSE(isProtected(all, a));
    const ProtectedRanges pt = protectedRanges("KVR-38PT", {});
    // The bounds are inclusive. 0xDFF00 is the last block of C0000–DFFFF and 0xE0000 is the first
    // block past it. 0xBFF00 lies below the range. 0xFBF00 is the last block of the FA000 range
    // and 0xFC000 is the first block past it.
    EXPECT_TRUE(isProtected(pt, 0xDFF00));
    EXPECT_FALSE(isProtected(pt, 0xE0000));
    EXPECT_FALSE(isProtected(pt, 0xBFF00));
    EXPECT_TRUE(isProtected(pt, 0xFBF00));
    EXPECT_FALSE(isProtected(pt, 0xFC000));
}

}  // namespace
}  // namespace avz
