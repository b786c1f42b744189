// avuzevi-cli "correction capture" on the in-process simulated sensor and virtual time (the request, the
// average printed and stored, rejected samples, a sensor that gives no average), "correction create" and
// "correction save" into real workbooks, and "templates".
#include "cli/cli_correction.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "cli/cli_session.h"
#include "sheet/xlsx_spreadsheet.h"
#include "sim/simulated_port.h"
#include "sim/simulated_sensor.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"
#include "tools/correction_templates.h"

namespace avz::cli {
namespace {

namespace fs = std::filesystem;

// Rewinds first, so each call returns the whole file from the start, whatever earlier reads or
// writes left the position at.
std::string readAll(std::FILE* f) {
    std::rewind(f);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Texts joined by appending: GCC 12 warns wrongly about "literal" + std::string at -O3.
std::string cat(std::initializer_list<std::string_view> parts) {
    // Joins the parts in order with no separator.
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

// A fixed local time keeps anything dated predictable, and freeBytes reports no figure for any
// path.
class FixedClock : public Clock {
public:
    LocalTime now() const override { return LocalTime{2026, 12, 11, 10, 0, 0}; }
    std::optional<std::uint64_t> freeBytes(const std::string&) const override { return std::nullopt; }
};

// Removes any directory of that name before recreating it, so each test starts from an empty
// directory.
fs::path freshDir(const char* name) {
    const fs::path dir = fs::path(::testing::TempDir()) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The session refers to the port, pump and dialogs, so it is declared after them. The model is
// taken from what detection reports.
struct Rig {
    test::VirtualPump pump;
    sim::SimulatedSensor sensor;
    sim::SimulatedPort port{[this] { return pump.nowMs(); }};
    test::ScriptedDialogs dialogs;
    FixedClock clock;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CliSession session{port, pump, dialogs, {"/dev/sim"}};
    SensorModel model;
    fs::path dir;

    // The sensor takes its options at construction, so they are built in the initializer list;
    // LDM-PT is the default model.
    explicit Rig(const char* name, std::string sensorModel = "LDM-PT")
        : sensor(options(std::move(sensorModel))) {
        dir = freshDir(name);
        port.attach("/dev/sim", &sensor);
        // If detection fails, the first dialog's text is printed to explain why.
        EXPECT_TRUE(session.detect()) << (dialogs.shown.empty() ? std::string() : dialogs.shown[0].text);
        model = session.identity().model;
    }
    // Static because it runs while the members are still being initialized.
    static sim::SimOptions options(std::string m) {
        sim::SimOptions o;
        o.model = std::move(m);
        return o;
    }
    // std::tmpfile files are removed when closed, so nothing is left on disk.
    ~Rig() {
        std::fclose(out);
        std::fclose(err);
    }
    std::string table() const { return (dir / "t.tsv").string(); }
    // Prepends "capture --table <path>", so callers pass only item, row and option flags. The port
    // log is cleared so port.written() afterwards covers this capture alone.
    int capture(std::vector<std::string> args) {
        args.insert(args.begin(), {"capture", "--table", table()});
        CorrectionArgs a;
        std::string why;
        EXPECT_TRUE(parseCorrectionArgs(args, a, why)) << why;
        port.clearWritten();
        return correctionCapture(port, pump, session.flags(), model, a, dialogs, clock, out, err);
    }
    // Lines come from the start of the output file, split on newlines and without the newline
    // itself.
    std::vector<std::string> outLines() {
        std::vector<std::string> lines;
        std::stringstream ss(readAll(out));
        for (std::string l; std::getline(ss, l);) lines.push_back(l);
        return lines;
    }
};

TEST(CliCorrectionCapture, AverageOfTheTargetLandsInTheRowAndTheTableFile) {
    // With target 600 and offset 30, the first field averages 630 and the others follow the
    // target. The stored table uses cell(column, row): item 1's row 5 fills columns 1 to 15.
    Rig rig("capture_average");
    rig.sensor.inspectOptions().capture.targetMm = 600;
    rig.sensor.inspectOptions().capture.offsetMm = 30;
    EXPECT_EQ(rig.capture({"--item", "1", "--row", "5"}), 0) << readAll(rig.err);
    EXPECT_EQ(rig.outLines(),
              (std::vector<std::string>{
                  "average: 630\t600\t600\t7000\t7000\t406\t406\t190\t600\t600\t7000\t7000\t406\t406\t43500",
                  "rejected: 0"}));
    // The reader asked for the LDM-PT's front step in "Hosei Data" mode, and nothing else but the scan.
    const std::string sent = rig.port.written();
    EXPECT_NE(sent.find("H3840000\n"), std::string::npos) << sent;
    EXPECT_EQ(sent.find("H3845000"), std::string::npos);

    CorrectionTable stored;
    std::string why;
    ASSERT_TRUE(parseCorrectionTable(readFile(rig.table()), stored, why)) << why;
    EXPECT_EQ(stored.cell(1, 5), "630");
    EXPECT_EQ(stored.cell(15, 5), "43500");
    EXPECT_EQ(stored.cell(1, 4), "");
    EXPECT_NE(stored.cell(1, 42), "");  // the last raw sample

    // A second capture keeps what the file holds and adds its own row and block.
    rig.sensor.inspectOptions().capture.targetMm = 1000;
    // The second capture uses item 2, row 6, --origin and step 5. Its request differs from the
    // first, and its values start at column 17, leaving row 5 of item 1 as it was.
    rig.sensor.inspectOptions().capture.offsetMm = 0;
    EXPECT_EQ(rig.capture({"--item", "2", "--row", "6", "--origin", "--step", "5"}), 0) << readAll(rig.err);
    EXPECT_NE(rig.port.written().find("H0055000\n"), std::string::npos);
    ASSERT_TRUE(parseCorrectionTable(readFile(rig.table()), stored, why)) << why;
    EXPECT_EQ(stored.cell(1, 5), "630");
    EXPECT_EQ(stored.cell(17, 6), "1000");
    EXPECT_EQ(stored.cell(17 + 5, 6), "410");  // Agc0 = 400 + 1000 / 100
}

TEST(CliCorrectionCapture, TheWaveAndTheFiltersShowInTheAverageLine) {
    Rig rig("capture_filters");
    // Dist0 = 2817 wobbles across 2818: the samples above it are left out.
    rig.sensor.inspectOptions().capture.targetMm = 2817;
    // 2817 sits just below the 2818 cutoff named above, so the wobble pushes some samples past it.
    EXPECT_EQ(rig.capture({"--item", "1", "--row", "11", "--wave", "f1"}), 0) << readAll(rig.err);
    const auto lines = rig.outLines();
    ASSERT_EQ(lines.size(), 2u);
    // f1 fills Final, Dist1, Lvl1, Agc1, Apd, OR_Dist1, OR_Lvl1, OR_Agc1 and OR_Apd; the rest stay empty.
    const std::string prefix = "average: ";
    // rfind with position 0 succeeds only when the line starts with the prefix.
    ASSERT_EQ(lines[0].rfind(prefix, 0), 0u);
    std::vector<std::string> cells;
    std::stringstream ss(lines[0].substr(prefix.size()));
    for (std::string c; std::getline(ss, c, '\t');) cells.push_back(c);
    // Padded to 15 cells so that empty trailing fields can still be checked by index.
    cells.resize(15);
    for (int f : {1, 3, 5, 8, 10, 12}) EXPECT_EQ(cells[static_cast<std::size_t>(f)], "") << f;
    for (int f : {0, 2, 4, 6, 7, 9, 11, 13, 14}) EXPECT_NE(cells[static_cast<std::size_t>(f)], "") << f;
    // Each run of ten answers has two with Dist0 2818 + 1 and + 2.
    const long rejected = std::stol(lines[1].substr(std::string("rejected: ").size()));
    // The rejected count is allowed to vary between 2 and 4.
    EXPECT_GE(rejected, 2);
    EXPECT_LE(rejected, 4);
}

TEST(CliCorrectionCapture, NoAverageAfterAHundredRepliesFailsAndLeavesTheTable) {
    // The Status fault gives answers but never an average. The capture must then fail, print
    // nothing on standard output, and leave the table file byte for byte as it was.
    Rig rig("capture_none");
    rig.sensor.inspectOptions().capture.targetMm = 600;
    rig.sensor.inspectOptions().fault = sim::InspectFault::Status;
    std::ofstream(rig.table()) << CorrectionTable().saveText();
    const std::string before = readFile(rig.table());
    EXPECT_EQ(rig.capture({"--item", "1", "--row", "5"}), 1);
    EXPECT_EQ(readAll(rig.err), "No correction average from the sensor.\n");
    EXPECT_EQ(readAll(rig.out), "");
    EXPECT_EQ(readFile(rig.table()), before);
    // The limit of 100 answers, not a time-out, ended it.
    std::size_t requests = 0;
    // Counts every occurrence, stepping one past each match.
    for (std::size_t p = 0; (p = rig.port.written().find("H3840000", p)) != std::string::npos; ++p)
        ++requests;
    EXPECT_GE(requests, 100u);
    EXPECT_LE(requests, 102u);
}

TEST(CliCorrectionCapture, ASilentSensorEndsTheWaitAndABadTableOrStepStopsFirst) {
    {
        // A silent sensor must end within 15 s of virtual time, and no table file is created.
        Rig rig("capture_silent");
        rig.sensor.inspectOptions().fault = sim::InspectFault::Silent;
        const std::int64_t start = rig.pump.nowMs();
        EXPECT_EQ(rig.capture({"--item", "1", "--row", "5"}), 1);
        EXPECT_EQ(readAll(rig.err), "No correction average from the sensor.\n");
        // Scans still answer; nine seconds without an answer to the capture request end it.
        EXPECT_LT(rig.pump.nowMs() - start, 15000);
        EXPECT_FALSE(fs::exists(rig.table()));
    }
    {
        Rig rig("capture_bad_table");
        std::ofstream(rig.table()) << "mm\tFinal\n";
        EXPECT_EQ(rig.capture({"--item", "1", "--row", "5"}), 1);
        ASSERT_EQ(rig.dialogs.shown.size(), 1u);
        EXPECT_EQ(rig.dialogs.shown[0].caption, "ERROR");
        EXPECT_EQ(
            rig.dialogs.shown[0].text.rfind(cat({rig.table(), " is no correction table: line 1, cell 3"}), 0),
            0u)
            << rig.dialogs.shown[0].text;
        EXPECT_EQ(rig.port.written(), "");
    }
    {
        // Step 999 is refused with a dialog before any command starting with H is sent.
        Rig rig("capture_bad_step");
        EXPECT_EQ(rig.capture({"--item", "1", "--row", "5", "--step", "999"}), 1);
        EXPECT_EQ(rig.dialogs.shown,
                  (std::vector<test::Shown>{{"Invalid Data Step!", "Error", Buttons::Ok, Icon::Error}}));
        EXPECT_EQ(rig.port.written().find("H"), std::string::npos);
    }
}

TEST(CliCorrectionArgs, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        bool ok;
    };
    // Item 6 and row 42 pass while item 7 and row 43 fail. A sensor number of S0501234 passes, but
    // one character short or ending in x fails. Save takes exactly one output and no template, and
    // create needs both a template and an output.
    const Case cases[] = {
        {{"capture", "--table", "t", "--item", "1", "--row", "1"}, true},
        {{"capture", "--table", "t", "--item", "6", "--row", "42", "--type", "seido", "--wave", "both"},
         true},
        {{"capture", "--table", "t", "--item", "7", "--row", "1"}, false},
        {{"capture", "--table", "t", "--item", "1", "--row", "43"}, false},
        {{"capture", "--table", "t", "--item", "1"}, false},
        {{"capture", "--item", "1", "--row", "1"}, false},
        {{"capture", "--table", "t", "--item", "1", "--row", "1", "--type", "rs"}, false},
        {{"capture", "--table", "t", "--item", "1", "--row", "1", "--wave", "f2"}, false},
        {{"capture", "--table", "t", "--item", "1", "--row", "1", "OUT"}, false},
        {{"create", "--table", "t", "--template", "T.xlsx", "O.xlsx"}, true},
        {{"create", "--table", "t", "--template", "T.xlsx", "--sensor", "S0501234", "O.xlsx"}, true},
        {{"create", "--table", "t", "--template", "T.xlsx", "--sensor", "S050123", "O.xlsx"}, false},
        {{"create", "--table", "t", "--template", "T.xlsx", "--sensor", "S050123x", "O.xlsx"}, false},
        {{"create", "--table", "t", "O.xlsx"}, false},
        {{"create", "--table", "t", "--template", "T.xlsx"}, false},
        {{"save", "--table", "t", "O.xlsx"}, true},
        {{"save", "--table", "t", "O.xlsx", "P.xlsx"}, false},
        {{"save", "--table", "t", "--template", "T.xlsx", "O.xlsx"}, false},
        {{"upload"}, false},
        {{}, false},
    };
    for (const Case& c : cases) {
        CorrectionArgs a;
        std::string why;
        std::string joined;
        for (const auto& s : c.args) joined += s + " ";
        EXPECT_EQ(parseCorrectionArgs(c.args, a, why), c.ok) << joined << why;
        // The reason must be empty exactly when parsing succeeds.
        EXPECT_EQ(why.empty(), c.ok) << joined;
    }
}

// Runs the full command-line entry point, with output captured in temporary files.
struct Files {
    fs::path dir;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    explicit Files(const char* name) : dir(freshDir(name)) {}
    ~Files() {
        std::fclose(out);
        std::fclose(err);
    }
    int cli(std::vector<std::string> args) {
        CliIo io;
        io.out = out;
        io.err = err;
        // An empty port list keeps the run from seeing any system serial port.
        io.systemPorts = [] { return std::vector<std::string>{}; };
        return run(args, io);
    }
    std::string p(const char* name) const { return (dir / name).string(); }
};

TEST(CliCorrectionFiles, TemplatesAreWrittenOnceAndCreateAndSaveMakeNewWorkbooks) {
    // The templates command writes the two workbooks and prints their paths. Run again into the
    // same directory it fails with 1, and usage errors return 2.
    Files f("correction_files");
    EXPECT_EQ(f.cli({"templates", f.p("tpl")}), 0) << readAll(f.err);
    EXPECT_EQ(readAll(f.out), cat({f.p("tpl/M0000_HOSEI.xlsx"), "\n", f.p("tpl/M0000_ANGLE.xlsx"), "\n"}));
    EXPECT_EQ(f.cli({"templates", f.p("tpl")}), 1);  // never replaced
    EXPECT_NE(readAll(f.err).find("already exists"), std::string::npos);
    EXPECT_EQ(f.cli({"templates"}), 2);
    EXPECT_EQ(f.cli({"correction", "capture", "--table", f.p("t.tsv")}), 2);
    EXPECT_EQ(f.cli({"correction", "bogus"}), 2);

    // setCell(column, row). In the workbook these show up one row and one column further on: table
    // (1,1) is sheet cell (2,2), and table (99,42) is sheet cell (43,100).
    CorrectionTable t;
    t.setCell(1, 1, "90");
    t.setCell(2, 2, "-5");
    t.setCell(99, 42, "77");
    std::ofstream(f.p("t.tsv")) << t.saveText();
    const std::string tpl = f.p("tpl/M0000_HOSEI.xlsx");

    // With no engine the pasted numbers are read from the file as written.
    ::setenv("AVZ_SPREADSHEET_ENGINE", "none", 1);
    // Create fills the template with the table and also writes the date and sensor number as text.
    // Save needs no template.
    EXPECT_EQ(f.cli({"correction", "create", "--table", f.p("t.tsv"), "--template", tpl, "--sensor",
                     "S0501234", f.p("c.xlsx")}),
              0)
        << readAll(f.err);
    EXPECT_EQ(f.cli({"correction", "save", "--table", f.p("t.tsv"), f.p("s.xlsx")}), 0) << readAll(f.err);
    XlsxSpreadsheet sheet{XlsxOptions{}};
    ASSERT_TRUE(sheet.create());
    ASSERT_TRUE(sheet.openWorkbook(f.p("c.xlsx")));
    // The values checked in column 1 come from the template, not from the table.
    EXPECT_EQ(sheet.cell(2, 2).value, 90);
    EXPECT_EQ(sheet.cell(3, 3).value, -5);
    EXPECT_EQ(sheet.cell(2, 1).value, 60);
    EXPECT_EQ(sheet.cell(17, 1).value, 5000);
    EXPECT_EQ(sheet.cell(18, 1).value, 5400);
    EXPECT_EQ(sheet.cell(19, 1).value, 5400);  // row 17 twice
    EXPECT_FALSE(sheet.cell(20, 1));           // today's date, as text
    EXPECT_NE(sheet.cell(20, 1).status.reason().find('/'), std::string::npos);
    EXPECT_FALSE(sheet.cell(21, 1));  // the sensor number is text
    EXPECT_NE(sheet.cell(21, 1).status.reason().find("S0501234"), std::string::npos);
    // Create leaves out column 100, but save keeps it, as the later check of cell (43,100) in
    // s.xlsx shows.
    EXPECT_FALSE(sheet.cell(20, 100));  // beyond column 48: not exported
    sheet.quit();
    // Each workbook is opened on a fresh create() after the previous quit().
    ASSERT_TRUE(sheet.create());
    ASSERT_TRUE(sheet.openWorkbook(f.p("s.xlsx")));
    EXPECT_EQ(sheet.cell(43, 100).value, 77);
    EXPECT_EQ(sheet.cell(2, 2).value, 90);
    sheet.quit();

    // A shell never replaces a file, nor the template.
    const std::string before = readFile(f.p("c.xlsx"));
    // Each refused run returns 1. An existing output stays unchanged, the template cannot be the
    // output, and a missing table or template leaves no output file behind.
    EXPECT_EQ(f.cli({"correction", "create", "--table", f.p("t.tsv"), "--template", tpl, f.p("c.xlsx")}), 1);
    EXPECT_EQ(readFile(f.p("c.xlsx")), before);
    EXPECT_EQ(f.cli({"correction", "create", "--table", f.p("t.tsv"), "--template", tpl, tpl}), 1);
    EXPECT_EQ(f.cli({"correction", "save", "--table", f.p("t.tsv"), f.p("s.xlsx")}), 1);
    EXPECT_EQ(f.cli({"correction", "save", "--table", f.p("missing.tsv"), f.p("m.xlsx")}), 1);
    EXPECT_FALSE(fs::exists(f.p("m.xlsx")));
    EXPECT_EQ(f.cli({"correction", "create", "--table", f.p("t.tsv"), "--template", f.p("none.xlsx"),
                     f.p("n.xlsx")}),
              1);
    EXPECT_FALSE(fs::exists(f.p("n.xlsx")));
    // No temporary file is left beside the workbooks.
    for (const auto& e : fs::directory_iterator(f.dir))
        EXPECT_TRUE(e.path().extension() == ".xlsx" || e.path().extension() == ".tsv" || e.is_directory())
            << e.path();
    ::unsetenv("AVZ_SPREADSHEET_ENGINE");
}

}  // namespace
}  // namespace avz::cli
