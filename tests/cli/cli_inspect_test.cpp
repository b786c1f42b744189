// avuzevi-cli "inspect" and "inspect-record" on the in-process simulated sensor and virtual time: the
// request, the samples and statistics printed, faulty replies left out, a silent sensor, and the record
// saved.
#include "cli/cli_inspect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "cli/cli_session.h"
#include "sensor/sensor_catalogue.h"
#include "sheet/xlsx_spreadsheet.h"
#include "sim/simulated_port.h"
#include "sim/simulated_sensor.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"

namespace avz::cli {
namespace {

// Rewinds first, so each call returns everything written so far and can be repeated.
std::string readAll(std::FILE* f) {
    std::rewind(f);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

// Uses std::getline, so a trailing separator yields no empty last item: "a\tb\t\r" splits into a,
// b and "\r".
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    for (std::string item; std::getline(ss, item, sep);) out.push_back(item);
    return out;
}

// Returns a fixed local time whose time of day is 10:00:00, which the record's time column must
// show; free space is reported as unknown.
class FixedClock : public Clock {
public:
    LocalTime now() const override { return LocalTime{2026, 12, 11, 10, 0, 0}; }
    std::optional<std::uint64_t> freeBytes(const std::string&) const override { return std::nullopt; }
};

// Members are built in declaration order: pump before port, whose clock reads it, and port and
// dialogs before session, which takes them.
struct Rig {
    test::VirtualPump pump;
    sim::SimulatedSensor sensor;
    sim::SimulatedPort port{[this] { return pump.nowMs(); }};
    test::ScriptedDialogs dialogs;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CliSession session{port, pump, dialogs, {"/dev/sim"}};
    SensorModel model;

    // The constructor must find the sensor on /dev/sim, and the model used by every command is the
    // one that detection reported.
    explicit Rig(sim::SimOptions options = {}) : sensor(std::move(options)) {
        port.attach("/dev/sim", &sensor);
        EXPECT_TRUE(session.detect());
        model = session.identity().model;
    }
    ~Rig() {
        std::fclose(out);
        std::fclose(err);
    }
    int inspect(const std::vector<std::string>& args) {
        InspectArgs a;
        std::string why;
        EXPECT_TRUE(parseInspectArgs(args, false, a, why)) << why;
        // This overload takes no dialogs, so errors are written to err.
        return cli::inspect(port, pump, session.flags(), model, a, 1000, out, err);
    }
    // inspect with the program's dialogs and the "KVR-38PT-5m" box as identification left it.
    int inspectWindow(const std::vector<std::string>& args) {
        InspectArgs a;
        std::string why;
        EXPECT_TRUE(parseInspectArgs(args, false, a, why)) << why;
        // Passes the dialogs and the session's five-meter flag from identification, as the window
        // does.
        return cli::inspect(port, pump, session.flags(), model, a, 1000, dialogs, session.fiveMeter(), out,
                            err);
    }
    // The model chosen as the Sensor menu's entry would choose it.
    void chooseModel(const char* name) { model = modelFromRow(*findCatalogueRow(name), model); }
    // Output lines that start with prefix, without it.
    std::vector<std::string> linesStarting(const std::string& prefix) {
        std::vector<std::string> lines;
        for (const auto& l : split(readAll(out), '\n'))
            if (l.rfind(prefix, 0) == 0) lines.push_back(l.substr(prefix.size()));
        return lines;
    }
    std::vector<std::string> sampleLines() {
        std::vector<std::string> lines;
        for (const auto& l : split(readAll(out), '\n'))
            if (l.rfind("sample\t", 0) == 0) lines.push_back(l);
        return lines;
    }
};

// Builds the expected line: "sample", the 1-based count, then the record's first fields values,
// all TAB-separated, so it splits into 2 + fields cells.
std::string sampleLine(int count, const sim::InspectRecord& r, int fields) {
    std::string line = "sample\t" + std::to_string(count);
    for (int i = 0; i < fields; ++i) {
        line += '\t';
        line += std::to_string(r[static_cast<std::size_t>(i)]);
    }
    return line;
}

TEST(CliInspect, HundredSamplesOfTheFrontStepAndTheirStatistics) {
    // Each of the 100 samples must equal the simulator's default sample for its index, and
    // statistics follow on stdout with nothing on stderr.
    Rig rig;
    ASSERT_EQ(rig.inspect({"--samples", "100"}), 0) << readAll(rig.err);
    // The request holds the step as three digits and a digit for the kind: the default front step
    // 256 with origin gives H2564000, step 7 with hosei gives H0071000.
    EXPECT_NE(rig.port.written().find("H2564000\n"), std::string::npos);
    const auto samples = rig.sampleLines();
    ASSERT_EQ(samples.size(), 100u);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(samples[static_cast<std::size_t>(k)],
                  sampleLine(k + 1, sim::SimInspect::defaultSample(k), 21));
    const std::string text = readAll(rig.out);
    // The grid, result and setting-parameter lines are the statistics printed after the samples.
    for (const char* line :
         {"grid\t0\tSTEP:\t     256\t\t ORIGIN\t\t\n", "grid\t31\tTEMP\t30\t30\t30\t30\tOK o\n",
          "grid\t32\tAD\t200\t200\t200\t200\t5/12\n", "grid\t2\tFINAL DST.\t3002\t\t\t\t100\n",
          "result\t1.4\n", "setting-parameter\t1.433336875\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(readAll(rig.err), "");
}

TEST(CliInspect, StepAndKindChooseTheRequestAndTheReplyForm) {
    struct Case {
        std::vector<std::string> args;
        const char* request;
        int fields;
        const char* result;
    } cases[] = {
        {{"--samples", "2", "--step", "7", "--kind", "hosei"}, "H0071000\n", 21, "1.4"},
        {{"--samples", "2", "--step", "42", "--kind", "old"}, "H0420000\n", 15, ""},
        {{"--samples", "2", "--kind", "origin", "--std-apd", "70", "--m-rate", "0.5"},
         "H2564000\n",
         21,
         "70"},
    };
    // Kind old replies with 15 fields and an empty result; origin with --std-apd 70 reports 70 as
    // its result.
    for (const auto& c : cases) {
        Rig rig;
        ASSERT_EQ(rig.inspect(c.args), 0) << c.request;
        EXPECT_NE(rig.port.written().find(c.request), std::string::npos) << c.request;
        const auto samples = rig.sampleLines();
        ASSERT_EQ(samples.size(), 2u);
        EXPECT_EQ(split(samples[0], '\t').size(), 2u + c.fields) << c.request;
        EXPECT_NE(readAll(rig.out).find(std::string("result\t") + c.result + "\n"), std::string::npos)
            << c.request;
    }
}

TEST(CliInspect, FaultyRepliesAreNotCounted) {
    // Every second reply is spoiled in one of three ways; the spoiled ones are dropped without
    // advancing the count, so the ten samples still match default samples 0 to 9.
    for (const auto fault : {sim::InspectFault::Hex, sim::InspectFault::Short, sim::InspectFault::Status}) {
        sim::SimOptions o;
        o.inspect.fault = fault;
        o.inspect.faultEvery = 2;
        Rig rig(o);
        ASSERT_EQ(rig.inspect({"--samples", "10"}), 0);
        const auto samples = rig.sampleLines();
        ASSERT_EQ(samples.size(), 10u);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(samples[static_cast<std::size_t>(k)],
                      sampleLine(k + 1, sim::SimInspect::defaultSample(k), 21));
        // Twenty answers were sent for ten samples.
        std::size_t requests = 0;
        // Counts each occurrence of the request in the bytes sent; about two requests are needed
        // for each kept sample.
        for (std::size_t p = rig.port.written().find("H2564000"); p != std::string::npos;
             p = rig.port.written().find("H2564000", p + 1))
            ++requests;
        EXPECT_GE(requests, 19u);
    }
}

TEST(CliInspect, ASilentSensorEndsItWithoutStatistics) {
    sim::SimOptions o;
    o.inspect.fault = sim::InspectFault::Silent;
    Rig rig(o);
    // With no reply the command gives up after between 9 and 12 seconds of virtual time, exits 1
    // and prints no statistics.
    const std::int64_t start = rig.pump.nowMs();
    EXPECT_EQ(rig.inspect({"--samples", "3"}), 1);
    EXPECT_EQ(readAll(rig.out), "");
    EXPECT_EQ(readAll(rig.err), "No inspection data from the sensor.\n");
    EXPECT_GE(rig.pump.nowMs() - start, 9000);
    EXPECT_LT(rig.pump.nowMs() - start, 12000);
}

TEST(CliInspect, RecordSavesTheRowsAsTheWindowWould) {
    Rig rig;
    const auto dir = std::filesystem::temp_directory_path() / ("cli_inspect_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "rows.xls").string();
    InspectArgs a;
    std::string why;
    // The true argument parses for inspect-record, which takes --rows, --real-time and a
    // positional output path.
    ASSERT_TRUE(parseInspectArgs({"--rows", "3", "--real-time", "--kind", "hosei", path}, true, a, why))
        << why;
    FixedClock clock;
    ASSERT_EQ(inspectRecord(rig.port, rig.pump, rig.session.flags(), rig.model, a, 1000, clock, rig.dialogs,
                            rig.out, rig.err),
              0)
        << readAll(rig.err);
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const auto lines = split(ss.str(), '\n');
    // A heading line, three data rows and a final row of 25 empty cells closed by CR.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(0, 12), "\tFinal\tDist0");
    EXPECT_EQ(lines[0].substr(lines[0].size() - 7), "\tTime\t\r");  // the long headings
    for (int r = 1; r <= 3; ++r) {
        const auto cells = split(lines[static_cast<std::size_t>(r)], '\t');
        ASSERT_EQ(cells.size(), 26u) << r;  // 25 fields, each ended by a TAB, then CR
        EXPECT_EQ(cells[0], std::to_string(r));
        // Column 24 is the time of day from FixedClock.
        EXPECT_EQ(cells[24], "10:00:00");
        EXPECT_EQ(cells[25], "\r");
    }
    EXPECT_EQ(lines[4], std::string(25, '\t') + "\r");
    // A record of kind hosei at front step 256 sends H2561000; the samples also appear on stdout.
    EXPECT_NE(rig.port.written().find("H2561000\n"), std::string::npos);
    EXPECT_FALSE(rig.sampleLines().empty());
    // The name is taken now: refused before anything is asked of the sensor.
    const std::size_t sent = rig.port.written().size();
    // The second run reaches the taken path before anything is sent: exit 1, no new bytes, and the
    // refusal shown as a dialog.
    EXPECT_EQ(inspectRecord(rig.port, rig.pump, rig.session.flags(), rig.model, a, 1000, clock, rig.dialogs,
                            rig.out, rig.err),
              1);
    EXPECT_EQ(rig.port.written().size(), sent);
    ASSERT_FALSE(rig.dialogs.shown.empty());
    EXPECT_EQ(rig.dialogs.shown.back().text, "File Name Already Exist \n\n Could not save Area file");
    std::filesystem::remove_all(dir);
}

// One record sent again and again: every group's cells follow from it alone.
sim::SimOptions constantRecord(const std::string& model = "KVR-38PT", bool fiveMeter = false) {
    // Every reply is the same record, so each group's statistics equal that record's values
    // whatever the sample count.
    sim::SimOptions o;
    o.model = model;
    o.fiveMeterMarker = fiveMeter;
    sim::InspectRecord r = sim::SimInspect::defaultSample(2);  // the middle of the wobble, B-MAX above F-MAX
    o.inspect.samples = {r};
    return o;
}

TEST(CliInspect, TheStepIsCheckedAsTheStepFieldChecksIt) {
    struct Case {
        std::vector<std::string> step;
        const char* request;
    } cases[] = {
        {{"--step", "7"}, "H0074000\n"},
        {{"--step", "1234"}, "H2564000\n"},
        {{"--step", ""}, "H2564000\n"},
        {{}, "H2564000\n"},
    };
    // Step 7 is sent as 007; a step that is too long, empty or absent falls back to the front step
    // 256, and none of these shows a dialog.
    for (const auto& c : cases) {
        Rig rig;
        std::vector<std::string> args{"--samples", "1"};
        args.insert(args.end(), c.step.begin(), c.step.end());
        ASSERT_EQ(rig.inspectWindow(args), 0) << c.request;
        EXPECT_NE(rig.port.written().find(c.request), std::string::npos) << c.request;
        EXPECT_TRUE(rig.dialogs.shown.empty());
    }
    Rig rig;
    const std::size_t sent = rig.port.written().size();
    // A non-numeric step shows the error dialog, exits 1 and sends no request.
    EXPECT_EQ(rig.inspectWindow({"--samples", "1", "--step", "12a"}), 1);
    EXPECT_EQ(rig.dialogs.shown,
              (std::vector<test::Shown>{{"Invalid Data Step!", "Error", Buttons::Ok, Icon::Error}}));
    EXPECT_EQ(rig.port.written().size(), sent) << "no request goes out";
    EXPECT_EQ(readAll(rig.out), "");
    // Without the program's dialogs the message goes to stderr.
    Rig plain;
    // Without the dialogs the same refusal goes to stderr with an [Error] prefix.
    EXPECT_EQ(plain.inspect({"--samples", "1", "--step", "x"}), 1);
    EXPECT_EQ(readAll(plain.err), "[Error] Invalid Data Step!\n");
}

TEST(CliInspect, GroupsFillTheSheetAndSetFramPutsTheW61Words) {
    Rig rig(constantRecord());
    rig.chooseModel("KVR-W61");
    // Four groups of three samples, then --set-fram computes and writes the W61 words.
    ASSERT_EQ(rig.inspectWindow({"--samples", "3", "--group", "OHT/1.4m", "--group", "RETRO/3.2m", "--group",
                                 "OHT/3.2m", "--group", "RETRO/6.0m", "--set-fram"}),
              0)
        << readAll(rig.err);
    // "1.4m" also selects "RETRO"; the front step of the W61 is 128.
    EXPECT_EQ(rig.linesStarting("group\t"),
              (std::vector<std::string>{"RETRO\t1.4m", "RETRO\t3.2m", "OHT\t3.2m", "RETRO\t6.0m"}));
    // The W61 front step 128 gives H1284000.
    EXPECT_NE(rig.port.written().find("H1284000\n"), std::string::npos);
    // Each group's samples count from 1: the click came straight after the last sample of the one before.
    const auto samples = rig.sampleLines();
    ASSERT_EQ(samples.size(), 12u);
    // i % 3 + 1 restarts the count at 1 for each group: 1,2,3,1,2,3,...
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(samples[static_cast<std::size_t>(i)].substr(0, 9),
                  "sample\t" + std::to_string(i % 3 + 1) + "\t");
    const auto sheet = rig.linesStarting("sheet\t");
    // The sheet has 72 cells Edit1 to Edit72; cell(k) maps Edit number k to index k-1.
    ASSERT_EQ(sheet.size(), 72u);
    auto cell = [&sheet](int k) { return sheet[static_cast<std::size_t>(k - 1)]; };
    EXPECT_EQ(cell(35), "Edit35\t3010");  // RETRO 1.4m Max f0
    EXPECT_EQ(cell(39), "Edit39\t20");    // its D+
    EXPECT_EQ(cell(10), "Edit10\t429");   // RETRO 3.2m AGC mean
    EXPECT_EQ(cell(9), "Edit9\t429");     // OHT 3.2m AGC mean
    EXPECT_EQ(cell(20), "Edit20\t192");   // RETRO 6.0m Max f0, folded
    EXPECT_EQ(cell(21), "Edit21\t-230");  // Max f1, folded
    EXPECT_EQ(cell(29), "Edit29\t3240");  // D+
    EXPECT_EQ(cell(1), "Edit1\t0");       // OHT 5.0m: not measured
    // Each line gives the field, its [row, column] and the value with its 16-bit two's-complement
    // hex: -30 gives 65536 - 30 = 0xffe2. LabeledEdit9 has no word here.
    EXPECT_EQ(
        rig.linesStarting("set-fram\t"),
        (std::vector<std::string>{"LabeledEdit2\t[3, 1]\t429 (01ad)", "LabeledEdit3\t[3, 2]\t-30 (ffe2)",
                                  "LabeledEdit4\t[3, 3]\t70 (0046)", "LabeledEdit5\t[3, 4]\t422 (01a6)",
                                  "LabeledEdit6\t[3, 5]\t472 (01d8)", "LabeledEdit7\t[3, 6]\t-500 (fe0c)",
                                  "LabeledEdit8\t[3, 7]\t-80 (ffb0)", "LabeledEdit9\t\t"}));
    // The FRAM writes are words 49 to 55, carrying the same hex values in the same order.
    EXPECT_EQ(rig.linesStarting("fram\t"),
              (std::vector<std::string>{"49\t01ad", "50\tffe2", "51\t0046", "52\t01a6", "53\t01d8",
                                        "54\tfe0c", "55\tffb0"}));
    EXPECT_EQ(readAll(rig.err), "");
}

TEST(CliInspect, SetFramOfTheKVR38PTAndItsFiveMeterSensor) {
    const std::vector<std::string> groups{"--group", "White Sheet/6.2m", "--group", "RETRO/8.0m",
                                          "--group", "White Refl./8.0m", "--group", "RETRO/6.2m",
                                          "--group", "OHT/6.2m",         "--group", "RETRO/3.4m",
                                          "--group", "OHT/3.4m"};
    // Runs once for the plain KVR-38PT and once for its five-meter variant, whose marker
    // identification must report.
    for (const bool fiveMeter : {false, true}) {
        Rig rig(constantRecord("KVR-38PT", fiveMeter));
        ASSERT_EQ(rig.session.fiveMeter(), fiveMeter);
        std::vector<std::string> args{"--samples", "2", "--set-fram"};
        args.insert(args.end(), groups.begin(), groups.end());
        ASSERT_EQ(rig.inspectWindow(args), 0) << readAll(rig.err);
        EXPECT_EQ(rig.linesStarting("group\t").front(), "White Sheet\t6.2m");
        EXPECT_EQ(rig.linesStarting("group\t")[2], "White Refl.\t8.0m");
        const auto setFram = rig.linesStarting("set-fram\t");
        // The 38PT's Set FRAM shows uppercase hex before the decimal: F4E0 is 62688 - 65536 =
        // -2848.
        ASSERT_EQ(setFram.size(), 8u);
        // The 5 m sensor's Set FRAM names only the last two words; the labels shown before stay.
        EXPECT_EQ(setFram[0], "LabeledEdit2\t[2, 11]\t01AD/429");
        EXPECT_EQ(setFram[3], "LabeledEdit5\t[2, 15]\tF4E0/-2848");
        EXPECT_EQ(setFram[4], "LabeledEdit6\t[3, 0]\tF544/-2748");
        EXPECT_EQ(setFram[7], "LabeledEdit9\t[3, 3]\tF544/-2748");
        // The plain sensor writes words 43 and 45 to 51, skipping 44; the five-meter sensor writes
        // only 50 and 51.
        const std::vector<std::string> all{"43\t01ad", "45\t01ad", "46\t01ad", "47\tf4e0",
                                           "48\tf544", "49\t01ad", "50\tf4e0", "51\tf544"};
        const std::vector<std::string> fiveMeterWords{"50\tf4e0", "51\tf544"};
        EXPECT_EQ(rig.linesStarting("fram\t"), fiveMeter ? fiveMeterWords : all);
    }
}

TEST(CliInspect, ASetFramErrorEndsWithItsMessage) {
    // Nothing measured at "RETRO" "6.2m": its cells still read 0, so only the "3.4m" check fails when its
    // Max f0 lies beyond 9000.
    sim::SimOptions o = constantRecord();
    // Field 1 of the repeated record, its Max f0, is set to 9100 so the 3.4m check fails.
    o.inspect.samples[0][1] = 9100;
    Rig rig(o);
    // The failure exits 1 after the ERROR DATA dialog, with no Set FRAM lines and no FRAM writes.
    EXPECT_EQ(rig.inspectWindow({"--samples", "1", "--group", "RETRO/3.4m", "--set-fram"}), 1);
    EXPECT_EQ(rig.dialogs.shown,
              (std::vector<test::Shown>{{"      ERROR DATA    \n\n", "ERROR", Buttons::Ok, Icon::None}}));
    EXPECT_TRUE(rig.linesStarting("fram\t").empty());
    EXPECT_TRUE(rig.linesStarting("set-fram\t").empty());
}

TEST(CliInspect, SaveWritesTheSheetToANewWorkbook) {
    Rig rig(constantRecord());
    rig.chooseModel("KVR-W61");
    const auto dir =
        std::filesystem::temp_directory_path() / ("cli_inspect_save_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "sheet.xlsx").string();
    // --save writes the computed sheet into a new workbook at the path, which is then reopened to
    // read cells by row and column.
    ASSERT_EQ(rig.inspectWindow({"--samples", "2", "--group", "RETRO/3.2m", "--set-fram", "--save", path}), 0)
        << readAll(rig.err);
    XlsxSpreadsheet sheet;
    ASSERT_TRUE(sheet.create());
    ASSERT_TRUE(sheet.openWorkbook(path));
    EXPECT_EQ(sheet.cell(7, 4).value, 430);    // "3.2m" RETRO AGC f0
    EXPECT_EQ(sheet.cell(7, 7).value, 429);    // its mean
    EXPECT_EQ(sheet.cell(8, 6).value, 20);     // its D+
    EXPECT_EQ(sheet.cell(22, 7).value, 428);   // DATA: RETRO "3.2m" AGC f1
    EXPECT_EQ(sheet.cell(22, 8).value, 3010);  // and Max f0
    sheet.quit();
    // The name is taken now: refused before anything is asked of the sensor.
    const std::size_t sent = rig.port.written().size();
    // Saving to the same path again is refused before any request is sent, with its own dialog
    // text.
    EXPECT_EQ(rig.inspectWindow({"--samples", "1", "--save", path}), 1);
    EXPECT_EQ(rig.port.written().size(), sent);
    EXPECT_EQ(rig.dialogs.shown.back().text, "File Name Already Exist \n\n Could not save the workbook");
    std::filesystem::remove_all(dir);
}

TEST(CliInspect, UsageErrors) {
    // Zero samples, an unknown distance or reflector, a group without a distance, an empty or
    // repeated --save, record-only or inspect-only options on the wrong command, 10800 or 0 rows,
    // and a missing or extra path must each exit 2 with a usage text.
    const std::vector<std::vector<std::string>> cases = {
        {"inspect"},
        {"inspect", "--samples", "0"},
        {"inspect", "--samples", "3", "--group", "RETRO/2.0m"},
        {"inspect", "--samples", "3", "--group", "GLASS/1.4m"},
        {"inspect", "--samples", "3", "--group", "RETRO"},
        {"inspect", "--samples", "3", "--save", ""},
        {"inspect", "--samples", "3", "--save", "a.xlsx", "--save", "b.xlsx"},
        {"inspect-record", "--rows", "5", "--set-fram", "o.xls"},
        {"inspect-record", "--rows", "5", "--group", "RETRO/1.4m", "o.xls"},
        {"inspect", "--samples", "3", "--kind", "raw"},
        {"inspect", "--samples", "3", "--real-time"},
        {"inspect", "--samples", "3", "OUT.xls"},
        {"inspect-record", "--rows", "10800", "o.xls"},
        {"inspect-record", "--rows", "0", "o.xls"},
        {"inspect-record", "--rows", "5"},
        {"inspect-record", "o.xls"},
        {"inspect-record", "--rows", "5", "a.xls", "b.xls"},
    };
    for (const auto& args : cases) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        CliIo io;
        io.in = nullptr;
        io.out = out;
        io.err = err;
        EXPECT_EQ(run(args, io), 2) << args.size();
        EXPECT_NE(readAll(err).find("usage:"), std::string::npos);
        std::fclose(out);
        std::fclose(err);
    }
    InspectArgs a;
    std::string why;
    ASSERT_TRUE(parseInspectArgs({"--samples", "5", "--step", "7"}, false, a, why));
    // The step keeps its text as given; with no --kind the kind is Origin.
    EXPECT_EQ(a.step, "7");  // the Step field's leave action pads it
    EXPECT_EQ(a.kind, InspectKind::Origin);
    // Parsing the same InspectArgs again replaces its groups; "White Refl./8.0m" parses to
    // Reflector::Oht.
    ASSERT_TRUE(parseInspectArgs({"--samples", "1", "--group", "White Sheet/6.2m", "--group",
                                  "White Refl./8.0m", "--set-fram", "--save", "out.xlsx"},
                                 false, a, why));
    ASSERT_EQ(a.groups.size(), 2u);
    EXPECT_EQ(a.groups[0].reflector, Reflector::WhiteSheet);
    EXPECT_EQ(a.groups[0].distance, Distance::M6_2);
    EXPECT_EQ(a.groups[1].reflector, Reflector::Oht);
    EXPECT_EQ(a.groups[1].distance, Distance::M8_0);
    EXPECT_TRUE(a.setFram);
    EXPECT_EQ(a.savePath, "out.xlsx");
}

}  // namespace
}  // namespace avz::cli
