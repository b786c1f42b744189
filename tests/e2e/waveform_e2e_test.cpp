// The waveform window end to end against avuzevi-sim on a pseudo terminal: its requests sent by the real
// reader thread over the real serial link exactly while "WaveForm" is checked, paused and resumed by the
// window's actions and by the APD fields; and avuzevi-cli measuring reflector groups, running "Set FRAM " and
// saving the sheet to a workbook read back through the spreadsheet seam.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "link/dispatcher.h"
#include "link/serial_link.h"
#include "link/tread.h"
#include "sheet/sheet_engine.h"
#include "sheet/xlsx_spreadsheet.h"
#include "support/sim_process.h"
#include "tools/inspection_decoder.h"
#include "tools/waveform_host.h"

namespace avz {
namespace {

namespace fs = std::filesystem;

const std::string kCli = test::SimProcess::binary("avuzevi-cli");

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    for (std::string item; std::getline(ss, item);) out.push_back(item);
    return out;
}

fs::path freshDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / (name + "_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// The GUI thread's pump.
class GuiPump : public Pump {
public:
    GuiPump() { m_clock.start(); }
    void processEvents() override { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }
    void sleepMs(int ms) override {
        if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
    }
    std::int64_t nowMs() const override { return m_clock.elapsed(); }

private:
    QElapsedTimer m_clock;
};

// What the program's main window is to the reader thread and the dispatcher: scans counted, inspection
// replies decoded into the window's state.
class Gui : public QObject, public ReaderOutputs, public DispatchTarget {
public:
    Gui(LinkFlags& flags, InspectionState& state) : m_flags(flags), m_decoder(state) {
        m_timer1.setSingleShot(true);
        QObject::connect(&m_timer1, &QTimer::timeout, this, [this] { watchdogExpiry(m_flags, *this); });
    }
    int scans = 0;
    int inspections = 0;

    void setLamp(Lamp) override {}
    void showConnectionPicture(ConnectionPicture) override {}
    void startTimer1(int ms) override { m_timer1.start(ms); }
    void stopTimer1() override { m_timer1.stop(); }
    void startTimer4() override {}
    void stopTimer4() override {}
    void resetAfterWatchdog() override {}
    void clearVersionTree() override {}
    void showBufferExceed(int) override {}
    void handOver(const ReplyEnvelope& r) override { m_dispatcher.dispatch(r); }

    bool bufferEchoChecked() const override { return false; }
    bool hoseiChecked() const override { return false; }
    bool ioCheckChecked() const override { return false; }
    void clearDebugMemo() override {}
    void appendDebugMemo(const std::string&) override {}
    void showDebugLength(int) override {}
    void showDebugCommand(std::string_view) override {}
    void setFramWriteButtonEnabled(bool) override {}
    void setFramReadButtonEnabled(bool) override {}
    void enableSensorVersionButton() override {}
    void setAreaComboBoxesEnabled(bool) override {}
    std::string hoseiIntervalCaption() const override { return "5sec"; }
    bool hoseiRepeatChecked() const override { return false; }
    void setHoseiRepeatTimer(int, bool) override {}
    void versionReply(std::string_view) override {}
    void correctionReply(std::string_view) override {}
    void framReply(std::string_view) override {}
    void inspectionReply(std::string_view text) override {
        if (m_decoder.decode(text)) ++inspections;
    }
    void ioReply(std::string_view) override {}
    void scanReply(std::string_view) override { ++scans; }

private:
    LinkFlags& m_flags;
    InspectionDecoder m_decoder;
    Dispatcher m_dispatcher{m_flags, *this};
    QTimer m_timer1;
};

// The main window's side of the waveform window: the "WaveForm" mark, the Step text and the kind reach the
// reader's inputs at every change, and pollingEnabled is the reader's.
class ReaderHost : public test::WaveformTestHost {
public:
    ReaderHost(WaveformWindow& w, InspectionState& state, LinkFlags& flags, SharedReaderInputs& inputs)
        : WaveformTestHost(w), m_state(state), m_flags(flags), m_inputs(inputs) {}
    void setWaveFormChecked(bool c) override {
        WaveformTestHost::setWaveFormChecked(c);
        push();
    }
    void inspectionInputsChanged() override {
        WaveformTestHost::inspectionInputsChanged();
        push();
    }
    bool pollingEnabled() const override { return m_flags.pollingEnabled; }
    void setPollingEnabled(bool enabled) override { m_flags.pollingEnabled = enabled; }
    void push() {
        ReaderInputs in;
        in.waveFormChecked = checked;
        in.waveFormKind = waveFormKindOf(m_state.inputs);
        in.waveFormStepText = m_state.inputs.stepText;
        m_inputs.set(in);
    }

private:
    InspectionState& m_state;
    LinkFlags& m_flags;
    SharedReaderInputs& m_inputs;
};

struct ReaderRig {
    fs::path dir = freshDir("waveform_reader_e2e");
    fs::path log = dir / "sent";
    std::unique_ptr<test::SimProcess> sim;
    SerialLink link;
    LinkFlags flags;
    SharedReaderInputs inputs;
    InspectionState state;
    WaveformWindow window;
    ReaderHost host{window, state, flags, inputs};
    Gui gui{flags, state};
    std::unique_ptr<TRead> reader;

    ReaderRig() {
        sim = std::make_unique<test::SimProcess>(
            std::vector<std::string>{"--baud", "115200", "--pace", "--log", log.string()});
        EXPECT_TRUE(sim->ok());
        EXPECT_TRUE(link.open(sim->path(), 115200)) << link.lastError();
        host.model.name = "KVR-38PT";
        host.model.stepCount = 512;
        host.model.frontStep = 256;
        host.visible = true;  // the window is there; its FormShow is called by the test
        window.attach(&host, state);
        flags.connected = true;
        flags.pollingEnabled = true;
        reader = std::make_unique<TRead>(link, flags, inputs, gui);
        reader->start();
    }
    ~ReaderRig() {
        flags.shuttingDown = true;
        reader.reset();
        sim.reset();
        fs::remove_all(dir);
    }
    std::string sent() const { return readFile(log); }
    // Waits for `more` further scans and returns what the sensor received meanwhile.
    std::string sentDuringScans(int more) {
        const std::size_t from = sent().size();
        const int scans = gui.scans;
        EXPECT_TRUE(QTest::qWaitFor([&] { return gui.scans >= scans + more; }, 30000)) << more;
        return sent().substr(from);
    }
    // Waits until the sensor received what, after what it had received so far.
    bool receives(const std::string& what) {
        const std::size_t from = sent().size();
        return QTest::qWaitFor([&] { return sent().find(what, from) != std::string::npos; }, 30000);
    }
};

// The inspection requests the sensor received in text, one an entry.
std::vector<std::string> requests(const std::string& text) {
    std::vector<std::string> out;
    for (const std::string& l : lines(text))
        if (!l.empty() && l[0] == 'H') out.push_back(l);
    return out;
}

TEST(WaveformE2E, TheReaderSendsTheWindowsRequestExactlyWhileWaveFormIsChecked) {
    ReaderRig rig;
    ASSERT_TRUE(rig.sim->ok());
    // Not checked: scans only.
    EXPECT_TRUE(requests(rig.sentDuringScans(3)).empty());

    // Shown: the front step's request of the kind chosen ("Origin Data"), and its replies decoded.
    rig.window.FormShow();
    EXPECT_TRUE(rig.host.checked);
    ASSERT_TRUE(rig.receives("H2564000\n"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.gui.inspections >= 3; }, 30000));
    for (const std::string& r : requests(rig.sentDuringScans(3))) EXPECT_EQ(r, "H2564000");

    // The kinds: "Hosei Data" and "Old Version".
    rig.window.RadioButton15Click();
    ASSERT_TRUE(rig.receives("H2561000\n"));
    for (const std::string& r : requests(rig.sentDuringScans(3))) EXPECT_EQ(r, "H2561000");
    rig.window.RadioButton1Click(true);
    ASSERT_TRUE(rig.receives("H2560000\n"));
    rig.window.RadioButton1Click(false);
    rig.window.RadioButton14Click();
    ASSERT_TRUE(rig.receives("H2564000\n"));

    // Paused by Stop, resumed by Start.
    rig.window.Button3Click();
    rig.sentDuringScans(1);  // a batch already sent may still carry the request
    EXPECT_TRUE(requests(rig.sentDuringScans(4)).empty());
    rig.window.Button2Click();
    ASSERT_TRUE(rig.receives("H2564000\n"));

    // Paused while the step is typed, resumed with the padded step when it is left.
    rig.window.LabeledEdit1Change("12");
    rig.sentDuringScans(1);
    EXPECT_TRUE(requests(rig.sentDuringScans(4)).empty());
    rig.window.LabeledEdit1Exit();
    EXPECT_EQ(rig.window.stepText(), "012");
    ASSERT_TRUE(rig.receives("H0124000\n"));

    // Reflector Stop pauses; Reflector Start does not resume.
    rig.window.Button8Click();
    rig.sentDuringScans(1);
    rig.window.Button7Click();
    EXPECT_TRUE(requests(rig.sentDuringScans(4)).empty());
    // Set resumes, with the step as typed.
    rig.window.Button1Click();
    ASSERT_TRUE(rig.receives("H0124000\n"));

    // A refused step: the message, the default step, and the requests stay paused.
    rig.window.LabeledEdit1Change("12a");
    rig.window.LabeledEdit1Exit();
    EXPECT_EQ(rig.host.dialogs.shown,
              (std::vector<test::Shown>{{"Invalid Data Step!", "Error", Buttons::Ok, Icon::Error}}));
    EXPECT_EQ(rig.window.stepText(), "256");
    rig.sentDuringScans(1);
    EXPECT_TRUE(requests(rig.sentDuringScans(4)).empty());

    // Close pauses.
    rig.window.Button2Click();
    ASSERT_TRUE(rig.receives("H2564000\n"));
    rig.window.FormClose();
    EXPECT_FALSE(rig.host.checked);
    rig.sentDuringScans(1);
    EXPECT_TRUE(requests(rig.sentDuringScans(4)).empty());
}

TEST(WaveformE2E, TheApdFieldsHoldAllPollingWhileFocused) {
    ReaderRig rig;
    ASSERT_TRUE(rig.sim->ok());
    rig.window.FormShow();
    ASSERT_TRUE(rig.receives("H2564000\n"));

    // Entered: the reader sends nothing at all (a batch under way is answered first).
    rig.window.LabeledEdit10Enter();
    EXPECT_FALSE(rig.flags.pollingEnabled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.flags.pollReady.load(); }, 20000));
    QTest::qWait(100);
    const std::size_t held = rig.sent().size();
    const int scans = rig.gui.scans;
    QTest::qWait(1000);
    EXPECT_EQ(rig.sent().size(), held);
    EXPECT_EQ(rig.gui.scans, scans);
    // Left: polling and the window's request again.
    rig.window.setStdApdText("12a");
    rig.window.LabeledEdit10Exit();
    EXPECT_EQ(rig.window.stdApdText(), "140");
    EXPECT_TRUE(rig.flags.pollingEnabled);
    ASSERT_TRUE(rig.receives("H2564000\n"));

    // Closed while "M-Rate" has the focus: polling comes back all the same.
    rig.window.LabeledEdit11Enter();
    EXPECT_FALSE(rig.flags.pollingEnabled);
    QTest::qWait(300);
    rig.window.FormClose();
    EXPECT_TRUE(rig.flags.pollingEnabled);
    const std::string after = rig.sentDuringScans(3);
    EXPECT_NE(after.find("$G\n"), std::string::npos) << after;

    // Calculate turns polling on as well.
    rig.window.LabeledEdit11Enter();
    rig.window.Button10Click();
    EXPECT_TRUE(rig.flags.pollingEnabled);
    EXPECT_TRUE(rig.host.framOpen);
    rig.sentDuringScans(2);
}

// The sheet's cells as avuzevi-cli printed them ("sheet", EditK, text).
std::map<int, std::string> sheetOf(const std::string& out) {
    std::map<int, std::string> cells;
    for (const std::string& l : lines(out)) {
        if (l.rfind("sheet\tEdit", 0) != 0) continue;
        const std::size_t tab = l.find('\t', 10);
        cells[std::stoi(l.substr(10, tab - 10))] = l.substr(tab + 1);
    }
    return cells;
}

std::vector<std::string> linesStarting(const std::string& out, const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& l : lines(out))
        if (l.rfind(prefix, 0) == 0) found.push_back(l.substr(prefix.size()));
    return found;
}

// A workbook cell and the sheet cell that should be there.
struct Placed {
    int row, column, edit;
};

// Where the saved text puts the upper sheet's numbers, and the "DATA:" line's 26 values from column 2 on.
std::vector<Placed> placesOfTheSheet() {
    std::vector<Placed> p;
    const auto g = [](Reflector r, Distance d) { return *reflectorGroup(r, d); };
    const ReflectorGroup r14 = g(Reflector::Retro, Distance::M1_4), r32 = g(Reflector::Retro, Distance::M3_2),
                         o32 = g(Reflector::Oht, Distance::M3_2), r60 = g(Reflector::Retro, Distance::M6_0),
                         o50 = g(Reflector::Oht, Distance::M5_0);
    const auto dist = [&p](int row, int column, const ReflectorGroup& x) {
        p.push_back({row, column, x.maxF0});
        p.push_back({row, column + 1, x.maxF1});
        p.push_back({row, column + 2, x.dPlus});
        p.push_back({row + 1, column, x.minF0});
        p.push_back({row + 1, column + 1, x.minF1});
        p.push_back({row + 1, column + 2, x.dMinus});
    };
    const auto agc = [&p](int row, int column, const ReflectorGroup& x) {
        p.push_back({row, column, x.agcF0});
        p.push_back({row, column + 1, x.agcF1});
        p.push_back({row, column + 3, x.agcMean});
    };
    dist(4, 4, r14);
    agc(7, 4, r32);
    agc(7, 9, o32);
    dist(8, 4, r32);
    dist(8, 9, o32);
    dist(11, 4, r60);
    agc(14, 9, o50);
    dist(15, 9, o50);
    std::vector<int> data = {r14.maxF0, r14.minF0, r14.maxF1, r14.minF1};
    for (const ReflectorGroup& x : {r32, r60, o32, o50}) {
        if (x.agcF0 != 0) data.insert(data.end(), {x.agcF0, x.agcF1});
        data.insert(data.end(), {x.maxF0, x.minF0, x.maxF1, x.minF1});
    }
    EXPECT_EQ(data.size(), 26u);
    for (std::size_t i = 0; i < data.size(); ++i) p.push_back({22, 2 + static_cast<int>(i), data[i]});
    return p;
}

// The built-in sequence's middle sample, constant: the groups' statistics are known. The simulated sensor is
// a KVR-38PT; the sheet is turned into FRAM values for the KVR-W61 chosen with --model.
const char* kSample =
    "3000 3010 2990 7000 6900 430 428 190 3012 2992 7100 7000 440 436 43500 100 112 128 64 30 200\n";

struct CliRun {
    fs::path dir = freshDir("waveform_cli_e2e");
    fs::path out = dir / "reflectors.xlsx";
    test::RunResult r;
    std::map<int, std::string> sheet;

    CliRun() {
        std::ofstream(dir / "samples.txt") << kSample;
        test::SimProcess sim({"--baud", "115200", "--inspect-samples", (dir / "samples.txt").string()});
        EXPECT_TRUE(sim.ok());
        const std::vector<std::string> args{
            kCli,      "--port",     sim.path(),   "--baud",   "115200",    "--model",
            "KVR-W61", "inspect",    "--samples",  "3",        "--group",   "RETRO/1.4m",
            "--group", "RETRO/3.2m", "--group",    "OHT/3.2m", "--group",   "RETRO/6.0m",
            "--group", "OHT/5.0m",   "--set-fram", "--save",   out.string()};
        r = test::runProgram(args, 120000);
        sheet = sheetOf(r.out);
    }
    ~CliRun() { fs::remove_all(dir); }
    int edit(int k) const { return std::stoi(sheet.at(k)); }
};

TEST(WaveformE2E, CliMeasuresGroupsSetsFramAndSavesTheSheetToAWorkbook) {
    CliRun run;
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    EXPECT_EQ(run.r.err, "");
    EXPECT_EQ(
        linesStarting(run.r.out, "group\t"),
        (std::vector<std::string>{"RETRO\t1.4m", "RETRO\t3.2m", "OHT\t3.2m", "RETRO\t6.0m", "OHT\t5.0m"}));
    ASSERT_EQ(run.sheet.size(), 72u) << run.r.out;
    EXPECT_EQ(run.sheet.at(35), "3010");  // RETRO 1.4m Max f0
    EXPECT_EQ(run.sheet.at(10), "429");   // RETRO 3.2m AGC mean
    EXPECT_EQ(run.sheet.at(20), "192");   // RETRO 6.0m Max f0, folded
    EXPECT_EQ(linesStarting(run.r.out, "set-fram\tLabeledEdit7\t"),
              std::vector<std::string>{"[3, 6]\t-500 (fe0c)"});
    EXPECT_EQ(linesStarting(run.r.out, "fram\t"),
              (std::vector<std::string>{"49\t01ad", "50\tffe2", "51\t0046", "52\t01a6", "53\t01d8",
                                        "54\tfe0c", "55\tffb0"}));

    XlsxSpreadsheet book;
    ASSERT_TRUE(book.create());
    ASSERT_TRUE(book.openWorkbook(run.out.string())) << book.openWorkbook(run.out.string()).reason();
    for (const Placed& p : placesOfTheSheet()) {
        const SheetCell c = book.cell(p.row, p.column);
        ASSERT_TRUE(c) << p.row << "," << p.column;
        EXPECT_EQ(c.value, run.edit(p.edit))
            << "row " << p.row << " column " << p.column << " Edit" << p.edit;
    }
    book.quit();

    // The name is taken now: refused, the workbook as it was.
    const std::string before = readFile(run.out);
    test::SimProcess sim({"--baud", "115200"});
    ASSERT_TRUE(sim.ok());
    const auto again = test::runProgram({kCli, "--port", sim.path(), "--baud", "115200", "--model", "KVR-W61",
                                         "inspect", "--samples", "1", "--save", run.out.string()},
                                        60000);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, "File Name Already Exist \n\n Could not save the workbook\n");
    EXPECT_EQ(readFile(run.out), before);
}

TEST(WaveformE2E, ASpreadsheetEngineReadsTheSavedWorkbookAlike) {
    const SheetEngine engine = findSheetEngine(std::getenv(kEngineVariable), std::getenv("PATH"));
    if (engine.kind == EngineKind::None)
        GTEST_SKIP() << "No spreadsheet engine: neither soffice nor ssconvert is on PATH (or "
                     << kEngineVariable
                     << " says none); scripts/install-deps installs gnumeric for this test";
    CliRun run;
    ASSERT_EQ(run.r.exitCode, 0) << run.r.err;
    // The engine opens the workbook and writes it anew; what it wrote holds the same numbers in the same
    // cells.
    const fs::path work = run.dir / "engine";
    fs::create_directories(work);
    const SheetStatus s = runSheetEngine(engine, work.string(), run.out.string(),
                                         (work / "again.xlsx").string(), 120000, nullptr);
    ASSERT_TRUE(s.ok()) << s.reason();
    XlsxSpreadsheet book;
    ASSERT_TRUE(book.create());
    ASSERT_TRUE(book.openWorkbook((work / "again.xlsx").string()));
    for (const Placed& p : placesOfTheSheet()) {
        const SheetCell c = book.cell(p.row, p.column);
        ASSERT_TRUE(c) << p.row << "," << p.column;
        EXPECT_EQ(c.value, run.edit(p.edit)) << "row " << p.row << " column " << p.column;
    }
    book.quit();
}

}  // namespace
}  // namespace avz
