// The inspection decoder: reply form, statistics, grid, verdict, APD figures, the reflector sheet and the
// rows it hands to the correction data record window.
#include "tools/inspection_decoder.h"

#include <gtest/gtest.h>

#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"
#include "tools/correction_record.h"
#include "tools/inspection_replies.h"

namespace avz {
namespace {

using test::Fields;
using test::inspectionReply;
using test::kFields;

// Every text of the grid, for comparing whole grids.
std::vector<std::string> cells(const TextGrid& g) {
    // Row by row, through cell(column, row), so two grids compare equal only if every text matches
    // in the same place.
    std::vector<std::string> out;
    for (int r = 0; r < g.rows(); ++r)
        for (int c = 0; c < g.columns(); ++c) out.push_back(g.cell(c, r));
    return out;
}

// The decoder writes into the state it was given (grid, stats, result), so the tests read the
// outcome from state after each feed.
struct Decoder {
    InspectionState state;
    InspectionDecoder decoder{state};
    // Returns nullopt when a reply is refused or lost.
    std::optional<InspectionSample> feed(const std::string& text) { return decoder.decode(text); }
    const std::string& cell(int c, int r) const { return state.grid.cell(c, r); }
};

TEST(InspectionReply, FieldsAreUnsignedExceptTheTwoDistances) {
    Fields f = kFields;
    // Fields 1 and 2 are read as signed 16-bit values: 0xFFFE gives -2 and 0x8000 gives -32768.
    // The same 0xFFFE in field 3 stays 65534, and 0xFF in field 15 gives 255.
    f[1] = 0xFFFE;
    f[2] = 0x8000;
    f[3] = 0xFFFE;
    f[15] = 0xFF;
    const auto s = parseInspectionReply(inspectionReply(f), "256", false);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->count, 21);
    EXPECT_EQ(s->fields[1], -2);
    EXPECT_EQ(s->fields[2], -32768);
    EXPECT_EQ(s->fields[3], 65534);
    EXPECT_EQ(s->fields[15], 255);
    EXPECT_EQ(s->fields[20], 200);
}

TEST(InspectionReply, RepliesThatAreNoSampleAreRefusedWithTheirReason) {
    const std::string good = inspectionReply(kFields);
    std::string hex = good;
    // Offset 21 (9 + 3 * 4) is what the case below calls field 3; offset 13 is in field 1.
    hex[9 + 3 * 4] = 'G';
    std::string lower = good;
    lower[9 + 4] = 'b';
    struct Case {
        const char* name;
        std::string text;
        std::string step;
        bool oldVersion;
        InspectionReject why;
    } cases[] = {
        {"good", good, "256", false, InspectionReject::None},
        {"other step", inspectionReply(kFields, "257"), "256", false, InspectionReject::NoStep},
        {"one short", good.substr(0, good.size() - 2) + "\n", "256", false, InspectionReject::WrongLength},
        {"one long", good.substr(0, good.size() - 1) + "0\n", "256", false, InspectionReject::WrongLength},
        {"no line feed", good.substr(0, good.size() - 1), "256", false, InspectionReject::WrongLength},
        {"21 fields with Old Version", good, "256", true, InspectionReject::WrongLength},
        {"offset 7", inspectionReply(kFields, "256", "4001"), "256", false, InspectionReject::Mode},
        {"status 1", inspectionReply(kFields, "256", "4000", 21, '1'), "256", false,
         InspectionReject::Status},
        {"G in field 3", hex, "256", false, InspectionReject::Digit},
        {"lower-case digit", lower, "256", false, InspectionReject::Digit},
        {"old form", inspectionReply(kFields, "256", "0000", 15), "256", true, InspectionReject::None},
        {"empty", "", "256", false, InspectionReject::NoStep},
        {"H alone", "H256\n", "256", false, InspectionReject::WrongLength},
    };
    for (const auto& c : cases) {
        // why starts as a reject reason, so the good case passes only if the parser writes None on
        // success.
        InspectionReject why = InspectionReject::Digit;
        const auto s = parseInspectionReply(c.text, c.step, c.oldVersion, &why);
        EXPECT_EQ(why, c.why) << c.name;
        // A sample comes back exactly when the reason is None. The empty reply gives NoStep while
        // "H256\n" gives WrongLength, so the step is checked before the length.
        EXPECT_EQ(s.has_value(), c.why == InspectionReject::None) << c.name;
    }
}

TEST(InspectionDecoder, IgnoredRepliesChangeNothing) {
    Decoder d;
    ASSERT_TRUE(d.feed(inspectionReply(kFields)));
    const auto gridBefore = cells(d.state.grid);
    const InspectionStats statsBefore = d.state.stats;
    std::string hex = inspectionReply(kFields);
    hex[9 + 3 * 4] = 'G';
    for (const std::string& text :
         {inspectionReply(kFields, "257"), inspectionReply(kFields, "256", "4001"), hex,
          inspectionReply(kFields).substr(1), inspectionReply(kFields, "256", "4000", 20)}) {
        EXPECT_FALSE(d.feed(text)) << text;
        EXPECT_EQ(cells(d.state.grid), gridBefore) << text;
        EXPECT_EQ(d.state.stats.count, statsBefore.count);
        EXPECT_EQ(d.state.stats.sum, statsBefore.sum);
        EXPECT_EQ(d.state.stats.max, statsBefore.max);
    }
}

// The APD figure 140.185546875 and the temperature 30.12875 come from kFields. Hex cells have no
// padding beyond two digits: 7000 is "1B58" and 438 is "1B6".
TEST(InspectionDecoder, OneSampleFillsTheGrid) {
    Decoder d;
    ASSERT_TRUE(d.feed(inspectionReply(kFields)));
    struct Cell {
        int column, row;
        const char* text;
    } expected[] = {
        {5, 2, "1"},        {1, 2, "3000"},      {1, 3, "3000"},     {1, 4, "3000"},
        {1, 5, "3000"},     {1, 7, "3010"},      {2, 7, "2990"},     {3, 7, "3012"},
        {4, 7, "2992"},     {1, 12, "7000"},     {4, 12, "7000"},    {3, 13, "7100"},
        {1, 17, "430"},     {4, 20, "436"},      {1, 22, "190"},     {2, 22, "190"},
        {3, 22, "43500"},   {4, 25, "43500"},    {5, 12, "7000"},    {5, 13, "1B58"},
        {5, 14, "7000"},    {5, 15, "1B58"},     {5, 17, "438"},     {5, 18, "1B6"},
        {5, 19, "438"},     {5, 20, "1B6"},      {5, 22, "APD[mV]"}, {5, 23, "140.185546875"},
        {5, 24, "Temp"},    {5, 25, "30.12875"}, {2, 26, "Avg"},     {5, 26, "Bmx-Fmx"},
        {1, 27, "100"},     {2, 28, "112"},      {5, 27, "12"},      {5, 29, "0"},
        {5, 30, "1"},       {1, 32, "200"},      {5, 31, ""},        {0, 0, "STEP:"},
        {1, 0, "     256"}, {3, 0, " ORIGIN"},   {4, 1, "WAVE f1"},  {0, 2, "FINAL DST."},
        {0, 17, "AGC"},     {0, 24, "Max"},      {0, 26, ""},        {0, 27, "F-MAX"},
        {0, 32, "AD"},
    };
    for (const auto& e : expected) EXPECT_EQ(d.cell(e.column, e.row), e.text) << e.column << "," << e.row;
    // With the default standard APD 140 and mRate 100, result = 140 / 100 = 1.4 and the setting
    // parameter = ((30.12875 - 25) * 0.65 + 140) / 100 = 1.433336875.
    EXPECT_EQ(d.state.result, "1.4");
    EXPECT_EQ(d.state.settingParameter, "1.433336875");
}

TEST(InspectionDecoder, AveragesTruncateAndTheFirstSampleSetsMaximumAndMinimum) {
    Decoder d;
    Fields a = kFields, b = kFields;
    // A distance always below -10000 still becomes the maximum.
    a[1] = -20000;
    // Rows 8 to 10 hold field 1's average, maximum and minimum; rows 3 to 5 hold field 0's. Field
    // 0's average is (10 + 13) / 2 = 11.
    b[1] = -20003;
    a[0] = 10;
    b[0] = 13;
    d.feed(inspectionReply(a));
    d.feed(inspectionReply(b));
    EXPECT_EQ(d.cell(1, 8), "-20001");  // (-40003) / 2 truncates toward zero
    EXPECT_EQ(d.cell(1, 9), "-20000");
    EXPECT_EQ(d.cell(1, 10), "-20003");
    EXPECT_EQ(d.cell(1, 3), "11");
    EXPECT_EQ(d.cell(1, 4), "13");
    EXPECT_EQ(d.cell(1, 5), "10");
}

TEST(InspectionDecoder, OldVersionLeavesTheWideRowsAndFigures) {
    Decoder d;
    ASSERT_TRUE(d.feed(inspectionReply(kFields)));
    // The grid and result are kept from a 21-field sample, so the test can show which parts a
    // 15-field reply leaves alone.
    const TextGrid before = d.state.grid;
    const std::string result = d.state.result;
    d.state.inputs.oldVersion = true;
    Fields f = kFields;
    f[0] = 4000;
    f[14] = 100;
    f[15] = 200;  // not sent
    // Only fields 0 to 14 are sent. Row 2 takes 4000 and the count becomes 2, while the wide rows
    // 27 to 32 and the APD figures in column 5 stay as they were.
    ASSERT_TRUE(d.feed(inspectionReply(f, "256", "0000", 15)));
    EXPECT_EQ(d.cell(1, 2), "4000");
    EXPECT_EQ(d.cell(5, 2), "2");
    for (int r = 27; r <= 32; ++r)
        for (int c = 0; c <= 5; ++c) EXPECT_EQ(d.cell(c, r), before.cell(c, r)) << c << "," << r;
    for (int r = 22; r <= 25; ++r) EXPECT_EQ(d.cell(5, r), before.cell(5, r)) << r;
    EXPECT_EQ(d.state.result, result);
    // A 21-field reply is refused while "Old Version" is checked.
    EXPECT_FALSE(d.feed(inspectionReply(kFields)));
}

// 100 samples, ng of them with B-MAX below F-MAX, the last with B = last; then one more sample.
struct VerdictCase {
    int ng;
    int last;
    const char* verdict;
    const char* ratio;
};

// The ratio text is the NG count over the 100th sample's difference. In the last case that
// difference is -1, so the 100th sample is NG too and the count becomes 1 ("1/-1").
TEST(InspectionDecoder, TheVerdictIsWrittenAtTheHundredthSampleOnly) {
    const VerdictCase cases[] = {
        {3, 12, "OK o", "3/12"}, {10, 12, "NG x", "10/12"}, {0, 5, "NG x", "0/5"},
        {9, 6, "OK o", "9/6"},   {0, -1, "NG x", "1/-1"},
    };
    for (const auto& c : cases) {
        Decoder d;
        for (int k = 1; k <= 100; ++k) {
            Fields f = kFields;
            // Field 16 is set 3 below field 15 for NG samples and 12 above it for the others.
            f[16] = f[15] + (k <= c.ng ? -3 : 12);
            if (k == 100) f[16] = f[15] + c.last;
            d.feed(inspectionReply(f));
            if (k == 99) {
                EXPECT_EQ(d.cell(5, 31), "") << c.ratio;
                EXPECT_EQ(d.cell(5, 32), "") << c.ratio;
            }
        }
        EXPECT_EQ(d.cell(5, 31), c.verdict) << c.ratio;
        EXPECT_EQ(d.cell(5, 32), c.ratio);
        EXPECT_EQ(d.cell(5, 30), "100");
        // A 101st sample with field 16 = 0 adds to ngCount but leaves both verdict cells
        // unchanged. For the 3/12 case, ngCount becomes 4.
        Fields worse = kFields;
        worse[16] = 0;
        d.feed(inspectionReply(worse));
        EXPECT_EQ(d.cell(5, 31), c.verdict) << "after 101";
        EXPECT_EQ(d.cell(5, 32), c.ratio) << "after 101";
        EXPECT_EQ(d.state.stats.ngCount, (c.last < 0 ? c.ng + 1 : c.ng) + 1);
    }
}

// Text that is not a plain number ("", ".", "nan", "1e3") takes the defaults 140 and 100. An mRate
// of 0.5 or 0 divides by 1, so "140" gives 140; "70" over the default 100 gives 0.7.
TEST(InspectionDecoder, ApdFieldsThatAreNoNumberTakeTheirDefaultsAndMRateBelowOneCountsAsOne) {
    struct Case {
        const char* stdApd;
        const char* mRate;
        const char* result;
    } cases[] = {
        {"140.0", "100.0", "1.4"},
        {"140", "0.5", "140"},
        {".", "100", "1.4"},
        {"70", ".", "0.7"},
        {"", "", "1.4"},
        {"140", "0", "140"},
        {"0.00000014", "100", "1.4E-9"},
        {"1e3", "100", "1.4"},
        {"nan", "100", "1.4"},
        {"140", "1.0", "140"},
    };
    for (const auto& c : cases) {
        Decoder d;
        d.state.inputs.stdApdText = c.stdApd;
        d.state.inputs.magRateText = c.mRate;
        ASSERT_TRUE(d.feed(inspectionReply(kFields))) << c.stdApd;
        EXPECT_EQ(d.state.result, c.result) << c.stdApd << " / " << c.mRate;
    }
    Decoder d;
    d.state.inputs.magRateText = "0.5";
    d.feed(inspectionReply(kFields));
    // ((30.12875 - 25) * 0.65 + 140) / 1
    EXPECT_EQ(d.state.settingParameter, "143.3336875");
}

TEST(InspectionDecoder, TheFullCountResetsEverySlotAndLosesThatReply) {
    Decoder d;
    InspectionStats& st = d.state.stats;
    d.feed(inspectionReply(kFields));
    // At a count of 65535 the next reply resets the slots instead of being counted. It returns
    // nullopt, leaves the grid as it was and keeps ngCount.
    st.count = 65535;
    st.ngCount = 7;
    st.max[20] = 99999;
    const auto gridBefore = cells(d.state.grid);
    EXPECT_FALSE(d.feed(inspectionReply(kFields)));
    EXPECT_EQ(cells(d.state.grid), gridBefore);
    EXPECT_EQ(st.count, 0);
    EXPECT_EQ(st.ngCount, 7);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(st.sum[static_cast<std::size_t>(i)], 0) << i;
        EXPECT_EQ(st.max[static_cast<std::size_t>(i)], -10000) << i;
        EXPECT_EQ(st.min[static_cast<std::size_t>(i)], 100000) << i;
    }
    // After the reset the next sample is the first again: the count cell shows 1, and field 20's
    // average, maximum and minimum all show 250, because the 99999 maximum was cleared.
    Fields f = kFields;
    f[20] = 250;
    ASSERT_TRUE(d.feed(inspectionReply(f)));
    EXPECT_EQ(d.cell(5, 2), "1");
    EXPECT_EQ(d.cell(2, 32), "250");
    EXPECT_EQ(d.cell(3, 32), "250");
    EXPECT_EQ(d.cell(4, 32), "250");
}

TEST(InspectionDecoder, SumsBeyondThirtyTwoBitsAverageExactly) {
    Decoder d;
    InspectionStats& st = d.state.stats;
    Fields f = kFields;
    f[0] = 65535;
    d.feed(inspectionReply(f));
    st.count = 65533;
    // 65533 × 65535 = 4294705155, well past INT32_MAX. Adding one more 65535 gives 4294770690, and
    // dividing by 65534 gives exactly 65535.
    st.sum[0] = std::int64_t{65533} * 65535;  // about 4.3e9
    ASSERT_TRUE(d.feed(inspectionReply(f)));
    EXPECT_EQ(d.cell(5, 2), "65534");
    EXPECT_EQ(d.cell(1, 3), "65535");
}

TEST(InspectionDecoder, TheSelectedGroupOfTheSheetIsWritten) {
    Decoder d;
    ReflectorSheet& sheet = d.state.sheet;
    // OHT at 5.0 m selects one group of the sheet's Edits; the rest keep "0".
    sheet.reflector = Reflector::Oht;
    sheet.distance = Distance::M5_0;
    Fields a = kFields, b = kFields;
    b[1] = 3020;
    b[2] = 2980;
    b[5] = 433;
    d.feed(inspectionReply(a));
    d.feed(inspectionReply(b));
    // AGC f0 (430+433)/2, AGC f1 428, mean (431+428)/2, Max f0, Max f1, Min f0, Min f1, D+, D-.
    const std::pair<int, const char*> expected[] = {{1, "431"},   {2, "428"},   {3, "429"},
                                                    {42, "3020"}, {43, "2990"}, {45, "3010"},
                                                    {44, "2980"}, {4, "40"},    {41, "20"}};
    for (const auto& [k, text] : expected) EXPECT_EQ(sheet.text(k), text) << "Edit" << k;
    for (int k : {5, 6, 10, 13, 35, 70}) EXPECT_EQ(sheet.text(k), "0") << "Edit" << k;
}

TEST(InspectionDecoder, CombinationsWithoutAGroupWriteNothing) {
    const std::pair<Reflector, Distance> none[] = {{Reflector::Retro, Distance::M5_0},
                                                   {Reflector::WhiteSheet, Distance::M3_2},
                                                   {Reflector::Oht, Distance::M1_4}};
    // These three pairs have no group, so all 72 Edits stay "0" even though the reply itself is
    // accepted.
    for (const auto& [reflector, distance] : none) {
        Decoder d;
        d.state.sheet.reflector = reflector;
        d.state.sheet.distance = distance;
        ASSERT_TRUE(d.feed(inspectionReply(kFields)));
        for (int k = 1; k <= 72; ++k)
            EXPECT_EQ(d.state.sheet.text(k), "0") << captionOf(reflector) << " Edit" << k;
    }
}

TEST(InspectionDecoder, RetroAtSixMetresFoldsTheDistances) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> f1f2;  // field 1 and field 2 of each sample
        // Edit20 Max f0, Edit23 Min f0, Edit21 Max f1, Edit24 Min f1, Edit29 D+, Edit30 D-
        std::array<const char*, 6> cells;
    } cases[] = {
        {"field 2 always 4000", {{3000, 4000}, {3500, 4000}}, {"682", "182", "780", "780", "2720", "2220"}},
        // Q is the larger: min f1 outside the fold, max f1 inside.
        {"Q above P", {{3000, 2000}, {3000, 4000}}, {"182", "182", "4000", "2000", "2220", "1000"}},
        // The fold's bounds: 2701 and 8999 fold, 2700 and 9000 do not.
        {"bounds inside", {{2701, 8999}, {2701, 8999}}, {"-117", "-117", "5779", "5779", "-3078", "-3078"}},
        {"bounds outside", {{2700, 2700}, {9000, 9000}}, {"9000", "2700", "9000", "2700", "6300", "-6300"}},
    };
    for (const auto& c : cases) {
        Decoder d;
        d.state.sheet.reflector = Reflector::Retro;
        d.state.sheet.distance = Distance::M6_0;
        for (const auto& [f1, f2] : c.f1f2) {
            Fields f = kFields;
            f[1] = f1;
            f[2] = f2;
            ASSERT_TRUE(d.feed(inspectionReply(f))) << c.name;
        }
        // The order of the Edits matches the order of each case's cells array.
        const int edits[] = {20, 23, 21, 24, 29, 30};
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(d.state.sheet.text(edits[i]), c.cells[static_cast<std::size_t>(i)])
                << c.name << " Edit" << edits[i];
    }
}

TEST(InspectionTexts, Round1000HexAndFloats) {
    // Rounds to the nearest thousand with a half going up: 7049 → 7000, 7500 → 8000, 499 → 0.
    EXPECT_EQ(round1000(7049), 7000);
    EXPECT_EQ(round1000(7500), 8000);
    EXPECT_EQ(round1000(499), 0);
    // Upper case with at least two digits; -1 shows as its 32-bit pattern.
    EXPECT_EQ(hexText(255), "FF");
    EXPECT_EQ(hexText(256), "100");
    EXPECT_EQ(hexText(5), "05");
    EXPECT_EQ(hexText(0), "00");
    EXPECT_EQ(hexText(-1), "FFFFFFFF");
    // Exponents are written with "E", no plus sign and no leading zeros, and at most 15
    // significant digits are kept, as in 1.23456789012346E17. 0.0001 stays plain.
    const std::pair<double, const char*> floats[] = {{1.4e-9, "1.4E-9"},
                                                     {1.4, "1.4"},
                                                     {1e20, "1E20"},
                                                     {-2.5e-12, "-2.5E-12"},
                                                     {0.0001, "0.0001"},
                                                     {123456789012345678.0, "1.23456789012346E17"},
                                                     {140.185546875, "140.185546875"},
                                                     {0, "0"}};
    for (const auto& [v, text] : floats) EXPECT_EQ(floatText(v), text);
}

TEST(InspectionInputsTest, KindFollowsOldVersionThenTheDataChoice) {
    InspectionInputs in;
    // Old Version takes precedence over the data choice: with both set the kind is 0. These texts
    // are the forms parseInspectionReply checks, as in the "0000" old form and the refused "4001".
    EXPECT_EQ(waveFormKindOf(in), 1);
    in.hoseiData = true;
    EXPECT_EQ(waveFormKindOf(in), 2);
    in.oldVersion = true;
    EXPECT_EQ(waveFormKindOf(in), 0);
    EXPECT_STREQ(waveFormKindText(0), "0000");
    EXPECT_STREQ(waveFormKindText(1), "4000");
    EXPECT_STREQ(waveFormKindText(2), "1000");
}

TEST(InspectionInputsTest, StepAndApdFieldsAsTheirLeaveActionsLeaveThem) {
    // Up to three digits are zero-padded ("7" → "007"). Empty text or "1234" takes the default,
    // padded the same way (43 → "043"). A letter, a space or a minus sign gives nullopt.
    const std::pair<const char*, std::optional<std::string>> steps[] = {
        {"7", "007"}, {"42", "042"},         {"384", "384"},        {"1234", "256"},
        {"", "256"},  {"12a", std::nullopt}, {" 12", std::nullopt}, {"-1", std::nullopt}};
    for (const auto& [text, field] : steps) EXPECT_EQ(stepFieldText(text, 256), field) << text;
    EXPECT_EQ(stepFieldText("", 43), "043");
    // Accepted text is kept as typed (".5", "140.0"); anything else takes 140 for the standard APD
    // and 100 for mRate. A zero without a point, such as "0" or "000", takes mRate's default,
    // while "0.0" is kept by both.
    const std::tuple<const char*, const char*, const char*> apd[] = {
        {"140.0", "140.0", "140.0"}, {"", "140", "100"},    {"1.2.3", "140", "100"}, {"12a", "140", "100"},
        {".", "140", "100"},         {"000", "000", "100"}, {"0.0", "0.0", "0.0"},   {"0", "0", "100"},
        {"-5", "140", "100"},        {".5", ".5", ".5"},    {"1e3", "140", "100"}};
    for (const auto& [text, stdApd, magRate] : apd) {
        EXPECT_EQ(stdApdFieldText(text), stdApd) << text;
        EXPECT_EQ(magRateFieldText(text), magRate) << text;
    }
}

TEST(InspectionGrid, CellStylesFollowTheRulesInOrder) {
    using C = CellColour;
    struct Case {
        int column, row;
        const char* text;
        InspectionCellStyle style;
    } cases[] = {
        {3, 5, "1", {C::Yellow, C::Black, 8}},
        {1, 2, "1", {C::Lime, C::Black, 8}},
        {2, 32, "1", {C::Lime, C::Black, 8}},
        {1, 1, "WAVE f0", {C::Yellow, C::Black, 8}},
        {1, 0, "     256", {C::White, C::Black, 8}},
        {0, 0, "STEP:", {C::White, C::Black, 10}},
        {0, 7, "DIST", {C::Yellow, C::Black, 10}},
        {5, 2, "1", {C::Red, C::Black, 8}},
        {5, 0, "", {C::Red, C::Black, 8}},
        {5, 22, "APD[mV]", {C::Yellow, C::Black, 10}},
        {5, 23, "1.4", {C::Red, C::Black, 8}},
        {5, 24, "Temp", {C::Yellow, C::Black, 10}},
        {5, 26, "Bmx-Fmx", {C::Yellow, C::Black, 10}},
        {2, 26, "Avg", {C::Lime, C::Black, 10}},
        {3, 26, "Max", {C::Yellow, C::Black, 10}},
        {5, 31, "OK o", {C::Lime, C::Black, 8}},
        {5, 31, "NG x", {C::Red, C::Black, 8}},
        {5, 31, "", {C::Red, C::Black, 8}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inspectionCellStyle(c.column, c.row, c.text), c.style) << c.column << "," << c.row;
}

// A clock at 13:45:07 plus the pump's seconds.
class PumpClock : public Clock {
public:
    explicit PumpClock(const Pump& pump) : m_pump(pump) {}
    LocalTime now() const override {
        // Seconds since 13:45:07 wrap through % 24 hours. Advancing the pump by 1000 ms gives
        // 13:45:08.
        const long s = 13 * 3600 + 45 * 60 + 7 + static_cast<long>(m_pump.nowMs() / 1000);
        return LocalTime{2026,
                         12,
                         11,
                         static_cast<int>(s / 3600 % 24),
                         static_cast<int>(s / 60 % 60),
                         static_cast<int>(s % 60)};
    }
    // No free-space figure is reported for any path.
    std::optional<std::uint64_t> freeBytes(const std::string&) const override { return std::nullopt; }

private:
    const Pump& m_pump;
};

// Members are built in the order they are declared, so pump, dialogs and clock exist before record
// takes references to them. The decoder gets &record, so accepted samples are handed to it; s is a
// reference into record's state and is declared after record.
struct RecordRig {
    test::VirtualPump pump;
    test::ScriptedDialogs dialogs;
    PumpClock clock{pump};
    CorrectionRecord record{pump, dialogs, clock};
    InspectionState state;
    InspectionDecoder decoder{state, &record};
    CorrectionRecordState& s = record.state();
};

TEST(InspectionRecordHook, ARequestedSampleIsWrittenAtTheCounterRow) {
    RecordRig rig;
    rig.record.formShow(false);
    rig.record.armAndCheck();
    // Not requested yet: nothing written, the counter stays.
    rig.decoder.decode(inspectionReply(kFields));
    EXPECT_EQ(rig.record.grid().cell(0, 1), "");
    EXPECT_EQ(rig.s.recordCounter, 1);
    rig.pump.advance(1000);
    // After one second of pump time the tick requests a sample.
    rig.record.tick();
    ASSERT_TRUE(rig.s.sampleRequested);
    rig.decoder.decode(inspectionReply(kFields));
    const TextGrid& g = rig.record.grid();
    // The row is recordCounter (1): column 0 holds the counter, the fields follow, then the APD
    // figure, the temperature and the clock time in 22 to 24. The request is cleared and the
    // counter moves to 2.
    EXPECT_EQ(g.cell(0, 1), "1");
    EXPECT_EQ(g.cell(1, 1), "3000");
    EXPECT_EQ(g.cell(15, 1), "43500");
    EXPECT_EQ(g.cell(21, 1), "200");
    EXPECT_EQ(g.cell(22, 1), "140.185546875");
    EXPECT_EQ(g.cell(23, 1), "30.12875");
    EXPECT_EQ(g.cell(24, 1), "13:45:08");
    EXPECT_EQ(rig.s.recordCounter, 2);
    EXPECT_FALSE(rig.s.sampleRequested);
    EXPECT_TRUE(rig.s.record1Checked);
    EXPECT_EQ(rig.record.progressMax(), 1800);
    EXPECT_EQ(rig.record.progressPosition(), 1);
    // An ignored reply writes nothing, even with a sample requested.
    rig.pump.advance(1000);
    rig.record.tick();
    // A reply with step 257 is refused, so the pending request stays set.
    rig.decoder.decode(inspectionReply(kFields, "257"));
    EXPECT_EQ(g.cell(0, 2), "");
    EXPECT_TRUE(rig.s.sampleRequested);
}

TEST(InspectionRecordHook, OldVersionRowsTakeFifteenValues) {
    RecordRig rig;
    rig.record.armAndCheck();
    rig.state.inputs.oldVersion = true;
    rig.s.sampleRequested = true;
    rig.decoder.decode(inspectionReply(kFields, "256", "0000", 15));
    const TextGrid& g = rig.record.grid();
    EXPECT_EQ(g.cell(15, 1), "43500");
    // In the old form the APD figure, the temperature and the time sit in columns 16 to 18; the
    // pump was not advanced, so the time is 13:45:07.
    EXPECT_EQ(g.cell(16, 1), "");  // the APD figure of an earlier 21-field reply, none yet
    EXPECT_EQ(g.cell(18, 1), "13:45:07");
    EXPECT_EQ(g.cell(19, 1), "");
}

TEST(InspectionRecordHook, StoppedOrAtTheLimitNothingIsWrittenAndRecordIsUnchecked) {
    struct Case {
        const char* name;
        bool stopped;
        int counter;
        int rowLimit;
        bool written;
        int counterAfter;
        bool recordAfter;
    } cases[] = {
        {"running", false, 5, 10800, true, 6, true},
        {"stopped", true, 5, 10800, false, 1, false},
        {"last row", false, 10799, 10800, true, 10800, true},
        {"at the limit", false, 10800, 10800, false, 1, false},
        {"small limit", false, 3, 3, false, 1, false},
    };
    for (const auto& c : cases) {
        RecordRig rig;
        rig.record.armAndCheck();
        rig.s.stopped = c.stopped;
        rig.s.recordCounter = c.counter;
        rig.s.rowLimit = c.rowLimit;
        rig.s.sampleRequested = true;
        rig.decoder.decode(inspectionReply(kFields));
        // A row counts as written when its column 0 holds the counter's text. At the limit, or
        // when stopped, nothing is written, the counter goes back to 1 and Record is unchecked;
        // 10799 under a limit of 10800 still writes.
        EXPECT_EQ(rig.record.grid().cell(0, c.counter) == std::to_string(c.counter), c.written) << c.name;
        EXPECT_EQ(rig.s.recordCounter, c.counterAfter) << c.name;
        EXPECT_EQ(rig.s.record1Checked, c.recordAfter) << c.name;
    }
    // "Record" unchecked: the request waits for the toggle.
    RecordRig rig;
    // arm() without the check leaves Record unchecked, so the request stays pending and the
    // counter stays at 1.
    rig.record.arm();
    rig.s.sampleRequested = true;
    rig.decoder.decode(inspectionReply(kFields));
    EXPECT_EQ(rig.record.grid().cell(0, 1), "");
    EXPECT_EQ(rig.s.recordCounter, 1);
    EXPECT_TRUE(rig.s.sampleRequested);
}

}  // namespace
}  // namespace avz
