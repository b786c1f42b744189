// The "LDM Angle-Hosei " items of the main window against the simulated sensor on virtual time: the records
// in the data record window's table, Timer7, the progress bar, the save, and the items that do nothing.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QProgressBar>
#include <QTableView>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/app_windows.h"
#include "app/sim_bench.h"
#include "record/data_record_window.h"
#include "sim/sim_angle.h"
#include "support/fake_spreadsheet.h"

namespace avz {
namespace {

namespace fs = std::filesystem;
using test::Shown;

// The box a read-out shows when a record gets no answer in time: title "FRAM READ", a single Ok
// button.
const Shown kTimeout{"TIMEOUT ERROR", "FRAM READ", Buttons::Ok, Icon::Error};
const Shown kNotConnected{"SENSOR IS NOT CONNECTED", "CONNECTION ERROR", Buttons::Ok, Icon::Error};

// A bench on an "LDM-PT" simulated sensor, with the main window's services built over the bench's
// port, pump, dialogs and settings and the windows shown and detected, connected only through
// connect(). The SimBench base is built before these members, and clock is declared before
// services, so both exist before services takes them.
struct Rig : test::SimBench {
    SystemClock clock;
    AppServices services;
    AppWindows windows;
    fs::path dir;
    std::vector<std::string> calls;  // every call of every spreadsheet the export made
    int sheetsMade = 0;

    Rig()
        : SimBench(sim::SimOptions{"LDM-PT"}), services{port,     pump,           dialogs, clock,
                                                        settings, StartOptions{}, {}} {
        port.attach("/dev/sim0", &sensor);
        windows = createAppWindows(services);
        windows.form1->showAndDetect();
        // The start-up search records boxes of its own; clearing them leaves each test only the
        // boxes its own commands show.
        dialogs.shown.clear();
        // A folder named after the running test, emptied by remove_all and made again, so no test
        // sees another's files or those of an earlier run.
        dir = fs::current_path() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Every spreadsheet the export asks for is counted and is a Recorder over calls, so a test
        // can tell an export that made no sheet (sheetsMade 0) from one that did.
        windows.form1->setAngleSpreadsheet([this]() -> std::unique_ptr<Spreadsheet> {
            ++sheetsMade;
            return std::make_unique<Recorder>(calls);
        });
    }
    TForm1& main() { return *windows.form1; }
    TForm3& record() { return *windows.form3; }
    QAction* action(const char* name) const { return windows.form1->findChild<QAction*>(name); }
    // Opens the simulated port at 19200, tells the main window it is connected, then clears what
    // was written so far, so written() holds only the bytes of the command under test. A failed
    // ASSERT_TRUE returns from connect() only, not from the calling test.
    void connect() {
        ASSERT_TRUE(port.open("/dev/sim0", 19200));
        windows.form1->connectedOn(1);
        port.clearWritten();
    }

    // A fake spreadsheet that hands its recorded calls to the rig when it is destroyed.
    class Recorder : public test::FakeSpreadsheet {
    public:
        explicit Recorder(std::vector<std::string>& into) : m_into(into) {}
        // The calls reach the rig only at destruction, so rig.calls shows a sheet's whole sequence
        // only after the export has let go of it.
        ~Recorder() override { m_into.insert(m_into.end(), calls.begin(), calls.end()); }

    private:
        std::vector<std::string>& m_into;
    };
};

// Model "LDM-PT" with its shipped template. Record 100 of the second series is left unanswered, so
// the read-out ends with one timeout box and the second series stops at 99 records, and the save
// then pastes into a copy of the template.
TEST(AngleExportWindow, LDM38PTFillsTheDataRecordWindowAndSavesIntoTheShippedTemplate) {
    Rig rig;
    rig.connect();
    fs::create_directories(rig.dir / "templates");
    // Only the file's existence matters: the export opens it by path, which the expected
    // "openWorkbook" call below shows.
    std::ofstream(rig.dir / "templates" / "M0000_ANGLE.xlsx") << "template";
    ::setenv("AVZ_TEMPLATES_DIR", (rig.dir / "templates").c_str(), 1);
    rig.sensor.angleOptions().silent = sim::SimAngleRecordRef{2, 100};
    // A name without extension: the save appends ".xlsx", as the "saveAs" call below expects.
    rig.dialogs.nextSave((rig.dir / "angles").string());
    rig.action("LDM38PT1")->trigger();
    ::unsetenv("AVZ_TEMPLATES_DIR");

    EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kTimeout});
    // The last record timed out on the main window's Timer7, whose flag stays up until its next start.
    EXPECT_TRUE(rig.main().timer7().passed());
    EXPECT_FALSE(rig.main().timer7().enabled());
    // The record window shows both series: its table grew from the model's steps + 5 to 1600 rows.
    EXPECT_TRUE(rig.record().isVisible());
    // One column per record and one row per word. Row 0 holds the record number, the first series'
    // words 0..769 are rows 1..770, and the second series starts at row 781, so its word 769 is
    // row 1550.
    EXPECT_EQ(rig.main().recordTable().rows(), 1600);
    EXPECT_EQ(rig.record().grid()->model()->rowCount(), 1600);
    for (const int r : {1, 50, 100}) {
        EXPECT_EQ(rig.record().cellText(r, 0), std::to_string(r));
        EXPECT_EQ(rig.record().cellText(r, 1), std::to_string(sim::simAngleWord(1, r, 0)));
        EXPECT_EQ(rig.record().cellText(r, 770), std::to_string(sim::simAngleWord(1, r, 769)));
        // Row 771 lies in the gap between the first series' last row (770) and the second series'
        // first (781).
        EXPECT_EQ(rig.record().cellText(r, 771), "");
    }
    // cellText takes the column first: column 99 is record 99, and row 1550 is word 769 of the
    // second series (781 + 769).
    EXPECT_EQ(rig.record().cellText(99, 1550), std::to_string(sim::simAngleWord(2, 99, 769)));
    // The same cell read through the model, whose index takes the row first: row 1550, column 99.
    EXPECT_EQ(rig.record().grid()->model()->index(1550, 99).data().toString().toStdString(),
              std::to_string(sim::simAngleWord(2, 99, 769)));
    // Record 100 of the second series timed out, so its column stays empty from the series' first
    // row on.
    EXPECT_EQ(rig.record().cellText(100, 781), "");
    EXPECT_EQ(rig.main().progressBar()->maximum(), 1600);
    // After the read-out the bar is back at 0 but keeps the maximum of 1600 rows.
    EXPECT_EQ(rig.main().progressBar()->value(), 0);

    const AngleExportResult& result = rig.main().lastAngleExport();
    EXPECT_EQ(result.end, AngleExportEnd::Saved);
    EXPECT_EQ(result.firstRead(), 100);
    EXPECT_EQ(result.secondRead(), 99);
    const std::string templ = (rig.dir / "templates" / "M0000_ANGLE.xlsx").string();
    // The full sequence is here only because the Recorder has been destroyed by the time the
    // command returns. The save passes "refuse", so an existing file of that name would not be
    // overwritten.
    EXPECT_EQ(rig.calls, (std::vector<std::string>{
                             "create", "setVisible(false)", "openWorkbook(" + templ + ")", "paste",
                             "saveAs(" + (rig.dir / "angles.xlsx").string() + ", refuse)", "quit"}));
    // Each command is four bytes with its newline; the read-out opens with these two commands and
    // closes with the last two checked below.
    EXPECT_EQ(rig.port.written().substr(0, 8), "$A1\n$A2\n");
    EXPECT_EQ(rig.port.written().substr(rig.port.written().size() - 8), "$A3\n$A0\n");
}

// With 727 words per record and no save name scripted, the save dialog gives nothing. The table
// stays filled, no spreadsheet is ever made, and no box is shown.
TEST(AngleExportWindow, ACancelledSaveKeepsTheTableAndTouchesNoSpreadsheet) {
    Rig rig;
    rig.connect();
    rig.sensor.angleOptions().words = 727;
    rig.action("LDM17HC1")->trigger();
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_EQ(rig.main().lastAngleExport().end, AngleExportEnd::NotSaved);
    EXPECT_EQ(rig.main().lastAngleExport().firstRead(), 100);
    EXPECT_EQ(rig.sheetsMade, 0);
    // The second series still starts at row 781 however many words there are: word 726 is row
    // 1507, while the first series ends at row 727, leaving row 728 empty.
    EXPECT_EQ(rig.record().cellText(42, 781 + 726), std::to_string(sim::simAngleWord(2, 42, 726)));
    EXPECT_EQ(rig.record().cellText(42, 728), "");
}

// The pump hook runs inside the read-out's waits. Once 204 bytes are written (the opening
// four-byte command plus 50 four-byte record requests), it tries a second read-out and an area
// read. Neither may add anything to what is sent.
TEST(AngleExportWindow, ClicksDuringTheReadOutStartNoOtherExchange) {
    Rig rig;
    rig.connect();
    int clicks = 0;
    int maximumWhileReading = 0;
    rig.pump.onEvents([&] {
        // Record 50 is on its way: the user tries the read-out again and an area read.
        if (clicks == 0 && rig.port.written().size() == 4 + 50 * 4) {
            ++clicks;
            maximumWhileReading = rig.main().progressBar()->maximum();
            rig.action("LDM38PT1")->trigger();
            rig.action("AreaRead1")->trigger();
        }
    });
    rig.action("LDM38PT1")->trigger();
    EXPECT_EQ(clicks, 1);
    // While the records are being read, the bar runs over 200, not over the table's rows.
    EXPECT_EQ(maximumWhileReading, 200);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    const std::string sent = rig.port.written();
    EXPECT_EQ(sent.find("$FR"), std::string::npos);
    // 202 lines in all is the single read-out's own traffic; with no "$FR" among them, the area
    // read sent nothing either.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\n'), 202);
    EXPECT_EQ(rig.main().lastAngleExport().firstRead(), 100);
    EXPECT_EQ(rig.main().lastAngleExport().secondRead(), 100);
}

// "LDM17PT1", the "LDMAngleHosei1" submenu and its click handler start no exchange, show nothing
// and leave the record window hidden. A read-out after disconnecting only shows the not-connected
// box.
TEST(AngleExportWindow, TheOtherItemsDoNothingAndADisconnectedPortSendsNothing) {
    Rig rig;
    rig.connect();
    rig.action("LDM17PT1")->trigger();
    // The submenu is looked up by name and may not be found; the if keeps the test from triggering
    // through a null pointer.
    if (QMenu* menu = rig.main().findChild<QMenu*>("LDMAngleHosei1")) menu->menuAction()->trigger();
    rig.main().LDMAngleHosei1Click();
    EXPECT_TRUE(rig.port.written().empty());
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_FALSE(rig.record().isVisible());

    rig.main().checkDisconnect();
    rig.action("LDM38PT1")->trigger();
    EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kNotConnected});
    EXPECT_TRUE(rig.port.written().empty());
    EXPECT_FALSE(rig.record().isVisible());
}

}  // namespace
}  // namespace avz
