// The three presets' values for each model, written out here once more from the tables they come from, and
// the FRAM file of the command-line tool.
#include "tools/fram_presets.h"

#include <gtest/gtest.h>

#include <map>

#include "tools/fram_file.h"

namespace avz {
namespace {

using Words = std::map<int, std::uint16_t>;

// Turns a preset's list into a word-to-value map so that order does not matter; a word listed
// twice fails the test, and the later value wins.
Words asMap(const std::vector<FramPresetValue>& values) {
    Words m;
    for (const auto& v : values) {
        EXPECT_EQ(m.count(v.word), 0u) << "word " << v.word << " twice";
        m[v.word] = v.value;
    }
    return m;
}

TEST(FramPresets, BeforeAdjustment) {
    // Values every model gets from before-adjustment; KVR-W61 and KVR-38PT add word 7, and LDM-PT
    // adds word 10.
    const Words every = {{8, 0x0006},  {11, 0x0320}, {12, 0x0352}, {13, 0x0384},
                         {14, 0x0000}, {27, 0x012c}, {39, 0x0100}, {59, 0x0002}};
    Words w61 = every;
    w61[7] = 0x0001;
    Words ldmPt = every;
    ldmPt[10] = 0x0005;
    EXPECT_EQ(asMap(framPresetValues(FramPreset::BeforeAdjustment, "KVR-W61", false)), w61);
    // fiveMeter does not change before-adjustment for KVR-38PT.
    EXPECT_EQ(asMap(framPresetValues(FramPreset::BeforeAdjustment, "KVR-38PT", true)), w61);
    EXPECT_EQ(asMap(framPresetValues(FramPreset::BeforeAdjustment, "LDM-PT", false)), ldmPt);
    EXPECT_EQ(asMap(framPresetValues(FramPreset::BeforeAdjustment, "LDM", false)), every);
    // KVR-38PT-62 does not match KVR-38PT, so it gets only the common values.
    EXPECT_EQ(asMap(framPresetValues(FramPreset::BeforeAdjustment, "KVR-38PT-62", false)), every);
}

TEST(FramPresets, BeforeCorrection) {
    const Words kvr38 = {{7, 0x0001},  {8, 0x000b},  {10, 0x0000}, {14, 0x0001}, {16, 0x0258},
                         {17, 0x0000}, {18, 0x01f4}, {19, 0x0000}, {20, 0x0096}, {21, 0x0100},
                         {22, 0x2008}, {30, 0x0001}, {33, 0x0180}, {42, 0x1f40}, {43, 0x0400},
                         {44, 0x1f40}, {45, 0x01e5}, {46, 0x0064}, {49, 0x0064}, {52, 0xfe00},
                         {53, 0xfe00}, {54, 0xfe00}, {55, 0xfe00}, {59, 0x0002}, {60, 0x0003}};
    EXPECT_EQ(asMap(framPresetValues(FramPreset::BeforeCorrection, "KVR-38PT", false)), kvr38);

    // With 5 m: words 16-22 and 46 are left alone, word 62 is 157c.
    const Words kvr38five = {{7, 0x0001},  {8, 0x000b},  {10, 0x0000}, {14, 0x0001}, {30, 0x0001},
                             {33, 0x0180}, {42, 0x1f40}, {43, 0x0400}, {44, 0x14b4}, {45, 0x01e5},
                             {49, 0x0064}, {52, 0x0258}, {53, 0x0320}, {54, 0xfe00}, {55, 0xfe00},
                             {59, 0x0002}, {60, 0x0003}, {62, 0x157c}};
    // Besides the words left alone, 5 m also changes word 44 from 0x1f40 to 0x14b4, and words 52
    // and 53 from 0xfe00 to 0x0258 and 0x0320.
    EXPECT_EQ(asMap(framPresetValues(FramPreset::BeforeCorrection, "KVR-38PT", true)), kvr38five);

    const Words w61 = {{7, 0x0001},  {8, 0x000b},  {10, 0x0000}, {14, 0x0001}, {30, 0x0001},
                       {33, 0x0100}, {34, 0x00c8}, {44, 0x157c}, {45, 0x01e4}, {49, 0x0064},
                       {50, 0x0082}, {51, 0x012c}, {52, 0x01f4}, {53, 0x029e}, {54, 0xfe00},
                       {55, 0xff40}, {59, 0x0002}, {60, 0x0003}, {62, 0x157c}};
    EXPECT_EQ(asMap(framPresetValues(FramPreset::BeforeCorrection, "KVR-W61", false)), w61);

    const Words ldm = {{8, 0x000b},  {10, 0x0000}, {14, 0x0001}, {30, 0x0001}, {33, 0x0078}, {34, 0x012c},
                       {37, 0x0000}, {49, 0x0064}, {50, 0x0088}, {51, 0x0160}, {52, 0x01f4}, {53, 0x0384},
                       {54, 0xfe0c}, {55, 0xff38}, {59, 0x0000}, {62, 0x14b4}};
    EXPECT_EQ(asMap(framPresetValues(FramPreset::BeforeCorrection, "LDM", false)), ldm);
    Words ldmPt = ldm;
    // LDM-PT differs from LDM in word 10 only.
    ldmPt[10] = 0x0006;
    EXPECT_EQ(asMap(framPresetValues(FramPreset::BeforeCorrection, "LDM-PT", false)), ldmPt);

    // Models are compared exactly; the others get nothing.
    for (const char* other : {"KVR-38PT-62", "KVR-J38PT", "KVR-17HC", "RANGE SENSOR", "kvr-38pt", ""})
        EXPECT_TRUE(framPresetValues(FramPreset::BeforeCorrection, other, false).empty()) << other;
}

TEST(FramPresets, Shipping) {
    // Values every model gets when shipping; with lays a model's extra words over them, replacing
    // any word already there.
    const Words every = {{8, 0x000b}, {10, 0x0000}, {14, 0x0001}, {30, 0x0000}, {59, 0x0000}, {60, 0x0000}};
    const auto with = [&](Words extra) {
        Words m = every;
        for (const auto& [w, v] : extra) m[w] = v;
        return m;
    };
    EXPECT_EQ(asMap(framPresetValues(FramPreset::Shipping, "LDM", false)),
              with({{49, 0x01e0}, {62, 0x14b4}}));
    EXPECT_EQ(asMap(framPresetValues(FramPreset::Shipping, "KVR-W61", false)),
              with({{7, 0x0000}, {33, 0x0100}, {62, 0x157c}}));
    EXPECT_EQ(asMap(framPresetValues(FramPreset::Shipping, "KVR-38PT", true)),
              with({{7, 0x0000}, {33, 0x0100}, {49, 0x01e5}, {62, 0x157c}}));
    // For KVR-38PT word 62 depends on fiveMeter, 0x157c with it and 0x2328 without, and word 49 is
    // added only with it.
    EXPECT_EQ(asMap(framPresetValues(FramPreset::Shipping, "KVR-38PT", false)),
              with({{7, 0x0000}, {33, 0x0100}, {62, 0x2328}}));
    // LDM-PT gets only the common values.
    EXPECT_EQ(asMap(framPresetValues(FramPreset::Shipping, "LDM-PT", false)), every);
}

TEST(FramPresets, BoxesAndNames) {
    // Before-adjustment checks level only, and the other two presets check dist only.
    const FramChannelBoxes adjust = framPresetBoxes(FramPreset::BeforeAdjustment);
    EXPECT_EQ(adjust.dist, false);
    EXPECT_EQ(adjust.level, true);
    EXPECT_EQ(adjust.agc, false);
    for (const FramPreset p : {FramPreset::BeforeCorrection, FramPreset::Shipping}) {
        const FramChannelBoxes b = framPresetBoxes(p);
        EXPECT_EQ(b.dist, true);
        EXPECT_FALSE(b.level);
        EXPECT_FALSE(b.agc);
    }
    EXPECT_EQ(framPresetByName("before-adjustment"), FramPreset::BeforeAdjustment);
    EXPECT_EQ(framPresetByName("before-correction"), FramPreset::BeforeCorrection);
    EXPECT_EQ(framPresetByName("shipping"), FramPreset::Shipping);
    // Names are matched case-sensitively.
    EXPECT_FALSE(framPresetByName("Shipping"));
    EXPECT_STREQ(framPresetCaption(FramPreset::BeforeAdjustment), "調整前");
}

// Each word is 0x0f01*w cut to 16 bits; from word 18 on the product passes 0xffff and wraps, since
// 18*3841 = 69138.
FramImage counting() {
    FramImage image;
    for (int w = 0; w < kFramWords; ++w)
        image.words[static_cast<std::size_t>(w)] = static_cast<std::uint16_t>(0x0f01 * w);
    return image;
}

TEST(FramFile, WrittenFileReadsBackAndLenientFormsAreTaken) {
    const FramImage image = counting();
    const std::string text = formatFramFile(image);
    // Each word is four hex digits and a line feed, 5 bytes, so 320 in all.
    ASSERT_EQ(text.size(), 64u * 5u);
    EXPECT_EQ(text.substr(0, 10), "0000\n0f01\n");
    const FramFileParse back = parseFramFile(text, "a.txt");
    ASSERT_TRUE(back.ok) << back.message;
    EXPECT_EQ(back.image, image);

    // 1-4 digits of either case, CR LF, spaces and tabs around, no final line feed, empty lines at the end.
    std::string lenient;
    // Builds every lenient form from one image: odd words lose their leading zeros (an all-zero
    // word keeps one '0'), words divisible by 3 are uppercase, every fifth word is led by a space
    // and a tab, and every fourth ends in two spaces and CR LF.
    for (int w = 0; w < kFramWords; ++w) {
        std::string cell = framCellText(image.words[static_cast<std::size_t>(w)]);
        if (w % 2)
            cell = cell.substr(
                cell.find_first_not_of('0') == std::string::npos ? 3 : cell.find_first_not_of('0'));
        for (char& c : cell)
            if (w % 3 == 0 && c >= 'a') c = static_cast<char>(c - 'a' + 'A');
        lenient += (w % 5 == 0 ? " \t" : "") + cell + (w % 4 == 0 ? "  \r\n" : "\n");
    }
    // Drops the final line feed; word 63 ends in a plain "\n", since 63%4 is 3.
    lenient.pop_back();
    // Trailing empty lines, one of them with a CR, are ignored.
    const FramFileParse l = parseFramFile(lenient + "\n\r\n\n", "b.txt");
    ASSERT_TRUE(l.ok) << l.message;
    EXPECT_EQ(l.image, image);
    const FramFileParse noLastLf = parseFramFile(lenient, "b.txt");
    EXPECT_TRUE(noLastLf.ok) << noLastLf.message;
}

TEST(FramFile, AnythingElseIsRefusedWithTheLineOrTheCount) {
    const std::string good = formatFramFile(counting());
    // Line n starts at byte 5*(n-1); its four digits are replaced and the line feed is kept.
    const auto replaced = [&](int line, const std::string& with) {
        std::string t = good;
        t.replace(static_cast<std::size_t>(5 * (line - 1)), 4, with);
        return t;
    };
    const std::pair<std::string, std::string> cases[] = {
        {replaced(3, "12345"), "FRAM file f.txt: line 3 is not a word"},
        {replaced(10, "zz"), "FRAM file f.txt: line 10 is not a word"},
        {replaced(64, "0x12"), "FRAM file f.txt: line 64 is not a word"},
        {replaced(7, "1 2"), "FRAM file f.txt: line 7 is not a word"},
        {replaced(5, ""), "FRAM file f.txt: line 5 is not a word"},  // an empty line among the words
        {good.substr(5), "FRAM file f.txt: 64 words expected, 63 found"},
        {good + "0000\n", "FRAM file f.txt: 64 words expected, 65 found"},
        {"", "FRAM file f.txt: 64 words expected, 0 found"},
        {std::string("\x00\x01", 2), "FRAM file f.txt: line 1 is not a word"},
    };
    for (const auto& [text, message] : cases) {
        const FramFileParse r = parseFramFile(text, "f.txt");
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, message);
    }
}

}  // namespace
}  // namespace avz
