// The correction data record window offscreen, and the main window's inspection glue: the reader's request
// follows the "WaveForm" item and the waveform inputs, replies from the simulated sensor are decoded through
// the reader loop and the dispatcher, and the armed record window fills its grid, toggles, completes and
// saves.
#include "tools/correction_record_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include "app/app_windows.h"
#include "app/sim_bench.h"
#include "record/record_fakes.h"

namespace avz {
namespace {

using test::Shown;

// Forwards every reader call to the main window unchanged and counts handed-over replies
// containing "H256", the echo of the default "256" waveform step, as inspections.
class LoopHost : public ReaderHost {
public:
    explicit LoopHost(TForm1& form) : m_form(form) {}
    ReaderInputs inputs() override { return m_form.readerInputs().get(); }
    void setLamp(Lamp l) override { m_form.setLamp(l); }
    void showConnectionPicture(ConnectionPicture p) override { m_form.showConnectionPicture(p); }
    void startTimer1(int ms) override { m_form.startTimer1(ms); }
    void stopTimer1() override { m_form.stopTimer1(); }
    void startTimer4() override { m_form.startTimer4(); }
    void stopTimer4() override { m_form.stopTimer4(); }
    void resetAfterWatchdog() override { m_form.resetAfterWatchdog(); }
    void clearVersionTree() override { m_form.clearVersionTree(); }
    void showBufferExceed(int queued) override { m_form.showBufferExceed(queued); }
    void handOver(const ReplyEnvelope& r) override {
        if (r.text.find("H256") != std::string_view::npos) ++inspections;
        m_form.handOver(r);
    }
    int inspections = 0;

private:
    TForm1& m_form;
};

// The base constructor runs first, and clock is declared before services, so both exist when
// services is built from them.
struct Rig : test::SimBench {
    test::PumpClock clock{pump};
    AppServices services;
    AppWindows windows;
    std::unique_ptr<LoopHost> host;
    std::unique_ptr<ReaderLoop> loop;
    test::TempDir dir;

    static sim::SimOptions fastSensor() {
        sim::SimOptions o;
        o.baud = 115200;
        return o;
    }
    Rig()
        : SimBench(fastSensor()), services{port,     pump,           dialogs,      clock,
                                           settings, StartOptions{}, {"/dev/sim0"}} {
        // With no reader thread, the reader runs only when a test calls loop->step().
        services.readerThread = false;
        port.attach("/dev/sim0", &sensor);
        windows = createAppWindows(services);
        windows.form1->showAndDetect();
        // Dialogs raised while detecting the sensor are cleared so tests see only their own.
        dialogs.shown.clear();
        host = std::make_unique<LoopHost>(form1());
        // The loop holds the host by reference, so the host must be made first.
        loop = std::make_unique<ReaderLoop>(port, pump, form1().linkState().flags, *host);
    }
    TForm1& form1() { return *windows.form1; }
    TForm11& form11() { return *windows.form11; }
    CorrectionRecord& record() { return *form11().record(); }
    QAction* action(const char* name) const { return windows.form1->findChild<QAction*>(name); }
    // Steps the reader loop until n more inspection replies were handed over (bounded).
    void runInspections(int n) {
        const int target = host->inspections + n;
        for (int i = 0; i < 200000 && host->inspections < target; ++i) {
            loop->step();
            form11().pollTimers();
        }
        ASSERT_GE(host->inspections, target);
    }
    // Takes column first but the model index wants row first, hence the swapped arguments.
    QString gridText(int column, int row) const {
        const QAbstractItemModel* m = windows.form11->grid()->model();
        return m->data(m->index(row, column)).toString();
    }
};

// Reads the centre pixel of a 16x16 rendering to tell the glyphs apart by colour.
QRgb centre(const QIcon& icon) {
    return icon.pixmap(16, 16).toImage().pixel(8, 8);
}

TEST(CorrectionRecordWindow, ControlsAsCreated) {
    Rig rig;
    TForm11& w = rig.form11();
    EXPECT_EQ(w.windowTitle(), "Hosie Data Record");
    EXPECT_FALSE(w.isVisible());
    struct Item {
        const char* name;
        const char* caption;
        bool checked;
    } items[] = {{"SaveAs1", "Save as..", false},
                 {"RealTime1", "Real Time", false},
                 {"N1sec1", "1 sec", true},
                 {"N5sec1", "5 sec", false},
                 {"N10sec1", "10 sec", false},
                 {"N60sec1", "60 sec", false},
                 {"N10min1", "10min", false},
                 {"N30min1", "30min", true},
                 {"N60min1", "60min", false},
                 {"N120min1", "120min", false},
                 {"N180min1", "180min", false},
                 {"Reset1", "Reset", false},
                 {"StopDataRecord1", "Stop Data Record", false}};
    for (const auto& i : items) {
        QAction* a = w.item(i.name);
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text().toStdString(), i.caption);
        EXPECT_EQ(a->isChecked(), i.checked) << i.name;
    }
    for (const char* menu : {"File1", "SelectTime1", "TimeInterval1", "TotalTime1", "Data1"})
        EXPECT_NE(w.findChild<QMenu*>(menu), nullptr) << menu;
    EXPECT_EQ(w.progressBar()->maximum(), 1800);
    EXPECT_EQ(w.grid()->model()->columnCount(), 25);
    EXPECT_EQ(w.grid()->model()->rowCount(), 10801);
    EXPECT_EQ(w.grid()->columnWidth(3), 40);
    EXPECT_EQ(w.grid()->rowHeight(3), 15);
    EXPECT_EQ(rig.gridText(1, 0), "Final");
    EXPECT_EQ(rig.gridText(16, 0), "Time");
    EXPECT_FALSE(w.image(1)->isVisible());
    // The toggle starts with Image1, the stop square; Image2 is the red dot.
    EXPECT_EQ(centre(w.speedButton()->icon()), QColor(32, 32, 32).rgba());
    EXPECT_EQ(w.image(2)->pixmap().toImage().pixel(8, 8), QColor(255, 0, 0).rgba());
}

TEST(CorrectionRecordWindow, TheReaderRequestFollowsWaveFormAndTheWaveformInputs) {
    Rig rig;
    TForm1& f = rig.form1();
    EXPECT_FALSE(f.readerInputs().get().waveFormChecked);
    rig.action("WaveForm1")->setChecked(true);
    ReaderInputs in = f.readerInputs().get();
    EXPECT_TRUE(in.waveFormChecked);
    // With waveform checked the kind is 1 by default, becomes 2 with Hosei data and 0 once the
    // old-version input is also set.
    EXPECT_EQ(in.waveFormKind, 1);
    EXPECT_EQ(in.waveFormStepText, "256");
    InspectionInputs inputs;
    inputs.stepText = "007";
    inputs.hoseiData = true;
    f.setInspectionInputs(inputs);
    in = f.readerInputs().get();
    EXPECT_EQ(in.waveFormKind, 2);
    EXPECT_EQ(in.waveFormStepText, "007");
    inputs.oldVersion = true;
    f.setInspectionInputs(inputs);
    EXPECT_EQ(f.readerInputs().get().waveFormKind, 0);
    // Steps the reader, bounded, until the request carrying the new "007" step has been written to
    // the port.
    for (int i = 0; i < 20000 && rig.port.written().find("H0070000\n") == std::string::npos; ++i)
        rig.loop->step();
    EXPECT_NE(rig.port.written().find("H0070000\n"), std::string::npos);
}

TEST(CorrectionRecordWindow, RepliesAreDecodedAndTheArmedWindowRecordsThem) {
    Rig rig;
    TForm1& f = rig.form1();
    int decoded = 0;
    QObject::connect(&f, &TForm1::inspectionDecoded, [&decoded] { ++decoded; });
    rig.action("WaveForm1")->setChecked(true);
    rig.runInspections(3);
    EXPECT_EQ(decoded, 3);
    EXPECT_EQ(f.inspection().stats.count, 3);
    EXPECT_EQ(f.inspection().grid.cell(5, 2), "3");
    EXPECT_EQ(f.inspection().result, "1.4");

    // The waveform window's "Record": shown with the long headings ("Hosei" unchecked), armed, "Record"
    // checked.
    f.armInspectionRecord();
    TForm11& w = rig.form11();
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(rig.gridText(24, 0), "Time");
    EXPECT_EQ(rig.gridText(22, 0), "Apd-mV");
    EXPECT_TRUE(rig.record().state().record1Checked);
    EXPECT_EQ(w.progressBar()->maximum(), 1800);
    // Samples are written once a second, by the first reply after each request.
    const std::int64_t armedAt = rig.pump.nowMs();
    while (rig.pump.nowMs() - armedAt < 2500) rig.runInspections(1);
    EXPECT_EQ(rig.gridText(0, 1), "1");
    EXPECT_EQ(rig.gridText(0, 2), "2");
    EXPECT_EQ(rig.gridText(0, 3), "");
    EXPECT_EQ(rig.gridText(22, 1), "140.185546875");
    EXPECT_EQ(w.progressBar()->value(), 2);

    // The toggle, clicked: "Record" unchecked, the red dot, the menu says "Start Data Record"; rows wait.
    QTest::mouseClick(w.speedButton(), Qt::LeftButton);
    EXPECT_FALSE(rig.record().state().record1Checked);
    EXPECT_EQ(w.item("StopDataRecord1")->text(), "Start Data Record");
    EXPECT_EQ(centre(w.speedButton()->icon()), QColor(255, 0, 0).rgba());
    const std::int64_t pausedAt = rig.pump.nowMs();
    while (rig.pump.nowMs() - pausedAt < 1500) rig.runInspections(1);
    EXPECT_EQ(rig.gridText(0, 3), "");
    w.item("StopDataRecord1")->trigger();
    EXPECT_TRUE(rig.record().state().record1Checked);
    EXPECT_EQ(centre(w.speedButton()->icon()), QColor(32, 32, 32).rgba());
    // After resuming, the next inspection writes row 3 with counter 3.
    rig.runInspections(1);
    EXPECT_EQ(rig.gridText(0, 3), "3");

    // "Real Time" from the menu: the progress bar follows at once.
    w.item("RealTime1")->trigger();
    // Real Time makes 1800000 / 100 = 18000 at once, without a new show.
    EXPECT_EQ(w.progressBar()->maximum(), 18000);
    EXPECT_TRUE(w.item("RealTime1")->isChecked());
    EXPECT_FALSE(w.item("N1sec1")->isChecked());

    // "Save as..": the rows to the first empty one.
    const std::string path = rig.dir.file("record.xls");
    rig.dialogs.nextSave(path);
    w.item("SaveAs1")->trigger();
    const std::string saved = test::readFile(path);
    // Five lines: the heading, three rows and the empty row that ends the save.
    EXPECT_EQ(std::count(saved.begin(), saved.end(), '\n'), 5);
    // The last 27 bytes are the empty row: 25 tabs plus "\r\n".
    EXPECT_EQ(saved.substr(saved.size() - 27), std::string(25, '\t') + "\r\n");
    if (const char* shots = std::getenv("AVZ_SNAPSHOT_DIR"))
        w.grab().save(QString(shots) + "/form11_rows.png");

    // Closing stops the timers and returns the counter.
    w.close();
    EXPECT_FALSE(rig.record().state().record1Checked);
    EXPECT_EQ(rig.record().state().recordCounter, 1);
    EXPECT_FALSE(rig.record().timer1().enabled());
}

TEST(CorrectionRecordWindow, TheTotalTimeCompletesTheRecord) {
    Rig rig;
    rig.form1().armInspectionRecord();
    TForm11& w = rig.form11();
    w.item("N10min1")->trigger();
    // The arming set the total timer to 30 min; choosing "10min" restarts it with the new interval.
    rig.pump.advance(600000);
    w.pollTimers();
    const std::vector<Shown> complete{{"DATA RECORD COMPLETE", "DATA", Buttons::Ok, Icon::Information}};
    EXPECT_EQ(rig.dialogs.shown, complete);
    EXPECT_TRUE(rig.record().state().stopped);
    EXPECT_EQ(w.progressBar()->value(), 0);
    // A second poll shows no second message, since completion stopped the timers.
    w.pollTimers();
    EXPECT_EQ(rig.dialogs.shown.size(), 1u);
}

TEST(CorrectionRecordWindow, ShownWhileHoseiIsCheckedTheShortHeadingsReplaceTheFirstSixteen) {
    Rig rig;
    rig.form1().armInspectionRecord();
    rig.form11().hide();
    // Hiding, checking Hosei and showing again rewrites columns 1-16 with the short set, so Time
    // sits in 16 while columns 17-24 keep the long headings, BMax through Time.
    rig.action("Hosei1")->setChecked(true);
    rig.form11().show();
    EXPECT_EQ(rig.gridText(16, 0), "Time");
    EXPECT_EQ(rig.gridText(17, 0), "BMax");
    EXPECT_EQ(rig.gridText(24, 0), "Time");
    const QImage shot = rig.form11().grab().toImage();
    EXPECT_FALSE(shot.isNull());
    if (const char* dir = std::getenv("AVZ_SNAPSHOT_DIR")) shot.save(QString(dir) + "/form11.png");
}

}  // namespace
}  // namespace avz
