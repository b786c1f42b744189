// The correction data record window's rules on virtual time: timers, headings, progress, the start/stop
// toggle, the arming and "Save as..".
#include "tools/correction_record.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"

namespace avz {
namespace {

using test::Shown;

// Pins the clock to 9:05:03 so every written row ends with the same "9:05:03" time cell that the
// save test expects; freeBytes offers no free-space figure.
class FixedClock : public Clock {
public:
    LocalTime now() const override { return LocalTime{2026, 12, 11, 9, 5, 3}; }
    std::optional<std::uint64_t> freeBytes(const std::string&) const override { return std::nullopt; }
};

// Builds each folder name from the process id and a counter, so parallel test processes and
// several rigs in one process never share a folder.
class TempDir {
public:
    TempDir() {
        // Shared by every TempDir in the process; the pre-increment makes the first suffix 1.
        static int n = 0;
        m_path = std::filesystem::temp_directory_path() /
                 ("correction_record_" + std::to_string(::getpid()) + "_" + std::to_string(++n));
        std::filesystem::create_directories(m_path);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// Opens in binary so the "\r\n" row endings come back byte for byte for exact comparison.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Members are built in declaration order, so pump, dialogs and clock exist before record takes
// them; s is a reference into the record's own state, so tests can read it and set fields such as
// sampleRequested directly, bypassing the timers.
struct Rig {
    test::VirtualPump pump;
    test::ScriptedDialogs dialogs;
    FixedClock clock;
    CorrectionRecord record{pump, dialogs, clock};
    CorrectionRecordState& s = record.state();
    TempDir dir;
    int changes = 0;

    Rig() {
        // Counts every change notification; the reset/close test only checks that at least one
        // arrived.
        record.addListener([this] { ++changes; });
        // The creation step sets the defaults the first test checks, and the short heading set
        // seen before any show.
        record.formCreate();
    }
    // One decoded 21-field sample through the record hook.
    void sample(int first) {
        std::array<std::int32_t, 21> v{};
        // Fills fields with first, first+1 ... first+20; sample(1) therefore writes 1..21 into
        // columns 1-21, and sample(200) puts "200" in column 1.
        for (int i = 0; i < 21; ++i) v[static_cast<std::size_t>(i)] = first + i;
        // These two texts land in columns 22 and 23, between the 21 fields and the time in column
        // 24.
        const std::array<std::string, 2> extra{"140.2", "30.1"};
        record.recordHook(v, extra);
    }
    // Lets ms pass in steps of 10 ms, with the window's poll between them.
    void run(std::int64_t ms) {
        // Always moves in 10 ms steps, so a duration that is not a multiple of 10 rounds up, e.g.
        // run(5) advances 10 ms.
        for (std::int64_t t = 0; t < ms; t += 10) {
            pump.advance(10);
            record.tick();
        }
    }
};

TEST(CorrectionRecord, StartsAsTheWindowIsCreated) {
    Rig rig;
    EXPECT_EQ(rig.s.rowLimit, 10800);
    EXPECT_EQ(rig.s.intervalMs, 1000);
    EXPECT_EQ(rig.s.totalMs, 1800000);
    EXPECT_FALSE(rig.s.sampleRequested);
    EXPECT_FALSE(rig.s.stopped);
    EXPECT_EQ(rig.s.recordCounter, 1);
    EXPECT_FALSE(rig.s.record1Checked);
    // 1800 is totalMs 1800000 divided by intervalMs 1000.
    EXPECT_EQ(rig.record.progressMax(), 1800);
    EXPECT_EQ(rig.record.toggleCaption(), "Stop Data Record");
    EXPECT_EQ(rig.record.glyph(), RecordGlyph::Image1);
    EXPECT_FALSE(rig.record.timer1().enabled());
    EXPECT_FALSE(rig.record.timer2().enabled());
    EXPECT_EQ(rig.record.grid().columns(), 25);
    // 10801 rows are the heading row plus rowLimit 10800 data rows.
    EXPECT_EQ(rig.record.grid().rows(), 10801);
    EXPECT_EQ(rig.record.sampleInterval(), SampleInterval::Sec1);
    EXPECT_EQ(rig.record.totalTime(), TotalTime::Min30);
}

// Before any show only the creation headings exist (Time in column 16, column 17 blank); showing
// with false writes the 24 long headings, and showing with true then rewrites only columns 1-16.
TEST(CorrectionRecord, HeadingsFollowTheHoseiItemAndTheShortSetRewritesSixteenColumns) {
    Rig rig;
    const TextGrid& g = rig.record.grid();
    EXPECT_EQ(g.cell(0, 0), "");
    EXPECT_EQ(g.cell(1, 0), "Final");
    EXPECT_EQ(g.cell(16, 0), "Time");
    EXPECT_EQ(g.cell(17, 0), "");
    rig.record.formShow(false);
    const char* longSet[] = {"Final",   "Dist0",   "Dist1",    "Lvl0",     "Lvl1",    "Agc0",
                             "Agc1",    "Apd",     "OR_Dist0", "OR_Dist1", "OR_Lvl0", "OR_Lvl1",
                             "OR_Agc0", "OR_Agc1", "OR_Apd",   "FMax",     "BMax",    "PWM",
                             "DA",      "Temp",    "AD",       "Apd-mV",   "TempC",   "Time"};
    // The streamed column number names the failing cell.
    for (int c = 1; c <= 24; ++c) EXPECT_EQ(g.cell(c, 0), longSet[c - 1]) << c;
    rig.record.formShow(true);
    EXPECT_EQ(g.cell(16, 0), "Time");
    EXPECT_EQ(g.cell(15, 0), "OR_Apd");
    // Columns 17-24 keep the long set's headings.
    for (int c = 17; c <= 24; ++c) EXPECT_EQ(g.cell(c, 0), longSet[c - 1]) << c;
}

// Each expected maximum is totalMs over intervalMs: Real Time is 100 ms, so 30 min gives 18000 and
// 180 min gives 108000; 10 min at 5 s gives 600000/5000 = 120; 60 s with the default 30 min gives
// 30.
TEST(CorrectionRecord, ProgressMaximaFollowTheTimes) {
    struct Case {
        std::vector<TotalTime> totals;
        std::vector<SampleInterval> intervals;
        bool showAfter;
        int max;
    } cases[] = {
        {{}, {SampleInterval::RealTime}, false, 18000},
        {{TotalTime::Min180}, {SampleInterval::RealTime}, false, 108000},
        {{TotalTime::Min180}, {SampleInterval::RealTime}, true, 108000},
        {{TotalTime::Min10}, {SampleInterval::Sec5}, true, 120},
        // Intervals other than "Real Time" leave the maximum to the next show.
        {{TotalTime::Min10}, {SampleInterval::Sec5}, false, 1800},
        {{}, {SampleInterval::Sec60}, true, 30},
    };
    for (const auto& c : cases) {
        Rig rig;
        for (auto t : c.totals) rig.record.chooseTotal(t);
        for (auto i : c.intervals) rig.record.chooseInterval(i);
        if (c.showAfter) rig.record.formShow(false);
        EXPECT_EQ(rig.record.progressMax(), c.max);
    }
    Rig rig;
    rig.record.chooseInterval(SampleInterval::RealTime);
    EXPECT_EQ(rig.s.intervalMs, 100);
    // Real Time runs the sampler every 10 ms while intervalMs, which the progress uses, holds 100.
    EXPECT_EQ(rig.record.timer1().intervalMs(), 10);
    rig.record.chooseTotal(TotalTime::Min120);
    EXPECT_EQ(rig.s.totalMs, 7200000);
    // The total timer's period is the whole recording time.
    EXPECT_EQ(rig.record.timer2().intervalMs(), 7200000);
    // Choosing times configures the timers but never enables them.
    EXPECT_FALSE(rig.record.timer1().enabled());
}

TEST(CorrectionRecord, ArmingRunsTheTimersUntilTheRecordIsComplete) {
    Rig rig;
    rig.record.chooseInterval(SampleInterval::Sec5);
    rig.record.formShow(false);
    // Stopped and a stale counter are set first to show that arming clears both.
    rig.s.stopped = true;
    rig.s.recordCounter = 9;
    rig.record.armAndCheck();
    EXPECT_TRUE(rig.s.record1Checked);
    EXPECT_FALSE(rig.s.stopped);
    EXPECT_EQ(rig.s.recordCounter, 1);
    // The arming runs the sampler at 1000 ms whatever interval was chosen; the progress keeps the 5 s.
    EXPECT_EQ(rig.record.timer1().intervalMs(), 1000);
    EXPECT_EQ(rig.s.intervalMs, 5000);
    // 360 is 1800000 / 5000, the 5 s interval kept for progress.
    EXPECT_EQ(rig.record.progressMax(), 360);
    // The sampler fires at 1000 ms, so after 990 ms no request is pending yet.
    rig.run(990);
    EXPECT_FALSE(rig.s.sampleRequested);
    rig.run(10);
    EXPECT_TRUE(rig.s.sampleRequested);
    rig.sample(100);
    // A written row moves the counter from 1 to 2 and the progress to 1.
    EXPECT_EQ(rig.s.recordCounter, 2);
    EXPECT_EQ(rig.record.progressPosition(), 1);
    rig.run(1000);
    rig.sample(200);
    EXPECT_EQ(rig.record.grid().cell(1, 2), "200");
    EXPECT_EQ(rig.record.progressPosition(), 2);

    // 30 minutes after the arming the recording is complete.
    rig.run(1800000 - 2000 - 10);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    rig.run(10);
    const std::vector<Shown> complete{{"DATA RECORD COMPLETE", "DATA", Buttons::Ok, Icon::Information}};
    EXPECT_EQ(rig.dialogs.shown, complete);
    EXPECT_TRUE(rig.s.stopped);
    EXPECT_FALSE(rig.record.timer1().enabled());
    EXPECT_FALSE(rig.record.timer2().enabled());
    // Completion stops both timers and returns the progress to zero.
    EXPECT_EQ(rig.record.progressPosition(), 0);
    // The next reply unchecks "Record" and returns the counter; no row is written.
    const int counter = rig.s.recordCounter;
    rig.sample(300);
    EXPECT_EQ(rig.record.grid().cell(0, counter), "");
    EXPECT_EQ(rig.s.recordCounter, 1);
    EXPECT_FALSE(rig.s.record1Checked);
    // "Start Data Record" checks "Record" again, but nothing is written until a new arming.
    rig.record.toggle();
    rig.record.toggle();
    EXPECT_TRUE(rig.s.record1Checked);
    // With the timers stopped, the request is set by hand to reach the write path.
    rig.s.sampleRequested = true;
    rig.sample(400);
    // Row 1 still holds the very first sample (counter 1, "100"), proving the 400 sample was not
    // written; the reply unchecked "Record" again.
    EXPECT_EQ(rig.record.grid().cell(0, 1), "1");
    EXPECT_EQ(rig.record.grid().cell(1, 1), "100");
    EXPECT_FALSE(rig.s.record1Checked);
}

// After 900 ms at 1 s, choosing 5 s restarts timer1 from zero, so the request comes exactly 5000
// ms later rather than at 4100.
TEST(CorrectionRecord, ANewIntervalRestartsTheRunningPeriod) {
    Rig rig;
    rig.record.arm();
    rig.run(900);
    rig.record.chooseInterval(SampleInterval::Sec5);
    rig.run(4990);
    EXPECT_FALSE(rig.s.sampleRequested);
    rig.run(10);
    EXPECT_TRUE(rig.s.sampleRequested);
    // Choosing a total time neither starts nor stops the timers.
    rig.record.formClose();
    rig.record.chooseTotal(TotalTime::Min10);
    EXPECT_FALSE(rig.record.timer2().enabled());
}

TEST(CorrectionRecord, TheToggleGoesByItsCaption) {
    Rig rig;
    struct Step {
        bool record;
        const char* caption;
        RecordGlyph glyph;
    };
    // From the start: the first toggle pauses, the second resumes.
    const Step steps[] = {{false, "Start Data Record", RecordGlyph::Image2},
                          {true, "Stop Data Record", RecordGlyph::Image1},
                          {false, "Start Data Record", RecordGlyph::Image2}};
    rig.record.armAndCheck();
    for (const auto& st : steps) {
        rig.record.toggle();
        EXPECT_EQ(rig.s.record1Checked, st.record);
        EXPECT_EQ(rig.record.toggleCaption(), st.caption);
        EXPECT_EQ(rig.record.glyph(), st.glyph);
    }
    // The toggle touches neither timers nor request, stop or counter.
    EXPECT_TRUE(rig.record.timer1().enabled());
    EXPECT_TRUE(rig.record.timer2().enabled());

    // After the row limit was passed the caption still says "Stop Data Record": the first toggle only changes
    // it, the second checks "Record" again.
    Rig limit;
    limit.record.armAndCheck();
    // Lowering the limit to 2 lets two samples reach it without filling the grid.
    limit.s.rowLimit = 2;
    for (int i = 0; i < 2; ++i) {
        limit.s.sampleRequested = true;
        limit.sample(i);
    }
    ASSERT_FALSE(limit.s.record1Checked);
    ASSERT_EQ(limit.record.toggleCaption(), "Stop Data Record");
    limit.record.toggle();
    EXPECT_FALSE(limit.s.record1Checked);
    EXPECT_EQ(limit.record.toggleCaption(), "Start Data Record");
    limit.record.toggle();
    EXPECT_TRUE(limit.s.record1Checked);
}

TEST(CorrectionRecord, ResetAndCloseReturnTheCounter) {
    Rig rig;
    rig.record.formShow(false);
    rig.record.armAndCheck();
    for (int i = 0; i < 3; ++i) {
        rig.s.sampleRequested = true;
        rig.sample(i * 10);
    }
    // Counter starts at 1 and three rows raise it to 4.
    ASSERT_EQ(rig.s.recordCounter, 4);
    rig.record.reset();
    EXPECT_EQ(rig.s.recordCounter, 1);
    // Reset clears every cell of the written rows across all 25 columns, yet the heading row
    // survives.
    for (int r = 1; r <= 3; ++r)
        for (int c = 0; c < 25; ++c) EXPECT_EQ(rig.record.grid().cell(c, r), "") << c << "," << r;
    EXPECT_EQ(rig.record.grid().cell(1, 0), "Final");
    // An arbitrary counter shows that closing returns it to 1 whatever its value.
    rig.s.recordCounter = 7;
    rig.record.formClose();
    EXPECT_EQ(rig.s.recordCounter, 1);
    EXPECT_FALSE(rig.s.record1Checked);
    EXPECT_FALSE(rig.record.timer1().enabled());
    EXPECT_FALSE(rig.record.timer2().enabled());
    // Closing restores the start-up caption.
    EXPECT_EQ(rig.record.toggleCaption(), "Stop Data Record");
    EXPECT_GT(rig.changes, 0);
}

// Each of the 25 cells is followed by a tab: an empty corner cell, the 15 short names, Time in
// column 16, then eight empty cells for columns 17-24, ending in "\r\n".
const std::string kShortHeadingLine =
    "\tFinal\tDist0\tDist1\tLvl0\tLvl1\tAgc0\tAgc1\tApd\tOR_Dist0\tOR_Dist1\tOR_Lvl0\tOR_Lvl1\tOR_Agc0\tOR_"
    "Agc1\tOR_Apd"
    "\tTime\t\t\t\t\t\t\t\t\t\r\n";

// The save writes the heading and every row up to and including the first empty one, so an empty
// record gives one line of 25 tabs after the heading.
TEST(CorrectionRecordSave, AnEmptyRecordIsItsHeadingAndOneEmptyLine) {
    Rig rig;
    const std::string path = rig.dir.file("empty.xls");
    rig.dialogs.nextSave(path);
    EXPECT_EQ(rig.record.save(), RecordSaveResult::Saved);
    ASSERT_EQ(rig.dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(rig.dialogs.fileDialogs[0].defaultExt, "xls");
    EXPECT_EQ(rig.dialogs.fileDialogs[0].filter, ".xls|*.xls");
    // The empty row is 25 empty cells, each followed by a tab.
    EXPECT_EQ(readFile(path), kShortHeadingLine + std::string(25, '\t') + "\r\n");
    EXPECT_TRUE(rig.dialogs.shown.empty());
}

TEST(CorrectionRecordSave, RowsUpToTheFirstEmptyOne) {
    Rig rig;
    rig.record.armAndCheck();
    rig.s.sampleRequested = true;
    rig.sample(1);
    const std::string path = rig.dir.file("one.xls");
    rig.dialogs.nextSave(path);
    ASSERT_EQ(rig.record.save(), RecordSaveResult::Saved);
    std::string row = "1\t";
    for (int i = 1; i <= 21; ++i) row += std::to_string(i) + "\t";
    row += "140.2\t30.1\t9:05:03\t\r\n";
    EXPECT_EQ(readFile(path), kShortHeadingLine + row + std::string(25, '\t') + "\r\n");
    // Every row filled: the search ends at the grid's last row.
    for (int r = 1; r < CorrectionRecord::kRows; ++r) rig.record.grid().setCell(0, r, "x");
    EXPECT_EQ(rig.record.lastSavedRow(), 10800);
    // Cancelled: nothing happens.
    EXPECT_EQ(rig.record.save(), RecordSaveResult::Cancelled);
}

TEST(CorrectionRecordSave, FailuresSayWhatHappenedAndLeaveNoPartialFile) {
    Rig rig;
    const std::string existing = rig.dir.file("taken.xls");
    { std::ofstream(existing) << "keep"; }
    rig.dialogs.nextSave(existing);
    EXPECT_EQ(rig.record.save(), RecordSaveResult::Exists);
    EXPECT_EQ(readFile(existing), "keep");
    rig.dialogs.nextSave(rig.dir.file("no/such/folder.xls"));
    EXPECT_EQ(rig.record.save(), RecordSaveResult::CreateFailed);
    // An existing name is refused without touching the file; a missing folder reports the system's
    // error text after the fixed message.
    EXPECT_EQ(rig.dialogs.shown, (std::vector<Shown>{{"File Name Already Exist \n\n Could not save Area file",
                                                      kPlainCaption, Buttons::Ok, Icon::None},
                                                     {"Could not save Area file\n\nNo such file or directory",
                                                      kPlainCaption, Buttons::Ok, Icon::None}}));
}

TEST(CorrectionRecordSave, AShortWriteRemovesThePartialFile) {
    Rig rig;
    rig.record.armAndCheck();
    // Fifty rows make the file far larger than the 300-byte limit set below.
    for (int i = 0; i < 50; ++i) {
        rig.s.sampleRequested = true;
        rig.sample(i);
    }
    const std::string path = rig.dir.file("short.xls");
    rig.dialogs.nextSave(path);
    // The file system takes 300 bytes: the heading line fits, a later row is cut short.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Ignoring SIGXFSZ turns a write past the size limit into a failed write instead of ending the
    // test process.
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 300;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const RecordSaveResult result = rig.record.save();
    // The old limit and handler are restored before any expectation, so a failing check cannot
    // leave them in place.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, RecordSaveResult::WriteFailed);
    const std::vector<Shown> failed{{"Could not DATA INTO FILE", kPlainCaption, Buttons::Ok, Icon::None}};
    EXPECT_EQ(rig.dialogs.shown, failed);
    // The partially written file is removed after the failure.
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace avz
