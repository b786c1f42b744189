// The ".ara" writer and reader: layout, name rules, failures, the parser's limits and the range question.
#include "areas/area_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "area_print.h"
#include "support/scripted_dialogs.h"

namespace avz {
namespace {

namespace fs = std::filesystem;

const test::Shown kCorrupt{"AREA FILE MAY BE CURREPTED", "VIZ Avuzevi", Buttons::Ok, Icon::None};

// Builds the same OK-only, iconless dialog with the same caption as kCorrupt, used for every
// failure message the writer and reader show.
test::Shown plain(const std::string& text) {
    return test::Shown{text, "VIZ Avuzevi", Buttons::Ok, Icon::None};
}

// Reads in binary mode so the CR LF pairs the writer produced come back untranslated and can be
// counted byte for byte.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Fixture paths hang off AVZ_SOURCE_DIR, falling back to the current directory when that variable
// is unset.
std::string fixture(const std::string& name) {
    const char* src = std::getenv("AVZ_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/areas/fixtures/" + name;
}

// Per-test scratch folder under the system temp directory, named after suite and test so tests
// cannot see each other's files; leftovers from an earlier run are removed before it is created,
// and it is removed again on destruction.
class TempDir {
public:
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_path = fs::temp_directory_path() /
                 (std::string("areafile_") + info->test_suite_name() + "_" + info->name());
        fs::remove_all(m_path);
        fs::create_directories(m_path);
    }
    ~TempDir() { fs::remove_all(m_path); }
    // Returns a plain string path because that is the form the area functions and the scripted
    // dialogs take.
    std::string operator/(const std::string& name) const { return (m_path / name).string(); }
    const fs::path& path() const { return m_path; }

private:
    fs::path m_path;
};

// A table whose areas all differ, with points already in save order so a round trip keeps them.
AreaTable variedTable(int count) {
    // count is set, but every one of the kAreaSlots slots is filled below, so tests can see
    // whether code looks past count.
    AreaTable t;
    t.count = count;
    for (int i = 0; i < kAreaSlots; ++i) {
        AreaPattern& a = t.slots[static_cast<std::size_t>(i)];
        // For slot 0, s is 100, giving the points 100 -100, 107 100, 0 200, -100 100 and -103 0
        // that the expected area 1 lines further down show.
        const std::int32_t s = 100 * (i + 1);
        a.points[0] = {s, -s};      // behind right: 225 degrees
        a.points[1] = {s + 7, s};   // ahead right: 135
        a.points[2] = {0, 2 * s};   // straight ahead: 0, kept in place
        a.points[3] = {-s, s};      // ahead left: 45
        a.points[4] = {-s - 3, 0};  // on the axis: 0
        a.output2 = 2 * s;
        a.output3 = s;
        // PartitionShape cycles 0, 1, 2 and HalfHysteresis alternates 0, 1, so neighbouring areas
        // never compare equal.
        a.PartitionShape = i % 3;
        a.HalfHysteresis = i % 2;
    }
    return t;
}

// Every line, including a trailing empty string, gets its own CR LF, so an empty last element
// yields the blank line that closes an area.
std::string fileOf(const std::vector<std::string>& lines) {
    std::string s;
    for (const auto& l : lines) s += l + "\r\n";
    return s;
}

// One area's value lines after the header, its tags left out (the reader does not look at them).
std::vector<std::string> valueLines(const std::string& point1, const std::string& output2 = "0") {
    // Header and its blank line first, then point 1, points 2 to 7 as "0 0", then output2 followed
    // by five zero lines for the remaining single values: 15 lines, of which 13 are one area's
    // values.
    std::vector<std::string> v{"[KVR AREA DATA FILE]", "", point1};
    for (int j = 1; j < 7; ++j) v.push_back("0 0");
    for (const char* rest : {output2.c_str(), "0", "0", "0", "0", "0"}) v.push_back(rest);
    return v;
}

// The chosen names show the rule: a name containing lower-case ".ara" is kept as chosen, even
// "plan.ara.bak", while anything else, "PLAN.ARA" included, gets ".ara" appended.
TEST(AreaFileWriter, DialogAndNameRules) {
    TempDir dir;
    struct Case {
        const char* chosen;
        const char* written;
    };
    for (const Case c : {Case{"plan", "plan.ara"}, Case{"plan.ara.bak", "plan.ara.bak"},
                         Case{"PLAN.ARA", "PLAN.ARA.ara"}, Case{"x.ara", "x.ara"}}) {
        EXPECT_EQ(areaFileName(c.chosen), c.written);
        test::ScriptedDialogs d;
        // Queues the path the next save dialog returns.
        d.nextSave(dir / c.chosen);
        bool changed = true;
        // A successful save clears the changed flag, shows no message and opens exactly one
        // dialog; its empty default extension leaves the suffix entirely to areaFileName.
        EXPECT_EQ(saveAreaFileAs(variedTable(7), changed, d), SaveAreaResult::Saved) << c.chosen;
        EXPECT_TRUE(fs::exists(dir / c.written)) << c.written;
        EXPECT_FALSE(changed);
        EXPECT_TRUE(d.shown.empty());
        ASSERT_EQ(d.fileDialogs.size(), 1u);
        EXPECT_EQ(d.fileDialogs[0].initialName, "untitled");
        EXPECT_EQ(d.fileDialogs[0].filter, "Area File (*.ara)|*.ara");
        EXPECT_EQ(d.fileDialogs[0].defaultExt, "");
    }
    // The open dialog differs from the save dialog: it supplies "ara" as default extension and
    // uses a differently spelled filter text.
    const FileDialogSpec open = areaOpenDialogSpec();
    EXPECT_EQ(open.defaultExt, "ara");
    EXPECT_EQ(open.filter, "Area file(*.ara)|*.ara");

    // Nothing queued, so the save dialog comes back cancelled: no file is written and changed
    // stays true.
    test::ScriptedDialogs d;
    bool changed = true;
    EXPECT_EQ(saveAreaFileAs(variedTable(7), changed, d), SaveAreaResult::Cancelled);
    EXPECT_TRUE(changed);
}

// Creation uses a new-file-only open, so an existing file is reported as a failure rather than
// replaced.
TEST(AreaFileWriter, NeverOverwritesAndTellsOtherCreationFailuresApart) {
    TempDir dir;
    { std::ofstream(dir / "old.ara") << "keep me"; }
    test::ScriptedDialogs d;
    bool changed = true;
    EXPECT_EQ(writeAreaFile(dir / "old.ara", variedTable(31), changed, d), SaveAreaResult::CreateFailed);
    EXPECT_EQ(readFile(dir / "old.ara"), "keep me");
    EXPECT_TRUE(changed);
    // A missing folder also gives CreateFailed, but its message carries the system error text,
    // which is how the two causes are told apart.
    EXPECT_EQ(writeAreaFile(dir / "no/such/folder/x", variedTable(31), changed, d),
              SaveAreaResult::CreateFailed);
    ASSERT_EQ(d.shown.size(), 2u);
    EXPECT_EQ(d.shown[0], plain("File Already Exist \n\n Could not save Area file"));
    EXPECT_EQ(d.shown[1], plain("Could not save Area file\n\nNo such file or directory"));
    EXPECT_TRUE(changed);
}

// Line count: 2 header lines plus 29 per area (Area and OutPut1 tags, 7 point tag/value pairs, 6
// value tag/value pairs, a blank line), so 2 + 31 × 29 = 901.
TEST(AreaFileWriter, ThirtyOneAreasMake901LinesEndingInTwoLineEnds) {
    TempDir dir;
    const AreaTable t = variedTable(31);
    test::ScriptedDialogs d;
    bool changed = true;
    ASSERT_EQ(writeAreaFile(dir / "all", t, changed, d), SaveAreaResult::Saved);
    const std::string text = readFile(dir / "all.ara");
    std::size_t lines = 0;
    // Counts CR LF pairs, stepping past each pair so none is counted twice.
    for (std::size_t p = text.find("\r\n"); p != std::string::npos; p = text.find("\r\n", p + 2)) ++lines;
    EXPECT_EQ(lines, 901u);
    // Equal LF and CR LF counts mean no bare LF was written.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 901);  // every LF belongs to a CR LF
    // The file must end with the last area's HalfHysteresis block and one blank line: 16 + 2 tag
    // bytes, 1 + 2 value bytes and 2 blank-line bytes make the 23.
    EXPECT_EQ(text.rfind("[HalfHysteresis]\r\n0\r\n\r\n"), text.size() - 23);
    // The header is 24 bytes (20-character title, CR LF, empty line); area 1 starts straight after
    // it and its OutPut1 tag has no value line.
    EXPECT_EQ(text.substr(0, 44), "[KVR AREA DATA FILE]\r\n\r\n[Area1]\r\n[OutPut1]\r\n");
    EXPECT_NE(text.find("[Area31]\r\n"), std::string::npos);
    EXPECT_EQ(text.find("[Area32]"), std::string::npos);
    // No three CR LFs in a row means areas are separated by exactly one blank line.
    EXPECT_EQ(text.find("\r\n\r\n\r\n"), std::string::npos);
    // Slot 0 comes out with points in stored order, since variedTable already keeps them in save
    // order, and with 2ScanMode and MirrorReflectionMode as 0 because variedTable never sets them.
    EXPECT_EQ(areaFileLines(t.slots[0], 1), fileOf({"[Area1]",
                                                    "[OutPut1]",
                                                    "[Point1]",
                                                    "100 -100",
                                                    "[Point2]",
                                                    "107 100",
                                                    "[Point3]",
                                                    "0 200",
                                                    "[Point4]",
                                                    "-100 100",
                                                    "[Point5]",
                                                    "-103 0",
                                                    "[Point6]",
                                                    "0 0",
                                                    "[Point7]",
                                                    "0 0",
                                                    "[OutPut2]",
                                                    "200",
                                                    "[OutPut3]",
                                                    "100",
                                                    "[PartitionShape]",
                                                    "0",
                                                    "[2ScanMode]",
                                                    "0",
                                                    "[MirrorReflectionMode]",
                                                    "0",
                                                    "[HalfHysteresis]",
                                                    "0",
                                                    ""}));
    EXPECT_FALSE(changed);
}

// A count of zero writes not even the header, yet still counts as a save and clears changed.
TEST(AreaFileWriter, ZeroAreaModelWritesAnEmptyFile) {
    TempDir dir;
    test::ScriptedDialogs d;
    bool changed = true;
    EXPECT_EQ(writeAreaFile(dir / "none", variedTable(0), changed, d), SaveAreaResult::Saved);
    EXPECT_TRUE(fs::exists(dir / "none.ara"));
    EXPECT_EQ(fs::file_size(dir / "none.ara"), 0u);
    EXPECT_FALSE(changed);
}

// Here (1000, 1000) at 135 degrees is exchanged ahead of (-1000, 1000) at 45, and the
// straight-ahead point keeps index 2.
TEST(AreaFileWriter, SaveOrderExchangesByWholeDegreeAndLeavesMemoryAlone) {
    AreaPattern a;
    a.points[0] = {-1000, 1000};
    a.points[1] = {1000, 1000};
    a.points[2] = {0, 2000};
    const AreaPattern before = a;
    const auto order = fileSaveOrder(a);
    const std::array<AreaPoint, 7> want{{{1000, 1000}, {-1000, 1000}, {0, 2000}, {}, {}, {}, {}}};
    EXPECT_EQ(order, want);
    // fileSaveOrder works on a copy; the pattern passed in compares equal afterwards.
    EXPECT_EQ(a, before);

    // Within one whole degree nothing moves: 45.0 and 45.9 degrees keep their order.
    AreaPattern b;
    b.points[0] = {-1000, 1000};
    b.points[1] = {-1000, 1032};
    b.points[2] = {1000, 0};  // on the axis: 0, keeps its place
    b.points[3] = {1000, -1000};
    // The expected array shows an exchange rather than a stable sort: the 225-degree point at
    // index 3 trades places with index 0, so the 45.0 point ends last while 45.9 stays at index 1.
    const auto o = fileSaveOrder(b);
    const std::array<AreaPoint, 7> wantB{
        {{1000, -1000}, {-1000, 1032}, {1000, 0}, {-1000, 1000}, {}, {}, {}}};
    EXPECT_EQ(o, wantB);
}

// Writes fail from the nth call on; what was created and removed is kept.
class FailingFiles : public AreaFileAccess {
public:
    explicit FailingFiles(int failAt) : m_failAt(failAt) {}

    class File : public NewFile {
    public:
        explicit File(FailingFiles& owner) : m_owner(owner) {}
        bool write(std::string_view bytes) override {
            // The counter rises before the check, so with failAt 3 the first two writes succeed
            // and the third and every later one fail; 1000 never fails for the tables used here.
            if (++m_owner.writes >= m_owner.m_failAt) return false;
            m_owner.contents.append(bytes);
            return true;
        }

    private:
        FailingFiles& m_owner;
    };

    // Always hands back a file, so only write failures can be provoked with this class.
    Created createNew(const std::string& path) override {
        created = path;
        Created c;
        c.file = std::make_unique<File>(*this);
        return c;
    }
    void remove(const std::string& path) override { removed = path; }
    // The path is ignored; the reply is the scripted failure plus the collected contents.
    Contents readAll(const std::string&) override { return Contents{failure, contents}; }

    int writes = 0;
    std::string created, removed, contents;
    ReadFailure failure = ReadFailure::None;

private:
    int m_failAt;
};

// Fifteen areas take fifteen writes, so the header goes out together with area 1 rather than as a
// write of its own.
TEST(AreaFileWriter, OneWriteAnAreaAndAFailedWriteLeavesNoPartialFile) {
    FailingFiles ok(1000);
    test::ScriptedDialogs d;
    bool changed = true;
    ASSERT_EQ(writeAreaFile("x", variedTable(15), changed, d, ok), SaveAreaResult::Saved);
    EXPECT_EQ(ok.writes, 15);
    EXPECT_EQ(ok.contents.substr(0, 24), areaFileHeader());

    FailingFiles broken(3);
    // The assignment resets changed to true and binds the reference to it; the third write fails,
    // so the created "x.ara" is removed and only the plain message, without system text, is shown.
    EXPECT_EQ(writeAreaFile("x", variedTable(15), changed = true, d, broken), SaveAreaResult::WriteFailed);
    EXPECT_EQ(broken.created, "x.ara");
    EXPECT_EQ(broken.removed, "x.ara");
    EXPECT_TRUE(changed);
    ASSERT_EQ(d.shown.size(), 1u);
    EXPECT_EQ(d.shown[0], plain("Could not save Area file"));
}

// The largest coordinate in variedTable(31) is 2 × 3100 = 6200, inside the limit of 10000, so no
// range question interrupts the round trip.
TEST(AreaFileReader, RoundTripRestoresTheTable) {
    TempDir dir;
    const AreaTable saved = variedTable(31);
    test::ScriptedDialogs d;
    bool changed = true;
    ASSERT_EQ(writeAreaFile(dir / "trip", saved, changed, d), SaveAreaResult::Saved);
    AreaTable loaded;
    EXPECT_EQ(loadAreaFile(dir / "trip.ara", loaded, 10000, d), OpenAreaResult::Loaded);
    for (std::size_t i = 0; i < 31; ++i) EXPECT_EQ(loaded.slots[i], saved.slots[i]) << i;
    // Slot 31 was never written, so it must stay at its default.
    EXPECT_EQ(loaded.slots[31], AreaPattern{});
    EXPECT_TRUE(d.shown.empty());
}

TEST(AreaFileReader, TheFourFileMessages) {
    TempDir dir;
    using F = AreaFileAccess::ReadFailure;
    struct Case {
        F failure;
        const char* text;
    };
    // Each read failure maps to exactly one message and to NotRead.
    for (const Case c :
         {Case{F::Open, "Could not open the file"}, Case{F::Size, "Invalid file size"},
          Case{F::Memory, "Memory Allocation Failure"}, Case{F::Read, "Could not read the file"}}) {
        FailingFiles files(1000);
        files.failure = c.failure;
        test::ScriptedDialogs d;
        AreaTable t;
        EXPECT_EQ(loadAreaFile("x.ara", t, 10000, d, files), OpenAreaResult::NotRead);
        ASSERT_EQ(d.shown.size(), 1u);
        EXPECT_EQ(d.shown[0], plain(c.text));
    }
    // The same from the file system: a missing file, a folder, and a pipe, which is refused rather than waited on.
    test::ScriptedDialogs d;
    AreaTable t;
    const std::string pipe = (dir / "pipe.ara");
    // Named pipe created with owner-only permissions, used as the third case below.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // A missing file, a directory and the pipe all end at the open step with the same message.
    EXPECT_EQ(loadAreaFile(dir / "missing.ara", t, 10000, d), OpenAreaResult::NotRead);
    EXPECT_EQ(loadAreaFile(dir.path().string(), t, 10000, d), OpenAreaResult::NotRead);
    EXPECT_EQ(loadAreaFile(pipe, t, 10000, d), OpenAreaResult::NotRead);
    EXPECT_EQ(d.shown, std::vector<test::Shown>(3, plain("Could not open the file")));
}

// The table shows the field rules: digits are gathered and a '-' anywhere makes the field negative
// ("12-3" is -123), the first space ends x, later spaces are skipped ("1 2 3" gives y 23), an
// empty field is 0, and a single field fills x only.
TEST(AreaFileReader, FieldParsing) {
    struct Case {
        const char* line;
        AreaPoint want;
    };
    for (const Case c :
         {Case{" 5", {0, 5}}, Case{"12-3 4", {-123, 4}}, Case{"-1200 3400", {-1200, 3400}}, Case{"7", {7, 0}},
          Case{"", {0, 0}}, Case{"1 2 3", {1, 23}}, Case{"--5 0-", {-5, 0}}, Case{"0007  -0", {7, 0}}}) {
        AreaTable t;
        // Preset to 99 99 so that a parsed zero proves the field was stored rather than left
        // alone.
        t.slots[0].points[0] = {99, 99};
        test::ScriptedDialogs d;
        const auto end = parseAreaFile(fileOf(valueLines(c.line)), t, 10000, d);
        // Skipping the empty line shifts every later value line by one, so only the result is
        // checked for this case.
        if (std::string(c.line).empty()) {
            // An empty line is skipped: the next value line becomes point 1.
            EXPECT_EQ(end, AreaFileEnd::Complete);
            continue;
        }
        EXPECT_EQ(end, AreaFileEnd::Complete) << c.line;
        EXPECT_EQ(t.slots[0].points[0], c.want) << c.line;
        EXPECT_TRUE(d.shown.empty()) << c.line;
    }
}

// Value lines are stored by running index: 7 points, then output2, output3, PartitionShape,
// 2ScanMode, MirrorReflectionMode and HalfHysteresis, 13 per area; tags and blank lines do not
// count, so "-1 -2" after "[whatever]" becomes area 2's point 1.
TEST(AreaFileReader, StoresByValueIndexAndSkipsTagsAndEmptyLines) {
    const std::string text =
        fileOf({"[KVR AREA DATA FILE]", "", "[Area1]", "1 2", "3 4", "5 6", "7 8", "9 10", "11 12", "13 14",
                "2000 99", "1000", "2", "1", "1", "1", "", "[whatever]", "-1 -2"});
    AreaTable t;
    test::ScriptedDialogs d;
    ASSERT_EQ(parseAreaFile(text, t, 10000, d), AreaFileEnd::Complete);
    const AreaPattern& a = t.slots[0];
    EXPECT_EQ(a.points[6], (AreaPoint{13, 14}));
    // "2000 99" gives output2 2000: for a single value the second field is not stored.
    EXPECT_EQ(a.output2, 2000);
    EXPECT_EQ(a.output3, 1000);
    EXPECT_EQ(a.PartitionShape, 2);
    EXPECT_EQ(a.HalfHysteresis, 1);
    EXPECT_EQ(t.slots[1].points[0], (AreaPoint{-1, -2}));
    EXPECT_EQ(t.slots[1].points[1], AreaPoint{});
}

TEST(AreaFileReader, CorruptLinesStopTheReadingWithTheirMessage) {
    struct Case {
        const char* what;
        std::string point1;
    };
    // 4 characters plus 96 zeros is 100 characters in all, parsed as x 100 and y 0.
    const std::string longest = "100 " + std::string(96, '0');  // exactly 100 characters: accepted
    for (const Case& c :
         {Case{"plus", "+5 0"}, Case{"tab", "5\t0"}, Case{"letter", "5 0x"},
          Case{"101 characters", longest + "0"}, Case{"beyond 32 bits", "0 2147483648"},
          Case{"below 32 bits", "-2147483649 0"}, Case{"many digits", "0 " + std::string(40, '9')}}) {
        AreaTable t;
        // output2 is preset to 77 and the line would give 1500, so a stored 1500 would show
        // parsing went past the bad line.
        t.slots[0].output2 = 77;
        test::ScriptedDialogs d;
        EXPECT_EQ(parseAreaFile(fileOf(valueLines(c.point1, "1500")), t, 10000, d), AreaFileEnd::Corrupt)
            << c.what;
        ASSERT_EQ(d.shown.size(), 1u) << c.what;
        EXPECT_EQ(d.shown[0], kCorrupt);
        EXPECT_EQ(t.slots[0].output2, 77) << "nothing after the bad line is stored: " << c.what;
    }
    AreaTable t;
    test::ScriptedDialogs d;
    EXPECT_EQ(parseAreaFile(fileOf(valueLines(longest)), t, 10000, d), AreaFileEnd::Complete);
    EXPECT_EQ(t.slots[0].points[0], (AreaPoint{100, 0}));
    // 32-bit limits themselves fit; output2 is not range checked.
    EXPECT_EQ(parseAreaFile(fileOf(valueLines("0 0", "-2147483648")), t, 10000, d), AreaFileEnd::Complete);
    EXPECT_EQ(t.slots[0].output2, -2147483648LL);
    EXPECT_TRUE(d.shown.empty());
}

TEST(AreaFileReader, CorruptFixtures) {
    struct Case {
        const char* file;
        AreaFileEnd end;
    };
    for (const Case c :
         {Case{"long_line.ara", AreaFileEnd::Corrupt}, Case{"overflow.ara", AreaFileEnd::Corrupt}}) {
        test::ScriptedDialogs d;
        AreaTable t;
        // loadAreaFile turns a corrupt parse into OpenAreaResult::Corrupt and shows the corrupt
        // message exactly once.
        EXPECT_EQ(loadAreaFile(fixture(c.file), t, 10000, d), OpenAreaResult::Corrupt) << c.file;
        EXPECT_EQ(d.shown, std::vector<test::Shown>{kCorrupt}) << c.file;
    }
}

// Forty areas of 13 value lines, 520 in all, are accepted; the 521st value line, "1 1" after the
// ignored "[Area41]" tag, is corrupt.
TEST(AreaFileReader, MoreValueLinesThanFortyAreasHoldIsCorrupt) {
    AreaTable forty = variedTable(40);
    std::string text = areaFileHeader();
    for (int k = 0; k < 40; ++k) text += areaFileLines(forty.slots[static_cast<std::size_t>(k)], k + 1);
    AreaTable t;
    test::ScriptedDialogs d;
    EXPECT_EQ(parseAreaFile(text, t, 10000, d), AreaFileEnd::Complete);
    EXPECT_EQ(t.slots[39], forty.slots[39]);
    EXPECT_TRUE(d.shown.empty());
    // The same dialogs object is reused, but the first parse showed nothing, so the single message
    // comes from this parse.
    EXPECT_EQ(parseAreaFile(text + "[Area41]\r\n1 1\r\n", t, 10000, d), AreaFileEnd::Corrupt);
    EXPECT_EQ(d.shown, std::vector<test::Shown>{kCorrupt});
}

TEST(AreaFileReader, LineEnds) {
    // The fixture's last line, area 1's HalfHysteresis, has no CR LF: it is read and the data ends there.
    test::ScriptedDialogs d;
    AreaTable t;
    EXPECT_EQ(loadAreaFile(fixture("no_final_crlf.ara"), t, 10000, d), OpenAreaResult::Loaded);
    EXPECT_EQ(t.slots[0].points[1], (AreaPoint{1000, 2000}));
    EXPECT_EQ(t.slots[0].output2, 1500);
    EXPECT_EQ(t.slots[0].PartitionShape, 1);
    EXPECT_EQ(t.slots[0].HalfHysteresis, 1);
    EXPECT_TRUE(d.shown.empty());

    // A CR without its LF ends parsing there, silently; what came before stays.
    AreaTable u;
    // "5 6" is point 1 with no area tag needed; the lone CR inside "7 8\r9 9" stops parsing, and
    // "7 8" is not stored.
    EXPECT_EQ(parseAreaFile("[KVR AREA DATA FILE]\r\n\r\n5 6\r\n7 8\r9 9\r\n", u, 10000, d),
              AreaFileEnd::Stopped);
    EXPECT_EQ(u.slots[0].points[0], (AreaPoint{5, 6}));
    EXPECT_EQ(u.slots[0].points[1], AreaPoint{});
    // A trailing CR alone ends the data after its line.
    EXPECT_EQ(parseAreaFile("1 2\r\n3 4\r", u, 10000, d), AreaFileEnd::Complete);
    EXPECT_EQ(u.slots[0].points[1], (AreaPoint{3, 4}));
    // Empty text is complete and shows nothing.
    EXPECT_EQ(parseAreaFile("", u, 10000, d), AreaFileEnd::Complete);
    EXPECT_TRUE(d.shown.empty());
}

TEST(AreaFileReader, RangeQuestionCorrectsOrClears) {
    struct Case {
        const char* point1;
        Answer answer;
        const char* text;
        AreaFileEnd end;
        AreaPoint stored;
        std::vector<AreaFileCorrection> corrected;  // what a caller is told was changed
    };
    // Follows the area, point, axis and raw value in the question; areas and points are numbered
    // from 1.
    const char* q = " EXCEEDS MAXIMUM RANGE\n\n Do you Want to AutoCorrect?";
    for (const Case& c :
         {Case{"12000 5",
               Answer::Yes,
               "AREA 2 ,POINT 1 x = 12000",
               AreaFileEnd::Complete,
               {10000, 5},
               {{2, 1, 'x', 12000, 10000}}},
          Case{"-12000 5",
               Answer::Yes,
               "AREA 2 ,POINT 1 x = -12000",
               AreaFileEnd::Complete,
               {-10000, 5},
               {{2, 1, 'x', -12000, -10000}}},
          Case{"5 -10001",
               Answer::Yes,
               "AREA 2 ,POINT 1 y = -10001",
               AreaFileEnd::Complete,
               {5, -10000},
               {{2, 1, 'y', -10001, -10000}}},
          Case{"12000 5", Answer::No, "AREA 2 ,POINT 1 x = 12000", AreaFileEnd::Refused, {0, 0}, {}}}) {
        // Two areas: the first with point 1 "1 1", the second built from c.point1 with its header
        // and blank line dropped, so the tested value is area 2, point 1.
        std::vector<std::string> lines = valueLines("1 1");
        const auto second = valueLines(c.point1);
        lines.insert(lines.end(), second.begin() + 2, second.end());
        AreaTable t;
        // Slots 20 and 31 are seeded so a refusal shows which slots are cleared: slot 20 returns
        // to default while slot 31 keeps its output2.
        t.slots[20].output2 = 3;
        t.slots[31].output2 = 4;
        test::ScriptedDialogs d;
        d.answer(c.answer);
        std::vector<AreaFileCorrection> corrected;
        // Yes clamps the coordinate to plus or minus the limit and reports {area, point, axis,
        // old, new}, for example 12000 becoming 10000; No gives Refused and reports nothing.
        EXPECT_EQ(parseAreaFile(fileOf(lines), t, 10000, d, &corrected), c.end) << c.point1;
        EXPECT_EQ(corrected, c.corrected) << c.point1;
        ASSERT_EQ(d.shown.size(), 1u);
        EXPECT_EQ(d.shown[0],
                  (test::Shown{std::string(c.text) + q, "CONFIRMATION !!", Buttons::YesNo, Icon::Question}));
        EXPECT_EQ(t.slots[1].points[0], c.stored);
        if (c.end == AreaFileEnd::Refused) {
            EXPECT_EQ(t.slots[0], AreaPattern{});
            EXPECT_EQ(t.slots[20], AreaPattern{});
            EXPECT_EQ(t.slots[31].output2, 4);
        } else {
            EXPECT_EQ(t.slots[0].points[0], (AreaPoint{1, 1}));
            EXPECT_EQ(t.slots[20].output2, 3);
        }
    }
    // Both coordinates out of range: x is asked first, then y.
    AreaTable t;
    test::ScriptedDialogs d;
    d.answer(Answer::Yes);
    d.answer(Answer::Yes);
    EXPECT_EQ(parseAreaFile(fileOf(valueLines("6000 -6000")), t, 5500, d), AreaFileEnd::Complete);
    ASSERT_EQ(d.shown.size(), 2u);
    EXPECT_EQ(d.shown[1].text, std::string("AREA 1 ,POINT 1 y = -6000") + q);
    EXPECT_EQ(t.slots[0].points[0], (AreaPoint{5500, -5500}));
}

TEST(AreaFileReader, ThirtyOneAreaFileUnderAFifteenAreaModelFillsTheSlotsBeyond) {
    TempDir dir;
    const AreaTable saved = variedTable(31);
    test::ScriptedDialogs d;
    bool changed = false;
    ASSERT_EQ(writeAreaFile(dir / "big", saved, changed, d), SaveAreaResult::Saved);
    AreaTable t;
    // count only describes the model; the reader fills slots 15 to 30 from the file regardless.
    t.count = 15;
    EXPECT_EQ(loadAreaFile(dir / "big.ara", t, 10000, d), OpenAreaResult::Loaded);
    for (std::size_t i = 15; i < 31; ++i) EXPECT_EQ(t.slots[i], saved.slots[i]) << i;
}

// With changed set, a Yes to the save prompt runs save-as and returns SavedInstead without showing
// the open dialog, so the queued open path is never used.
TEST(OpenAreaFile, SavePromptYesSavesAndOpensNothing) {
    TempDir dir;
    AreaTable t = variedTable(7);
    bool changed = true;
    test::ScriptedDialogs d;
    d.answer(Answer::Yes);
    d.nextSave(dir / "first");
    d.nextOpen(dir / "first.ara");
    EXPECT_EQ(openAreaFile(t, changed, 10000, false, d), OpenAreaResult::SavedInstead);
    EXPECT_FALSE(changed);
    EXPECT_TRUE(fs::exists(dir / "first.ara"));
    ASSERT_EQ(d.fileDialogs.size(), 1u);
    EXPECT_EQ(d.fileDialogs[0].initialName, "untitled");

    // No: the areas are not saved, the open dialog follows, and the file is read.
    AreaTable other;
    changed = true;
    test::ScriptedDialogs d2;
    d2.answer(Answer::No);
    d2.nextOpen(dir / "first.ara");
    EXPECT_EQ(openAreaFile(other, changed, 10000, true, d2), OpenAreaResult::Loaded);
    EXPECT_FALSE(changed);
    ASSERT_EQ(d2.shown.size(), 1u);
    EXPECT_EQ(d2.shown[0].text, "Do you want to save the current area?\n\n変更されたエリアを保存しますか？");
    ASSERT_EQ(d2.fileDialogs.size(), 1u);
    EXPECT_EQ(d2.fileDialogs[0].defaultExt, "ara");
    EXPECT_EQ(other.slots[6], t.slots[6]);

    // Unchanged areas: no prompt; a cancelled open dialog reads nothing.
    test::ScriptedDialogs d3;
    EXPECT_EQ(openAreaFile(other, changed, 10000, false, d3), OpenAreaResult::Cancelled);
    EXPECT_TRUE(d3.shown.empty());
}

}  // namespace
}  // namespace avz
