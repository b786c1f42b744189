// The correction workbench on virtual time: averaging and its filters, the wave columns, the Seido rules, the
// capture sequencer with the position interval, the row action with its countdown, the Step field, the
// record hook and the exports through the spreadsheet seam.
#include "tools/correction_workbench.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "support/fake_spreadsheet.h"
#include "tools/correction_replies.h"

namespace avz {
namespace {

using test::Bench;
using test::captureReply;
using test::cat;
using test::kCapture;

// Tests drive one fresh Bench per case or loop pass: they pick data type, item, row and wave on
// its workbench `w`, feed capture replies, and then read table cells, counters, status colour,
// indicators and dialogs. Capture values are built from kCapture with `with`, so each case states
// only the fields it changes. Timing runs on the Bench pump's virtual clock. Each fed reply moves
// it 100 ms, which is how the interval and countdown expectations are counted. Exports go through
// a FakeSpreadsheet that records every call, and a Files helper supplies an emptied temporary
// directory. `with` edits a copy of its base by field index, and a later pair for the same index
// overwrites an earlier one.
CaptureValues with(std::initializer_list<std::pair<int, std::int32_t>> changes, CaptureValues v = kCapture) {
    for (const auto& [f, value] : changes) v[static_cast<std::size_t>(f)] = value;
    return v;
}

// Turns each value into its decimal text, in field order, so a whole expected row can be compared
// with what block() returns.
std::vector<std::string> texts(const CaptureValues& v) {
    std::vector<std::string> out;
    for (const std::int32_t x : v) out.push_back(std::to_string(x));
    return out;
}

// ---- averaging
// ------------------------------------------------------------------------------------------------

TEST(CorrectionAveraging, TenSamplesMakeOneAverageTruncatedTowardZero) {
    Bench b;
    // Item 1's block starts at column 1, so cell(1, 42) below is the Final column of the live row
    // 42.
    b.w.chooseItem(1);
    b.w.chooseRow(5);
    // Final 1000..1009 sums to 10045; Dist0 five times -3 and five times -2 sums to -25.
    for (int i = 0; i < 10; ++i) {
        // Checked before each feed, so the nine samples before the tenth must not produce an
        // average.
        EXPECT_EQ(b.w.averages(), 0) << i;
        b.feed(with({{0, 1000 + i}, {1, i < 5 ? -3 : -2}, {5, 400 + i}}));
        // Row 42 shows every raw sample at once.
        EXPECT_EQ(b.w.table().cell(1, 42), std::to_string(1000 + i));
    }
    EXPECT_EQ(b.w.averages(), 1);
    const auto row = b.block(5);
    // 1000..1009 sums to 10045, and 10045 / 10 = 1004.5 is cut to 1004.
    EXPECT_EQ(row[0], "1004");
    // -25 / 10 = -2.5 becomes -2 toward zero; flooring would have given -3.
    EXPECT_EQ(row[1], "-2");
    // 400..409 sums to 4045, and 4045 / 10 gives 404.
    EXPECT_EQ(row[5], "404");
    // Field 3 is left at kCapture's 7000, and an average of ten equal values reproduces it
    // exactly.
    EXPECT_EQ(row[3], "7000");
    // sampleCount reads one more than the samples taken since the last restart, so an average sets
    // it back to 1 while the sum is emptied.
    EXPECT_EQ(b.w.sampleCount(), 1);
    EXPECT_EQ(b.w.samplesSummed(), 0);
    // The next ten make the next average, not eleven.
    for (int i = 0; i < 10; ++i) b.feed(with({{0, 2000}}));
    EXPECT_EQ(b.w.averages(), 2);
    EXPECT_EQ(b.block(5)[0], "2000");
}

TEST(CorrectionAveraging, DistancesBeyondTheirRangeAreShownButNotCounted) {
    struct Case {
        const char* name;
        CaptureValues bad;
        bool counted;
    };
    const Case cases[] = {
        {"Dist0 3000", with({{1, 3000}}), false}, {"Dist0 2819", with({{1, 2819}}), false},
        {"Dist0 2818", with({{1, 2818}}), true},  {"Dist1 3221", with({{2, 3221}}), false},
        {"Dist1 3220", with({{2, 3220}}), true},  {"Dist0 -2 (FFFE)", with({{1, -2}}), true},
    };
    for (const Case& c : cases) {
        Bench b;
        b.w.chooseDataType(CorrectionDataType::Hosei);
        b.w.chooseItem(3);
        b.w.chooseRow(5);
        for (int i = 0; i < 9; ++i) b.feed(kCapture);
        b.feed(c.bad);
        // The live row still shows the out-of-range distance raw, in its Dist0 and Dist1 columns
        // of item 3's block.
        EXPECT_EQ(b.w.table().cell(b.w.block() + 1, 42), std::to_string(c.bad[1])) << c.name;
        EXPECT_EQ(b.w.table().cell(b.w.block() + 2, 42), std::to_string(c.bad[2])) << c.name;
        EXPECT_EQ(b.w.averages(), c.counted ? 1 : 0) << c.name;
        EXPECT_EQ(b.w.rejected(), c.counted ? 0 : 1) << c.name;
        EXPECT_EQ(b.w.statusColour(), c.counted ? StatusColour::Lime : StatusColour::Red) << c.name;
        // A rejected sample neither counts toward the ten nor enters the sum, so one more good
        // sample completes the average and it equals kCapture exactly.
        if (!c.counted) {
            EXPECT_EQ(b.w.table().cell(b.w.block(), 5), "") << c.name;
            b.feed(kCapture);
            EXPECT_EQ(b.w.averages(), 1) << c.name;
            EXPECT_EQ(b.block(5), texts(kCapture)) << c.name;
        }
    }
}

TEST(CorrectionAveraging, RepliesThatAreNoCaptureChangeNothing) {
    Bench b;
    b.w.chooseItem(1);
    b.w.chooseRow(5);
    for (int i = 0; i < 9; ++i) b.feed(kCapture);
    // A valid reply whose variants are cut to 68 characters, or have their first character
    // replaced, to build malformed inputs.
    const std::string good = captureReply(with({{0, 9999}}));
    for (const std::string& bad : {captureReply(kCapture, "H3840000", '1'), good.substr(0, 68),
                                   std::string("$G0123"), cat({"X", good.substr(1)}), std::string()}) {
        b.feed(bad);
        EXPECT_EQ(b.w.averages(), 0);
        // The live row keeps the last good raw Final, so a malformed reply does not even reach row
        // 42.
        EXPECT_EQ(b.w.table().cell(1, 42), "1000");
    }
    // All five malformed replies are counted as ignored, and sampleCount stays at 10 after the
    // nine good ones.
    EXPECT_EQ(b.w.ignored(), 5);
    EXPECT_EQ(b.w.sampleCount(), 10);
    // The tenth good sample still completes the average, so ignored replies leave the running sum
    // intact.
    b.feed(kCapture);
    EXPECT_EQ(b.w.averages(), 1);
}

TEST(CorrectionAveraging, TheWaveChoosesTheColumnsAnAverageFills) {
    struct Case {
        CaptureWave wave;
        std::vector<int> columns;
    };
    // Field 0 belongs to both waves; F0 and F1 otherwise fill disjoint columns, and Both fills
    // every field.
    const Case cases[] = {
        {CaptureWave::F0, {0, 1, 3, 5, 8, 10, 12}},
        {CaptureWave::F1, {0, 2, 4, 6, 7, 9, 11, 13, 14}},
        {CaptureWave::Both, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
    };
    for (const Case& c : cases) {
        Bench b;
        b.w.chooseItem(1);  // item 1 keeps the wave
        b.w.chooseRow(7);
        b.w.chooseWave(c.wave);
        b.average(kCapture);
        const auto row = b.block(7);
        for (int f = 0; f < kCorrectionFields; ++f) {
            // A column the wave does not own stays an empty string rather than zero.
            const bool filled = std::find(c.columns.begin(), c.columns.end(), f) != c.columns.end();
            EXPECT_EQ(row[static_cast<std::size_t>(f)],
                      filled ? std::to_string(kCapture[static_cast<std::size_t>(f)]) : "")
                << static_cast<int>(c.wave) << " field " << f;
        }
    }
}

TEST(CorrectionAveraging, EachItemFillsItsOwnBlock) {
    for (int item = 1; item <= 6; ++item) {
        Bench b;
        b.w.chooseItem(item);
        b.w.chooseRow(3);
        b.average(kCapture);
        // Blocks are 16 columns apart: item 2 starts at column 17 and item 6 at column 81.
        const int first = 1 + 16 * (item - 1);
        EXPECT_EQ(b.w.block(), first);
        EXPECT_EQ(b.w.table().cell(first, 3), "1000") << item;
        // first + 14 is the block's last field, which holds kCapture's field 14.
        EXPECT_EQ(b.w.table().cell(first + 14, 3), "43500") << item;
        EXPECT_EQ(b.w.table().cell(first, 42), "1000") << item;
    }
}

// Seido: "Final" below 20 or above 20000. The forced average divides what was summed by the samples summed.
TEST(CorrectionAveraging, SeidoRowsForceStopOrKeepTheirAverage) {
    struct Case {
        const char* name;
        int item;
        int goodBefore;
        std::int32_t final;
        bool averaged;  // an average is written by this sample
        StatusColour colour;
        std::string average;  // its "Final"
    };
    // Each case feeds goodBefore kCapture samples, each with Final 1000, then one sample whose
    // Final is the case's value. A forced average divides 4000 by the 4 samples summed, giving
    // 1000.
    const Case cases[] = {
        {"item 1, 19: stop", 1, 4, 19, false, StatusColour::Red, ""},
        {"item 1, 20001: stop", 1, 4, 20001, false, StatusColour::Red, ""},
        {"item 2, 19: forced over four", 2, 4, 19, true, StatusColour::Red, "1000"},
        {"item 2, 20001: forced over four", 2, 4, 20001, true, StatusColour::Aqua, "1000"},
        {"item 3, 20001: forced over four", 3, 4, 20001, true, StatusColour::Aqua, "1000"},
        {"item 2, 19 with nothing summed: zeros", 2, 0, 19, true, StatusColour::Red, "0"},
        {"item 3, 19: forced, then stopped", 3, 4, 19, false, StatusColour::Red, ""},
        {"item 1, 20: counted", 1, 9, 20, true, StatusColour::Aqua, "902"},
        {"item 1, 20000: counted", 1, 9, 20000, true, StatusColour::Aqua, "2900"},
    };
    for (const Case& c : cases) {
        Bench b;
        b.w.chooseDataType(CorrectionDataType::Seido);
        b.w.chooseItem(c.item);
        b.w.chooseRow(5);
        // With goodBefore 0 nothing is summed, so item 2's forced average writes 0 rather than
        // dividing by zero.
        for (int i = 0; i < c.goodBefore; ++i) b.feed(kCapture);
        // Final 20 and 20000 are still in range: nine 1000s plus 20 give 9020 / 10 = 902, and plus
        // 20000 give 29000 / 10 = 2900.
        b.feed(with({{0, c.final}}));
        EXPECT_EQ(b.w.averages(), c.averaged ? 1 : 0) << c.name;
        EXPECT_EQ(b.w.statusColour(), c.colour) << c.name;
        EXPECT_EQ(b.w.table().cell(b.w.block(), 5), c.average) << c.name;
        // Whatever the rule decides, the live row shows the out-of-range Final as received.
        EXPECT_EQ(b.w.table().cell(b.w.block(), 42), std::to_string(c.final)) << c.name;
    }
}

TEST(CorrectionAveraging, SeidoForcedAndStoppedAveragesAtTheNextGoodSampleOverWhatWasSummed) {
    Bench b;
    b.w.chooseDataType(CorrectionDataType::Seido);
    b.w.chooseItem(3);
    b.w.chooseRow(5);
    for (int i = 0; i < 4; ++i) b.feed(with({{0, 1000}}));
    // On item 3, a Final of 5 stops without an average, and the 5 is not added to the sum.
    b.feed(with({{0, 5}}));
    EXPECT_EQ(b.w.averages(), 0);
    // The next good sample closes the average over the five samples summed, not over ten.
    b.feed(with({{0, 1005}}));
    EXPECT_EQ(b.w.averages(), 1);
    EXPECT_EQ(b.w.table().cell(b.w.block(), 5), "1001");  // 5005 / 5
}

TEST(CorrectionAveraging, StatusColourFollowsTheDataType) {
    const std::pair<CorrectionDataType, StatusColour> cases[] = {
        {CorrectionDataType::Hosei, StatusColour::Lime},
        {CorrectionDataType::Seido, StatusColour::Aqua},
        {CorrectionDataType::IoSync, StatusColour::Yellow},
        {CorrectionDataType::Rs232, StatusColour::Yellow},
    };
    // Each data type restores its own colour on the first good sample after a rejection turns the
    // status red.
    for (const auto& [type, colour] : cases) {
        Bench b;
        b.w.chooseDataType(type);
        // No item is chosen, yet a Dist0 of 3000 is still rejected.
        b.feed(with({{1, 3000}}));
        EXPECT_EQ(b.w.statusColour(), StatusColour::Red);
        b.feed(kCapture);
        EXPECT_EQ(b.w.statusColour(), colour) << static_cast<int>(type);
    }
}

TEST(CorrectionAveraging, CloseAndANewConnectionRestartCountAndSumsTogether) {
    Bench b;
    b.w.chooseItem(1);
    b.w.chooseRow(5);
    for (int i = 0; i < 6; ++i) b.feed(with({{0, 5000}}));
    // Closing the window restarts the count and the sum together, requests an abort and clears the
    // host's hosei flag.
    b.w.FormClose();
    EXPECT_EQ(b.w.sampleCount(), 1);
    EXPECT_EQ(b.w.samplesSummed(), 0);
    EXPECT_TRUE(b.w.abortRequested());
    EXPECT_FALSE(b.host.hosei);
    // Nine samples after the close give no average, so the six samples before it no longer count
    // toward ten.
    for (int i = 0; i < 9; ++i) b.feed(kCapture);
    EXPECT_EQ(b.w.averages(), 0);
    // The tenth completes an average of kCapture alone, hence Final 1000.
    b.feed(kCapture);
    EXPECT_EQ(b.block(5)[0], "1000");  // nothing of the 5000s left
    for (int i = 0; i < 3; ++i) b.feed(with({{0, 5000}}));
    // restartAveraging discards the three 5000s, so the next average again holds only kCapture
    // samples.
    b.w.restartAveraging();
    b.average(kCapture);
    EXPECT_EQ(b.block(5)[0], "1000");
}

TEST(CorrectionAveraging, CloseWhileTheProgramClosesLeavesEverything) {
    Bench b;
    b.w.chooseRow(5);
    for (int i = 0; i < 3; ++i) b.feed(kCapture);
    // While the program shuts down, FormClose leaves the three samples counted (sampleCount 4) and
    // requests no abort.
    b.pump.setShuttingDown(true);
    b.w.FormClose();
    EXPECT_EQ(b.w.sampleCount(), 4);
    EXPECT_FALSE(b.w.abortRequested());
}

TEST(CorrectionAveraging, RecordHookWritesCounterValuesAndTimeWhenASampleIsRequested) {
    Bench b;
    // The record window is linked both to the host and to the workbench, so the capture path can
    // reach it.
    CorrectionRecord record(b.pump, b.dialogs, b.clock);
    record.formCreate();
    b.host.record = &record;
    b.w.setRecord(&record);
    // The first click arms recording through the host once and checks the menu item; the second
    // click below unchecks it.
    b.w.Record1Click();
    EXPECT_EQ(b.host.armed, 1);
    EXPECT_TRUE(b.w.recordChecked());
    b.feed(kCapture);  // no sample requested yet
    EXPECT_EQ(record.grid().cell(0, 1), "");
    // The record timer requests a sample; only the reply after it is written.
    record.Timer1Timer();
    b.feed(with({{1, 3000}}));  // written before the filters: a rejected sample is recorded too
    // Column 1 holds the first record: row 0 its counter, rows 1 to 15 the fields, and row 16 the
    // clock time.
    EXPECT_EQ(record.grid().cell(0, 1), "1");
    EXPECT_EQ(record.grid().cell(1, 1), "1000");
    EXPECT_EQ(record.grid().cell(2, 1), "3000");
    EXPECT_EQ(record.grid().cell(15, 1), "43500");
    EXPECT_EQ(record.grid().cell(16, 1), "10:00:00");
    // Writing a record advances the counter from 1 to 2.
    EXPECT_EQ(record.state().recordCounter, 2);
    b.w.Record1Click();
    EXPECT_FALSE(b.w.recordChecked());
}

// ---- the sequencer
// --------------------------------------------------------------------------------------------

Bench& autoHosei(Bench& b, int item, int row, CaptureWave wave) {
    // Chooses everything first and turns on auto capture last. The row chosen here is then kept,
    // as the sequencer tests expect row 5 after this call.
    b.w.chooseDataType(CorrectionDataType::Hosei);
    b.w.chooseItem(item);
    b.w.chooseRow(row);
    b.w.chooseWave(wave);
    b.w.CheckBox1Click(true);
    return b;
}

TEST(CorrectionSequencer, F0WaitsForTheIntervalThenF1AdvancesTheRow) {
    Bench b;
    autoHosei(b, 1, 5, CaptureWave::F0);
    const std::int64_t start = b.pump.nowMs();
    // Replies every 100 ms: averages at 1, 2, 3 and 4 s stay in f0; the interval (5sec: 4000 ms from the
    // first reply) runs out at 4.1 s although the timer is armed before every reply.
    for (int a = 1; a <= 4; ++a) {
        // Each average is ten replies at 100 ms, so averages land at 1, 2, 3 and 4 s, all inside
        // the interval.
        b.average(with({{0, 600 + a}}));
        EXPECT_EQ(b.w.wave(), CaptureWave::F0) << a;
        EXPECT_EQ(b.w.row(), 5) << a;
        EXPECT_FALSE(b.w.intervalElapsed()) << a;
        EXPECT_EQ(b.block(5)[0], std::to_string(600 + a));
    }
    b.feed(kCapture);
    EXPECT_TRUE(b.w.intervalElapsed());
    EXPECT_EQ(b.pump.nowMs() - start, 4100);
    // The reply at 4.1 s was the first of a new ten, so nine more complete the first average after
    // the interval. That average moves F0 to F1 on the same row and stops the timer.
    for (int i = 0; i < 9; ++i) b.feed(kCapture);
    EXPECT_EQ(b.w.wave(), CaptureWave::F1);
    EXPECT_EQ(b.w.row(), 5);
    EXPECT_FALSE(b.w.intervalElapsed());
    EXPECT_FALSE(b.w.positionTimer().enabled());
    EXPECT_EQ(b.block(5)[1], "1000");  // f0's Dist0
    EXPECT_EQ(b.block(5)[2], "");      // f1's Dist1 not yet

    // "f1" does not wait for the interval: its first average advances to the next row and back to "f0".
    b.average(with({{2, 1234}}));
    EXPECT_EQ(b.block(5)[2], "1234");
    EXPECT_EQ(b.w.row(), 6);
    EXPECT_EQ(b.w.wave(), CaptureWave::F0);
    // Row 6 is the 1000 mm position, and the indicator shows it as soon as the row advances.
    EXPECT_EQ(b.w.indicators().currentPosition, "1000 mm");
}

TEST(CorrectionSequencer, BothWaitsForTheIntervalThenAdvances) {
    Bench b;
    autoHosei(b, 3, 5, CaptureWave::Both);
    // Both needs the interval too: an average inside it leaves the row at 5.
    b.average(kCapture);
    EXPECT_EQ(b.w.row(), 5);
    // Once the interval has run out, the next average moves to row 6, keeps the Both wave and
    // clears the elapsed flag for the new row.
    b.averageAfterInterval(kCapture);
    EXPECT_EQ(b.w.row(), 6);
    EXPECT_EQ(b.w.wave(), CaptureWave::Both);
    EXPECT_FALSE(b.w.intervalElapsed());
}

TEST(CorrectionSequencer, WithoutAutoCaptureNothingAdvances) {
    Bench b;
    b.w.chooseDataType(CorrectionDataType::Hosei);
    b.w.chooseItem(1);
    b.w.chooseRow(5);
    b.w.chooseWave(CaptureWave::F1);
    // Without auto capture, neither an early nor a late average moves the row or wave, and no
    // reply arms the interval timer.
    b.average(kCapture);
    b.averageAfterInterval(kCapture);
    EXPECT_EQ(b.w.row(), 5);
    EXPECT_EQ(b.w.wave(), CaptureWave::F1);
    EXPECT_FALSE(b.w.positionTimer().enabled());
}

TEST(CorrectionSequencer, ALevelOutOfRangeRetakesTheRow) {
    struct Case {
        CaptureWave wave;
        int levelField;
        std::int32_t level;
        bool advances;
    };
    // F0 checks field 3 and F1 checks field 4 against 6000..8000 inclusive. The other wave's level
    // field is not checked, so 100 there still advances.
    const Case cases[] = {
        {CaptureWave::F0, 3, 5999, false}, {CaptureWave::F0, 3, 8001, false},
        {CaptureWave::F0, 3, 6000, true},  {CaptureWave::F0, 3, 8000, true},
        {CaptureWave::F0, 4, 100, true},   {CaptureWave::F1, 4, 5999, false},
        {CaptureWave::F1, 4, 8001, false}, {CaptureWave::F1, 4, 7000, true},
        {CaptureWave::F1, 3, 100, true},
    };
    for (const Case& c : cases) {
        Bench b;
        autoHosei(b, 1, 5, c.wave);
        b.averageAfterInterval(with({{c.levelField, c.level}}));
        // For F0, advancing means switching to F1 on the same row; for F1 it means moving on to
        // row 6.
        const bool moved = c.wave == CaptureWave::F0 ? b.w.wave() == CaptureWave::F1 : b.w.row() == 6;
        EXPECT_EQ(moved, c.advances) << static_cast<int>(c.wave) << " field " << c.levelField << " = "
                                     << c.level;
        if (!c.advances) {
            EXPECT_EQ(b.w.row(), 5);
            EXPECT_EQ(b.w.wave(), c.wave);
        }
    }
}

TEST(CorrectionSequencer, AgcStepsFromFourHundred) {
    Bench b;
    // The wave chosen before autoHosei is overwritten with Both, and the AGC reference still
    // starts at 400.
    b.w.chooseWave(CaptureWave::F0);
    autoHosei(b, 2, 5, CaptureWave::Both);
    EXPECT_EQ(b.w.previousAgc(), 400);
    struct Step {
        std::int32_t agc;
        std::int32_t previousAfter;
    };
    // 410 < 400 + 15: stop; 420 accepted; 460 > 420 + 30: stop; 450 accepted.
    const Step steps[] = {{410, 400}, {414, 400}, {420, 420}, {460, 420}, {434, 420}, {450, 450}};
    for (const Step& s : steps) {
        b.averageAfterInterval(with({{5, s.agc}}));
        EXPECT_EQ(b.w.previousAgc(), s.previousAfter) << s.agc;
    }
    // Only accepted averages advanced the row (the interval had run out each time).
    EXPECT_EQ(b.w.row(), 7);
}

TEST(CorrectionSequencer, AgcOfFiveHundredHasNoUpperBoundAndTheReferenceOutlivesTheRows) {
    Bench b;
    autoHosei(b, 2, 5, CaptureWave::Both);
    // 415 = 400 + 15, 445 = 415 + 30, 470 = 445 + 25 and 500 = 470 + 30 are each accepted,
    // stepping the reference up to 500.
    for (std::int32_t agc : {415, 445, 470, 500}) b.averageAfterInterval(with({{5, agc}}));
    EXPECT_EQ(b.w.previousAgc(), 500);
    // From a reference of 500 any larger AGC is accepted: 900 is 400 above.
    b.averageAfterInterval(with({{5, 900}}));
    EXPECT_EQ(b.w.previousAgc(), 900);
    // Clear/reset leaves the AGC reference unchanged.
    b.w.ClearReset1Click();
    EXPECT_EQ(b.w.previousAgc(), 900);
}

TEST(CorrectionSequencer, TheLastRowChangesTheItem) {
    struct Case {
        const char* name;
        CorrectionDataType type;
        int item;
        int row;
        CaptureWave wave;
        int itemAfter;
        int rowAfter;
        CaptureWave waveAfter;
    };
    using T = CorrectionDataType;
    using W = CaptureWave;
    // Row 41 is the last position row and row 42 the live row, which counts as the last row here.
    // After it, Hosei item 1 moves to item 2 and item 2 to item 3, and the F1 wave returns to F0.
    // Hosei items 3 and 5 and Seido item 4 restart at row 1 of the same item. Seido item 1 moves
    // to item 2, and Seido item 2 at row 41 stays put as complete. IO-SYNC never moves.
    const Case cases[] = {
        {"Hosei item 1 f1 row 41", T::Hosei, 1, 41, W::F1, 2, 1, W::F0},
        {"Hosei item 1 f1 row 42 (selected)", T::Hosei, 1, 42, W::F1, 2, 1, W::F0},
        {"Hosei item 1 f1 row 40", T::Hosei, 1, 40, W::F1, 1, 41, W::F0},
        {"Hosei item 1 both row 41", T::Hosei, 1, 41, W::Both, 2, 1, W::Both},
        {"Hosei item 2 row 41", T::Hosei, 2, 41, W::Both, 3, 1, W::Both},
        {"Hosei item 3 row 41", T::Hosei, 3, 41, W::Both, 3, 1, W::Both},
        {"Hosei item 5 row 41", T::Hosei, 5, 41, W::Both, 5, 1, W::Both},
        {"Seido item 1 row 41", T::Seido, 1, 41, W::Both, 2, 1, W::Both},
        {"Seido item 2 row 41: complete", T::Seido, 2, 41, W::Both, 2, 41, W::Both},
        {"Seido item 4 row 41", T::Seido, 4, 41, W::Both, 4, 1, W::Both},
        {"Seido item 4 row 10", T::Seido, 4, 10, W::Both, 4, 11, W::Both},
        {"IO-SYNC stays", T::IoSync, 1, 10, W::Both, 1, 10, W::Both},
    };
    for (const Case& c : cases) {
        Bench b;
        b.w.chooseDataType(c.type);
        b.w.chooseItem(c.item);
        b.w.CheckBox1Click(true);  // from the live row to row 1
        b.w.chooseRow(c.row);
        b.w.chooseWave(c.wave);
        // Levels 7000 and an AGC the rule accepts.
        b.averageAfterInterval(with({{5, 420}}));
        // Row 40 is not last, so Hosei item 1 only advances to row 41, with F1 turning back to F0.
        EXPECT_EQ(b.w.item(), c.itemAfter) << c.name;
        EXPECT_EQ(b.w.row(), c.rowAfter) << c.name;
        EXPECT_EQ(b.w.wave(), c.waveAfter) << c.name;
    }
}

TEST(CorrectionSequencer, AutoCaptureStartsFromRowOneHoseiAndItemOne) {
    Bench b;
    // A fresh workbench starts on the live row 42.
    EXPECT_EQ(b.w.row(), 42);
    // Turning on auto capture from the live row forces row 1, the Hosei type and item 1.
    b.w.CheckBox1Click(true);
    EXPECT_EQ(b.w.row(), 1);
    EXPECT_EQ(b.w.dataType(), CorrectionDataType::Hosei);
    EXPECT_EQ(b.w.item(), 1);
    // Clear/reset turns auto capture off, returns to row 42 and leaves no item chosen.
    b.w.ClearReset1Click();
    EXPECT_EQ(b.w.row(), 42);
    EXPECT_FALSE(b.w.autoCapture());
    EXPECT_EQ(b.w.item(), std::nullopt);
}

TEST(CorrectionSequencer, TheIntervalTimerIsArmedOnlyWithAutoCaptureAndNotRestartedByReplies) {
    Bench b;
    b.w.chooseRow(5);
    // Without auto capture a reply does not arm the position timer.
    b.feed(kCapture);
    EXPECT_FALSE(b.w.positionTimer().enabled());
    b.w.chooseInterval(PositionInterval::Sec10);
    b.w.CheckBox1Click(true);
    b.feed(kCapture);
    EXPECT_TRUE(b.w.positionTimer().enabled());
    // Sec10 arms 9000 ms: each interval runs one second less than its name, e.g. Sec30 → 29000.
    EXPECT_EQ(b.w.positionTimer().intervalMs(), 9000);
    // The first reply armed the timer; 89 more replies bring 8900 ms. Re-arming on each reply does
    // not restart the count, so the interval still runs from the first arming.
    for (int i = 0; i < 89; ++i) {
        b.feed("");  // a reply every 100 ms, capture or not
        ASSERT_FALSE(b.w.intervalElapsed()) << i;
    }
    // The last 100 ms are advanced by hand and the timer fired by tick(), reaching exactly 9000 ms
    // from the first arming.
    b.pump.advance(100);
    b.w.tick();
    EXPECT_TRUE(b.w.intervalElapsed());
    EXPECT_FALSE(b.w.positionTimer().enabled());  // it stops itself
    b.feed("");
    EXPECT_TRUE(b.w.positionTimer().enabled());  // the next reply arms it again
    // Re-arming does not clear the elapsed flag; an average that advances the row does.
    EXPECT_TRUE(b.w.intervalElapsed());
    const std::pair<PositionInterval, int> intervals[] = {
        {PositionInterval::Sec5, 4000},   {PositionInterval::Sec6, 5000},  {PositionInterval::Sec7, 6000},
        {PositionInterval::Sec8, 7000},   {PositionInterval::Sec9, 8000},  {PositionInterval::Sec10, 9000},
        {PositionInterval::Sec15, 14000}, {PositionInterval::Sec30, 29000}};
    for (const auto& [interval, ms] : intervals) EXPECT_EQ(timerMsOf(interval), ms);
}

// ---- the row action
// ----------------------------------------------------------------------------------------

TEST(CorrectionRowAction, IndicatorsTellWhereTheReflectorGoes) {
    using R = ReflectorChoice;
    struct Case {
        int row;
        std::string position;
        std::array<R, 3> reflector;
        std::array<bool, 3> motor;
    };
    // The position comes from the row: row 1 is 60 mm and row 41 is 15000 mm. The white target
    // moves to the first, second or third reflector with the distance. The motor of the reflector
    // in use is off, except at row 41, where all three stay on.
    const Case cases[] = {
        {12, "3400 mm", {R::WhiteSheet, R::Org, R::Org}, {false, true, true}},
        {13, "3800 mm", {R::WhiteReflector, R::Org, R::Org}, {false, true, true}},
        {18, "5800 mm", {R::Org, R::WhiteReflector, R::Org}, {true, false, true}},
        {30, "10600 mm", {R::Org, R::Org, R::WhiteReflector}, {true, true, false}},
        {41, "15000 mm", {R::Org, R::Org, R::WhiteReflector}, {true, true, true}},
        {1, "60 mm", {R::WhiteSheet, R::Org, R::Org}, {false, true, true}},
    };
    for (const Case& c : cases) {
        Bench b;
        b.w.chooseDataType(CorrectionDataType::Hosei);
        // Button5Click starts the row action; the indicators then follow each chosen row.
        b.w.Button5Click();
        b.w.chooseRow(c.row);
        EXPECT_EQ(b.w.indicators().currentPosition, c.position) << c.row;
        EXPECT_EQ(b.w.indicators().reflector, c.reflector) << c.row;
        EXPECT_EQ(b.w.indicators().motor, c.motor) << c.row;
        // distance() is the number in the position text, and positionText() the same text without
        // " mm".
        EXPECT_EQ(b.w.distance(), std::stoi(c.position)) << c.row;
        EXPECT_EQ(b.w.positionText(), c.position.substr(0, c.position.find(' '))) << c.row;
    }
    // Outside "Hosei" the reflector is left to the Seido indicators; the motor boxes still follow.
    Bench s;
    s.w.chooseDataType(CorrectionDataType::Seido);
    s.w.Button5Click();
    s.w.chooseRow(18);
    EXPECT_EQ(s.w.indicators().reflector, (std::array<R, 3>{R::Org, R::Org, R::Org}));
    EXPECT_EQ(s.w.indicators().motor, (std::array<bool, 3>{true, false, true}));
}

TEST(CorrectionRowAction, TheLiveRowClearsThePositionAndDrivesNothing) {
    Bench b;
    b.w.chooseDataType(CorrectionDataType::Hosei);
    b.w.chooseRow(13);
    const MotorIndicators before = b.w.indicators();
    b.w.chooseRow(42);
    EXPECT_EQ(b.w.indicators().currentPosition, "");
    EXPECT_EQ(b.w.positionText(), "");
    EXPECT_EQ(b.w.distance(), std::nullopt);
    // Choosing the live row clears the position and distance but leaves the reflectors and motors
    // as row 13 set them.
    EXPECT_EQ(b.w.indicators().reflector, before.reflector);
    EXPECT_EQ(b.w.indicators().motor, before.motor);
}

TEST(CorrectionRowAction, StartResetSeidoIndicatorsAndDataTypes) {
    using R = ReflectorChoice;
    Bench b;
    b.w.chooseDataType(CorrectionDataType::Seido);
    // Choosing Seido sets its status text, the Aqua colour and the item captions.
    EXPECT_EQ(b.w.statusText(), "SEIDO DATA");
    EXPECT_EQ(b.w.statusColour(), StatusColour::Aqua);
    EXPECT_EQ(b.w.itemCaptions()[0], std::string("White Sheet"));
    // Each Seido item 1 to 3 sets all three reflectors to its sheet or reflector; item 2 also sets
    // the origin indicator.
    b.w.chooseItem(1);
    EXPECT_EQ(b.w.indicators().reflector, (std::array<R, 3>{R::WhiteSheet, R::WhiteSheet, R::WhiteSheet}));
    b.w.chooseItem(2);
    EXPECT_EQ(b.w.indicators().reflector[0], R::BlackSheet);
    EXPECT_TRUE(b.w.indicators().origin);
    b.w.chooseItem(3);
    EXPECT_EQ(b.w.indicators().reflector,
              (std::array<R, 3>{R::WhiteReflector, R::WhiteReflector, R::WhiteReflector}));
    // RS232 sets the Z axis to middle and a yellow status, and keeps the captions the previous
    // type set.
    b.w.chooseDataType(CorrectionDataType::Rs232);
    EXPECT_EQ(b.w.indicators().zAxis, ZAxis::Middle);
    EXPECT_EQ(b.w.statusText(), "RS232-SYNC/IO CHECK");
    EXPECT_EQ(b.w.statusColour(), StatusColour::Yellow);
    EXPECT_EQ(b.w.itemCaptions()[0], std::string("White Sheet"));  // IO-SYNC keeps the captions
    // Button6Click resets every indicator to the default-constructed MotorIndicators.
    b.w.Button6Click();
    EXPECT_EQ(b.w.indicators(), MotorIndicators{});
    // Going back to Hosei restores its captions and status text and sets the Z axis to low.
    b.w.chooseDataType(CorrectionDataType::Hosei);
    EXPECT_EQ(b.w.itemCaptions()[0], std::string("距離補正"));
    EXPECT_EQ(b.w.itemCaptions()[1], std::string("AGC補正"));
    EXPECT_EQ(b.w.statusText(), "HOSEI DATA");
    EXPECT_EQ(b.w.indicators().zAxis, ZAxis::Low);
}

// Each distinct wait text, in the order shown, with the virtual time it first appeared.
struct Countdown {
    std::vector<std::string> shown;
    std::vector<std::int64_t> at;
};

TEST(CorrectionRowAction, CountdownWithShowAtThreeFourHundredPumpsAndIgnoresCaptures) {
    struct Case {
        std::string model;
        int row;
        bool show;
        bool counts;
    };
    // Only RANGE SENSOR at 3400 mm, and KVR-38PT at 3400 or 5400 mm, count down. Any model counts
    // only with "Show" checked, and row 13 never counts.
    const Case cases[] = {
        {"RANGE SENSOR", 12, true, true},    // 3400
        {"RANGE SENSOR", 12, false, false},  // "Show" not checked
        {"RANGE SENSOR", 17, true, false},   // 5400 counts only on KVR-38PT
        {"KVR-38PT", 17, true, true},       {"KVR-38PT", 12, true, true}, {"KVR-38PT", 13, true, false},
    };
    for (const Case& c : cases) {
        Bench b(c.model);
        b.w.Show1Click(c.show);
        Countdown seen;
        // The listener records a wait text only when it differs from the last one recorded, so
        // each step of the countdown appears once.
        b.w.addListener([&] {
            if (!b.w.waitText().empty() && (seen.shown.empty() || seen.shown.back() != b.w.waitText())) {
                seen.shown.push_back(b.w.waitText());
                seen.at.push_back(b.pump.nowMs());
            }
        });
        // A capture arriving while the countdown runs (the window stays live) is no sample of the row.
        int delivered = 0;
        b.pump.onEvents([&] {
            // Injects a capture on the first pumped event and on every fiftieth after it, only
            // while the countdown runs.
            if (b.w.countingDown() && delivered++ % 50 == 0) b.w.decode(captureReply(with({{0, 7777}})));
        });
        const std::int64_t start = b.pump.nowMs();
        // chooseRow does not return until the countdown ends, pumping events on virtual time
        // meanwhile.
        b.w.chooseRow(c.row);
        const std::string name = cat({c.model, " row ", std::to_string(c.row)});
        if (c.counts) {
            EXPECT_EQ(seen.shown,
                      (std::vector<std::string>{"WAIT::9", "WAIT::8", "WAIT::7", "WAIT::6", "WAIT::5",
                                                "WAIT::4", "WAIT::3", "WAIT::2", "WAIT::1", "WAIT::0"}))
                << name;
            // Step i appears i seconds after the row was chosen, so WAIT::9 shows at once and
            // WAIT::0 at 9 s, and the whole countdown lasts 10 s.
            for (std::size_t i = 0; i < seen.at.size(); ++i)
                EXPECT_EQ(seen.at[i] - start, 1000 * static_cast<long>(i)) << name;
            EXPECT_EQ(b.pump.nowMs() - start, 10000) << name;
            EXPECT_GT(b.pump.turns(), 100) << name;  // the window kept answering
            EXPECT_GT(delivered, 0) << name;
        } else {
            EXPECT_TRUE(seen.shown.empty()) << name;
            EXPECT_EQ(b.pump.nowMs(), start) << name;
        }
        EXPECT_EQ(b.w.waitText(), "") << name;
        EXPECT_FALSE(b.w.countingDown()) << name;
        // Captures decoded during the countdown reach neither the live row nor the ignored count;
        // they are dropped.
        EXPECT_EQ(b.w.table().cell(1, 42), "") << name;
        EXPECT_EQ(b.w.ignored(), 0) << name;
        // The position indicator is the row's column 0 cell followed by " mm".
        EXPECT_EQ(b.w.indicators().currentPosition, b.w.table().cell(0, c.row) + " mm") << name;
        // Once the countdown is over, a fed capture reaches the live row again.
        b.feed(kCapture);
        EXPECT_EQ(b.w.table().cell(1, 42), "1000") << name;
    }
}

TEST(CorrectionRowAction, TheCountdownEndsWhenTheProgramCloses) {
    Bench b("RANGE SENSOR");
    b.w.Show1Click(true);
    // Shutting down at 2.5 s ends the countdown within its third second and clears the wait text.
    b.pump.onEvents([&] {
        if (b.pump.nowMs() >= 2500) b.pump.setShuttingDown(true);
    });
    b.w.chooseRow(12);
    EXPECT_LT(b.pump.nowMs(), 3100);
    EXPECT_EQ(b.w.waitText(), "");
    EXPECT_FALSE(b.w.countingDown());
}

// ---- the Step field
// -----------------------------------------------------------------------------------------

TEST(CorrectionStep, LeaveActionPadsRefusesAndFallsBackToTheDefault) {
    struct Case {
        std::string text;
        std::string after;
        bool refused;
    };
    // LDM: 682 steps, default 682 / 2 + 43 = 384.
    const Case cases[] = {
        {"5", "005", false},    {"05", "005", false},
        {"384", "384", false},  {"000", "000", false},
        {"682", "682", false},  {"0384", "384", false},
        {"0001", "384", false}, {"", "384", true},
        {"abc", "384", true},   {"683", "384", true},
        {"-1", "384", true},    {" 5", "384", true},
        {"12a", "384", true},   {"99999999999999", "384", true},
    };
    // One to three digits are padded to three, and a four-digit "0384" is kept as 384. "0001"
    // falls back to the default without a dialog. Empty, non-digit, negative, space-led, overlong
    // or above-682 texts are refused with one error dialog and also fall back to the default.
    for (const Case& c : cases) {
        Bench b("LDM");
        // Editing the Step field clears the host's hosei flag, and leaving the field sets it
        // again, whether the text was taken or refused.
        b.w.LabeledEdit2Change(c.text);
        EXPECT_FALSE(b.host.hosei) << c.text;
        b.w.LabeledEdit2Exit();
        EXPECT_EQ(b.w.stepText(), c.after) << c.text;
        EXPECT_TRUE(b.host.hosei) << c.text;
        if (c.refused)
            EXPECT_EQ(b.dialogs.shown,
                      (std::vector<test::Shown>{{"Invalid Data Step!", "Error", Buttons::Ok, Icon::Error}}))
                << c.text;
        else
            EXPECT_TRUE(b.dialogs.shown.empty()) << c.text;
    }
}

TEST(CorrectionStep, DefaultAndFrontStepByModel) {
    // LDM, KVR-17HC-D and LDM-PT default to 384; KVR-38PT and RANGE SENSOR default to 256.
    const std::tuple<const char*, int, std::string> cases[] = {
        {"LDM", 384, "384"},    {"KVR-17HC-D", 384, "384"},   {"KVR-38PT", 256, "256"},
        {"LDM-PT", 384, "384"}, {"RANGE SENSOR", 256, "256"},
    };
    for (const auto& [model, def, front] : cases) {
        Bench b(model);
        EXPECT_EQ(b.w.defaultStep(), def) << model;
        EXPECT_EQ(b.w.stepText(), front) << model;  // FormShow: the front step, left
        EXPECT_TRUE(b.host.hosei) << model;
    }
}

// ---- exports
// --------------------------------------------------------------------------------------------------

struct Files {
    // The directory is emptied and recreated for each Files, so no file left by another test can
    // trigger an overwrite prompt.
    std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) / "correction_exports";
    Files() {
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    std::string path(const char* name) const { return (dir / name).string(); }
    // Writes a one-character file so the file exists when the workbench checks for it.
    void touch(const char* name) const { std::ofstream(dir / name) << "x"; }
};

TEST(CorrectionExports, CreatePastesTheTableIntoTheTemplateAndSavesANewWorkbook) {
    Files files;
    Bench b;
    // The three parts are joined into the sensor number S0501234 that createText receives.
    b.w.setSensorNumber("S", "050", "1234");
    b.w.chooseItem(1);
    b.w.chooseRow(1);
    // Row 1 is the 60 mm position, so its pasted line starts with 60 and then the averaged Final
    // 90.
    b.average(with({{0, 90}}));
    // The templates folder becomes the initial folder of the template dialog.
    b.w.setTemplatesDir("/opt/templates");
    b.dialogs.nextOpen("/opt/templates/M0000_HOSEI.xlsx");
    b.dialogs.nextSave(files.path("out.xlsx"));
    test::FakeSpreadsheet sheet;
    // The spreadsheet is created hidden, the chosen template is opened, the table pasted and saved
    // as the target in refuse mode, and the spreadsheet quit.
    EXPECT_TRUE(b.w.Button1Click(sheet));
    EXPECT_EQ(sheet.calls, (std::vector<std::string>{
                               "create", "setVisible(false)", "openWorkbook(/opt/templates/M0000_HOSEI.xlsx)",
                               "paste", cat({"saveAs(", files.path("out.xlsx"), ", refuse)"}), "quit"}));
    ASSERT_EQ(sheet.pastes.size(), 1u);
    // The pasted text is also left on the host clipboard.
    EXPECT_EQ(sheet.pastes[0], b.w.table().createText("2026/12/11", "S0501234"));
    EXPECT_EQ(b.host.clipboard, sheet.pastes[0]);
    EXPECT_NE(sheet.pastes[0].find("\n60\t90\t"), std::string::npos);
    // Two file dialogs: the first chooses the template with the xlsx filter, and the second the
    // target.
    ASSERT_EQ(b.dialogs.fileDialogs.size(), 2u);
    EXPECT_EQ(b.dialogs.fileDialogs[0].filter, "Excel File(*.xlsx)|*.xlsx");
    EXPECT_EQ(b.dialogs.fileDialogs[0].defaultExt, "xlsx");
    EXPECT_EQ(b.dialogs.fileDialogs[0].initialDir, "/opt/templates");
    EXPECT_EQ(b.dialogs.fileDialogs[1].defaultExt, "xlsx");
    EXPECT_TRUE(b.dialogs.shown.empty());
}

TEST(CorrectionExports, CancelledDialogsAndTheTemplateAsTargetCallNoSpreadsheet) {
    Files files;
    struct Case {
        const char* name;
        std::optional<std::string> open;
        std::optional<std::string> save;
        std::vector<test::Shown> shown;
    };
    const Case cases[] = {
        {"template cancelled", std::nullopt, files.path("out.xlsx"), {}},
        {"target cancelled", files.path("t.xlsx"), std::nullopt, {}},
        {"target is the template",
         files.path("t.xlsx"),
         files.path("t.xlsx"),
         {{"The template cannot be saved over itself.\n\nChoose another file.", "ERROR", Buttons::Ok,
           Icon::Error}}},
    };
    // The template exists on disk, so the third case can name it as the target as well.
    files.touch("t.xlsx");
    for (const Case& c : cases) {
        Bench b;
        b.dialogs.nextOpen(c.open);
        b.dialogs.nextSave(c.save);
        // Yes is queued for any question. The third case still ends in the error alone, as a
        // target equal to the template is refused before any overwrite prompt.
        b.dialogs.answer(Answer::Yes);
        test::FakeSpreadsheet sheet;
        EXPECT_FALSE(b.w.Button1Click(sheet)) << c.name;
        EXPECT_TRUE(sheet.calls.empty()) << c.name;
        // Cancelling either dialog shows nothing and touches no spreadsheet.
        EXPECT_EQ(b.dialogs.shown, c.shown) << c.name;
    }
}

TEST(CorrectionExports, SaveAsAsksBeforeReplacingAndShowsTheSpreadsheetFailure) {
    Files files;
    files.touch("old.xlsx");
    // The overwrite question asked when the chosen target already exists.
    const test::Shown ask{"File Name Already Exist \n\n Overwrite the current file?", "FILE SAVE",
                          Buttons::YesNo, Icon::Warning};
    {
        Bench b;
        b.dialogs.nextSave(files.path("old.xlsx"));
        // Answering No ends Save As before the spreadsheet is created.
        b.dialogs.answer(Answer::No);
        test::FakeSpreadsheet sheet;
        EXPECT_FALSE(b.w.Saveas1Click(sheet));
        EXPECT_TRUE(sheet.calls.empty());
        EXPECT_EQ(b.dialogs.shown, std::vector<test::Shown>{ask});
    }
    {
        Bench b;
        b.dialogs.nextSave(files.path("old.xlsx"));
        b.dialogs.answer(Answer::Yes);
        test::FakeSpreadsheet sheet;
        EXPECT_TRUE(b.w.Saveas1Click(sheet));
        // Save As adds a fresh workbook rather than opening a template, and saves in replace mode
        // once the overwrite was confirmed.
        EXPECT_EQ(sheet.calls,
                  (std::vector<std::string>{"create", "setVisible(false)", "addWorkbook", "paste",
                                            cat({"saveAs(", files.path("old.xlsx"), ", replace)"}), "quit"}));
        // Save As pastes saveText, not the template text.
        EXPECT_EQ(sheet.pastes[0], b.w.table().saveText());
    }
    {
        Bench b;
        b.dialogs.nextSave(files.path("new.xlsx"));
        test::FakeSpreadsheet sheet;
        // The target is new, so no question is asked, and the paste is made to fail with the
        // message "no room".
        sheet.failOn(test::FakeSpreadsheet::Op::Paste, "no room");
        EXPECT_FALSE(b.w.Saveas1Click(sheet));
        // The spreadsheet is still quit after the failure.
        EXPECT_EQ(sheet.calls.back(), "quit");
        // The failure shows the fixed error text, then a blank line and the spreadsheet's own
        // message.
        EXPECT_EQ(b.dialogs.shown,
                  (std::vector<test::Shown>{{std::string(kSpreadsheetErrorText) + "\n\nno room", "Error",
                                             Buttons::Ok, Icon::Error}}));
    }
}

// ---- switches
// ---------------------------------------------------------------------------------------------------

TEST(CorrectionSwitches, ToggleGridAndHoseiItemFollowEachOther) {
    Bench b;
    // Clearing the recorded hosei calls keeps the setup done by the Bench out of the checks below.
    b.host.hoseiCalls.clear();
    // Unchecking the toggle clears the host's hosei flag and records false in the host's fronts
    // list.
    b.w.CheckBox6Click(false);
    EXPECT_FALSE(b.host.hosei);
    EXPECT_EQ(b.host.fronts, std::vector<bool>{false});
    // Clicking the grid turns the toggle and the hosei flag back on and records true after the
    // earlier false.
    b.w.StringGrid1Click();
    EXPECT_TRUE(b.host.hosei);
    EXPECT_TRUE(b.w.toggle());
    EXPECT_EQ(b.host.fronts, (std::vector<bool>{false, true}));
    // Clearing the hosei item in the host turns the toggle off as well, so each side follows the
    // other.
    b.w.hoseiItemClicked(false);
    EXPECT_FALSE(b.w.toggle());
    EXPECT_FALSE(b.host.hosei);
    b.w.chooseOriginData(true);
    EXPECT_TRUE(b.w.originData());
    // captureMode takes only the origin-data choice and returns a different four-digit mode text
    // for each value.
    EXPECT_EQ(captureMode(b.w.originData()), std::string("5000"));
    EXPECT_EQ(captureMode(false), std::string("0000"));
}

}  // namespace
}  // namespace avz
