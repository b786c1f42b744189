// The correction workbench TForm8 offscreen on the whole program: its controls and captions, the main
// window's "Hosei" item and the reader's capture request, replies from the simulated sensor decoded into the
// table through the reader loop and the dispatcher, real clicks and typing, and "Save as.." into a workbook.
#include "tools/correction_window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTableView>
#include <QTest>
#include <algorithm>

#include "app/app_windows.h"
#include "app/sim_bench.h"
#include "record/record_fakes.h"
#include "sheet/xlsx_spreadsheet.h"
#include "sim/sim_capture.h"

namespace avz {
namespace {

using test::Shown;

// A ReaderHost that forwards every call to TForm1 and counts replies as they pass. A reply
// starting with 'H' counts as a capture, and one containing "$G" counts as a scan. Tests use these
// counts to step the loop until enough replies arrived.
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
    // Counting happens before the hand-over, so the counts include replies the form then drops. A
    // reply that matches both tests is counted in both.
    void handOver(const ReplyEnvelope& r) override {
        if (!r.text.empty() && r.text.front() == 'H') ++captures;
        if (r.text.find("$G") != std::string_view::npos) ++scans;
        m_form.handOver(r);
    }
    int captures = 0;
    int scans = 0;

private:
    TForm1& m_form;
};

// The whole program on a SimBench with the simulated sensor on "/dev/sim0". Time comes from the
// pump, and the tests step the reader loop by hand instead of running it on a thread.
struct Rig : test::SimBench {
    // A clock driven by the pump, so time advances only as the pump runs.
    test::PumpClock clock{pump};
    AppServices services;
    AppWindows windows;
    std::unique_ptr<LoopHost> host;
    std::unique_ptr<ReaderLoop> loop;
    test::TempDir dir;

    // The simulated capture sits at target 600 mm plus offset 30 mm. That is why the tests expect
    // 630 in the capture column and 600 in the mm heading of row 5.
    static sim::SimOptions fastSensor() {
        sim::SimOptions o;
        o.baud = 115200;
        o.inspect.capture.targetMm = 600;
        o.inspect.capture.offsetMm = 30;
        return o;
    }
    Rig()
        : SimBench(fastSensor()), services{port,     pump,           dialogs,      clock,
                                           settings, StartOptions{}, {"/dev/sim0"}} {
        // No reader thread: `loop` below is stepped directly by the tests.
        services.readerThread = false;
        // The sensor is attached before the windows are created, so `showAndDetect` finds it on
        // the port.
        port.attach("/dev/sim0", &sensor);
        windows = createAppWindows(services);
        windows.form1->showAndDetect();
        // Drops the boxes shown at start-up, so each test sees only its own.
        dialogs.shown.clear();
        host = std::make_unique<LoopHost>(form1());
        // The loop reads the port through the pump and uses TForm1's link flags. It passes every
        // reply to `host`, where the counting happens.
        loop = std::make_unique<ReaderLoop>(port, pump, form1().linkState().flags, *host);
    }
    TForm1& form1() { return *windows.form1; }
    TForm8& form8() { return *windows.form8; }
    CorrectionWorkbench& bench() { return *form8().workbench(); }
    QAction* action(const char* name) const { return windows.form1->findChild<QAction*>(name); }
    // Steps the reader loop until n more capture replies were handed over (bounded).
    void runCaptures(int n) {
        // The target is relative to the current count, so earlier captures are not counted again.
        const int target = host->captures + n;
        // Capped at 200000 steps, so a sensor that stops replying fails the assertion instead of
        // hanging. `pollTimer` after each step drives the workbench's timer on the pump's time.
        for (int i = 0; i < 200000 && host->captures < target; ++i) {
            loop->step();
            form8().pollTimer();
        }
        // An ASSERT inside this void helper only leaves the helper, and the calling test goes on.
        ASSERT_GE(host->captures, target);
    }
    // Takes the column first and the row second, the reverse of `index(row, column)`.
    QString gridText(int column, int row) const {
        const QAbstractItemModel* m = windows.form8->grid()->model();
        return m->data(m->index(row, column)).toString();
    }
    QVariant gridRole(int column, int row, int role) const {
        const QAbstractItemModel* m = windows.form8->grid()->model();
        return m->data(m->index(row, column), role);
    }
    void openWorkbench() {
        windows.form8->resize(1200, 900);
        // Triggering the main window's "Hosei1" opens the workbench. `processEvents` lets the show
        // and layout finish before anything is clicked.
        action("Hosei1")->trigger();
        QApplication::processEvents();
    }
};

// A click at a control's place in its window, found there as the platform's click would be.
void clickAt(QWidget* widget) {
    ASSERT_NE(widget, nullptr);
    ASSERT_TRUE(widget->isVisible()) << widget->objectName().toStdString();
    // Scrolled into view first, as the user would.
    for (QWidget* p = widget->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(p)) {
            // Only the nearest enclosing scroll area is scrolled, with no margin.
            area->ensureWidgetVisible(widget, 0, 0);
            break;
        }
    QWidget* top = widget->window();
    // The point is 6 px from the left edge at half height, where a check box's or radio button's
    // indicator sits. It is mapped into the top-level window's coordinates.
    const QPoint at = widget->mapTo(top, QPoint(6, widget->height() / 2));
    // The click goes to the window handle, not the widget, so Qt's own hit test decides which
    // widget receives it. A control covered by another would not get the click.
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, at);
}

void click(QAbstractButton* b) {
    clickAt(b);
}

TEST(CorrectionWindow, ControlsAsCreated) {
    Rig rig;
    TForm8& w = rig.form8();
    EXPECT_EQ(w.windowTitle(), "HOSEI");
    EXPECT_FALSE(w.isVisible());
    const char* hosei[] = {"距離補正", "AGC補正", "White Sheet", "Black Sheet", "Retro Reflector", "Others"};
    for (int i = 1; i <= 6; ++i) {
        EXPECT_EQ(w.itemButton(i)->objectName(), QString("Items%1").arg(i));
        EXPECT_EQ(w.itemButton(i)->text(), QString::fromUtf8(hosei[i - 1]));
        EXPECT_FALSE(w.itemButton(i)->isChecked());
    }
    // The "Seido " caption really does end in a space.
    const std::pair<CorrectionDataType, const char*> types[] = {{CorrectionDataType::Hosei, "Hosei"},
                                                                {CorrectionDataType::Seido, "Seido "},
                                                                {CorrectionDataType::IoSync, "IO-SYNC"},
                                                                {CorrectionDataType::Rs232, "RS232"}};
    for (const auto& [type, caption] : types) {
        EXPECT_EQ(w.dataTypeButton(type)->text(), caption);
        EXPECT_FALSE(w.dataTypeButton(type)->isChecked());
    }
    EXPECT_EQ(w.waveButton(CaptureWave::F0)->text(), "f0");
    EXPECT_EQ(w.waveButton(CaptureWave::F1)->text(), "f1");
    EXPECT_EQ(w.waveButton(CaptureWave::Both)->text(), "Both");
    EXPECT_TRUE(w.waveButton(CaptureWave::Both)->isChecked());
    EXPECT_EQ(w.stepField()->objectName(), "LabeledEdit2");
    EXPECT_EQ(w.autoCaptureBox()->text(), "Hosei-Seido-Comm/IO");
    EXPECT_EQ(w.startButton()->text(), "Start");
    EXPECT_EQ(w.resetButton()->text(), "Reset");
    EXPECT_EQ(w.createButton()->text(), "Create");
    EXPECT_EQ(w.toggleBox()->text(), "Toggle (View <>Hosei)");
    EXPECT_EQ(w.statusField()->text(), "HOSEI DATA");
    EXPECT_EQ(w.statusField()->palette().color(QPalette::Window), QColor(0, 255, 0));
    EXPECT_EQ(w.sensorField(1)->text(), "S");
    EXPECT_EQ(w.sensorField(2)->text(), "050");
    EXPECT_EQ(w.sensorField(3)->text(), "0000");
    EXPECT_EQ(w.sensorField(1)->maxLength(), 1);
    EXPECT_EQ(w.sensorField(2)->maxLength(), 3);
    EXPECT_EQ(w.sensorField(3)->maxLength(), 4);
    EXPECT_TRUE(w.currentPositionField()->isReadOnly());
    // Of rows 1 to 42, only row 42, the live row, starts checked.
    for (int r = 1; r <= 42; ++r) EXPECT_EQ(w.rowButton(r)->isChecked(), r == 42) << r;
    const char* choices[] = {"ORG", "Black Sheet", "White Sheet", "White Reflector"};
    for (int n = 1; n <= 12; ++n) {
        EXPECT_EQ(w.reflectorButton(n)->objectName(), QString("HanshaBan%1").arg(n));
        // Captions repeat every four buttons. For example, n = 5 gives (5 − 1) % 4 = 0, which is
        // "ORG", and n = 8 gives "White Reflector".
        EXPECT_EQ(w.reflectorButton(n)->text(), choices[(n - 1) % 4]);
    }
    EXPECT_EQ(w.indicatorBox(2)->text(), "Origin");
    // Boxes 3 to 5 are M1 to M3.
    for (int n = 3; n <= 5; ++n) EXPECT_EQ(w.indicatorBox(n)->text(), QString("M%1").arg(n - 2));
    EXPECT_EQ(w.zAxisButton(ZAxis::Low)->text(), "Low");
    EXPECT_EQ(w.zAxisButton(ZAxis::Middle)->text(), "Middle");
    EXPECT_EQ(w.zAxisButton(ZAxis::Top1)->text(), "Top1");
    EXPECT_EQ(w.zAxisButton(ZAxis::Middle)->objectName(), "Med");
    struct Item {
        const char* name;
        const char* caption;
        bool checked;
    } items[] = {{"Saveas1", "Save as..", false},
                 {"Savedesktoppict1", "Save desktop picture", false},
                 {"Close1", "Close", false},
                 {"OriginData1", "Origin Data", false},
                 {"HoseiData1", "Hosei Data", true},
                 {"Record1", "Record", false},
                 {"ClearReset1", "Clear(Reset)", false},
                 {"Show1", "Show", false},
                 {"N5sec1", "5sec", true},
                 {"N6sec1", "6sec", false},
                 {"N7sec1", "7sec", false},
                 {"N8sec1", "8sec", false},
                 {"N9sec1", "9sec", false},
                 {"N10sec1", "10sec", false},
                 {"N15sec1", "15sec", false},
                 {"N30sec1", "30sec", false}};
    for (const auto& i : items) {
        QAction* a = w.item(i.name);
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text().toStdString(), i.caption);
        EXPECT_EQ(a->isChecked(), i.checked) << i.name;
    }
    for (const char* menu : {"File1", "Data1", "Mode1", "Position1", "Interval1"})
        EXPECT_NE(w.findChild<QMenu*>(menu), nullptr) << menu;

    // The grid: 100 x 43 with its headings, the blue live row, shaded levels and narrow separators.
    EXPECT_EQ(w.grid()->objectName(), "StringGrid1");
    EXPECT_EQ(w.grid()->model()->columnCount(), 100);
    EXPECT_EQ(w.grid()->model()->rowCount(), 43);
    EXPECT_EQ(rig.gridText(0, 0), "mm");
    EXPECT_EQ(rig.gridText(0, 1), "60");
    EXPECT_EQ(rig.gridText(0, 41), "15000");
    EXPECT_EQ(rig.gridText(17, 0), "Final");
    EXPECT_EQ(rig.gridText(81 + 14, 0), "OR_Apd");
    EXPECT_EQ(rig.gridRole(0, 42, Qt::BackgroundRole).value<QColor>(), QColor(0, 0, 255));
    // Columns 4 and 6 of row 5 differ in shade, while (4, 5) and (21, 9) share one.
    EXPECT_NE(rig.gridRole(4, 5, Qt::BackgroundRole).value<QColor>(),
              rig.gridRole(6, 5, Qt::BackgroundRole).value<QColor>());
    EXPECT_EQ(rig.gridRole(4, 5, Qt::BackgroundRole), rig.gridRole(21, 9, Qt::BackgroundRole));
    // Column 16 is a separator less than a quarter as wide as column 15, and column 64 is as wide
    // as column 15.
    EXPECT_LT(w.grid()->columnWidth(16), w.grid()->columnWidth(15) / 4);
    EXPECT_EQ(w.grid()->columnWidth(64), w.grid()->columnWidth(15));
}

TEST(CorrectionWindow, HoseiItemOpensTheWindowAndItsRepliesFillTheLiveRowAndTheAverages) {
    Rig rig;
    TForm8& w = rig.form8();
    // Checked beforehand to show that opening the workbench unchecks "WaveForm1".
    rig.action("WaveForm1")->setChecked(true);
    rig.openWorkbench();
    EXPECT_TRUE(w.isVisible());
    EXPECT_FALSE(rig.action("WaveForm1")->isChecked());
    EXPECT_TRUE(rig.action("Hosei1")->isChecked());
    EXPECT_TRUE(w.toggleBox()->isChecked());
    // FormShow: the front step of the KVR-38PT, left, so the requests run.
    EXPECT_EQ(w.stepField()->text(), "256");
    // The reader's inputs now carry the Hosei state and the step text.
    const ReaderInputs in = rig.form1().readerInputs().get();
    EXPECT_TRUE(in.hoseiChecked);
    EXPECT_EQ(in.hoseiStepText, "256");
    EXPECT_FALSE(in.hoseiOriginData);

    // Every reply goes to the capture decoder while "Hosei" is checked: the live row shows the target.
    rig.runCaptures(3);
    // The request holds the step text "256" followed by "0000". With Origin Data chosen, the
    // ending becomes "5000" instead.
    EXPECT_NE(rig.port.written().find("H2560000\n"), std::string::npos);
    // The live row shows 630 plus the simulator's wobble for the last capture, whose number starts
    // at zero, hence `captures - 1`.
    EXPECT_EQ(rig.gridText(1, 42).toInt(), 630 + sim::captureWobble(rig.host->captures - 1));
    EXPECT_EQ(rig.bench().ignored(), rig.host->scans);  // the scans went there too, and were no capture

    // Real clicks: the item, the row, the data type.
    click(w.dataTypeButton(CorrectionDataType::Hosei));
    click(w.itemButton(3));
    EXPECT_EQ(rig.bench().item(), 3);
    EXPECT_TRUE(w.itemButton(3)->isChecked());
    click(w.rowButton(5));
    EXPECT_EQ(rig.bench().row(), 5);
    EXPECT_TRUE(w.rowButton(5)->isChecked());
    EXPECT_FALSE(w.rowButton(42)->isChecked());
    // Row 5 is the 600 mm row.
    EXPECT_EQ(w.currentPositionField()->text(), "600 mm");
    EXPECT_TRUE(w.reflectorButton(3)->isChecked());  // M1 "White Sheet"
    EXPECT_FALSE(w.indicatorBox(3)->isChecked());    // "M1" cleared

    // Ten captures average exactly one more row. The averaged values then appear in row 5 from
    // column 33 onward.
    const long before = rig.bench().averages();
    rig.runCaptures(10);
    EXPECT_EQ(rig.bench().averages(), before + 1);
    EXPECT_EQ(rig.gridText(33, 5), "630");
    EXPECT_EQ(rig.gridText(33 + 1, 5), "600");
    EXPECT_EQ(rig.gridText(33 + 5, 5), "406");

    // Unchecking the main item stops the requests and the routing.
    rig.action("Hosei1")->trigger();
    EXPECT_FALSE(rig.form1().readerInputs().get().hoseiChecked);
    EXPECT_FALSE(w.toggleBox()->isChecked());
}

TEST(CorrectionWindow, ScansAreNotDecodedWhileHoseiIsChecked) {
    Rig rig;
    // Decoded means some scan distance in TForm1 is non-zero.
    auto decoded = [&] {
        const auto& d = rig.form1().scan().distances;
        return std::any_of(d.begin(), d.end(), [](std::int32_t v) { return v != 0; });
    };
    auto runScans = [&](int n) {
        const int target = rig.host->scans + n;
        // Unlike `runCaptures`, this steps only the loop and does not poll the workbench timer.
        for (int i = 0; i < 200000 && rig.host->scans < target; ++i) rig.loop->step();
        ASSERT_GE(rig.host->scans, target);
    };
    runScans(2);
    EXPECT_TRUE(decoded());
    // Zeroed so that only decoding after this point can make `decoded` true.
    rig.form1().scan().distances.fill(0);
    rig.openWorkbench();
    const int scansBefore = rig.host->scans;
    rig.runCaptures(5);
    EXPECT_GT(rig.host->scans, scansBefore);  // the scans still come, and go to the capture decoder
    // With Hosei checked, the scans reach the capture decoder and leave TForm1's distances at
    // zero.
    EXPECT_FALSE(decoded());
    rig.action("Hosei1")->trigger();
    runScans(2);
    EXPECT_TRUE(decoded());
}

TEST(CorrectionWindow, IndicatorsIgnoreClicksAndStartResetsThem) {
    Rig rig;
    TForm8& w = rig.form8();
    rig.openWorkbench();
    click(w.dataTypeButton(CorrectionDataType::Hosei));
    click(w.rowButton(18));                          // 5800 mm
    EXPECT_TRUE(w.reflectorButton(8)->isChecked());  // M2 "White Reflector"
    EXPECT_TRUE(w.reflectorButton(1)->isChecked());  // M1 "ORG"
    EXPECT_FALSE(w.indicatorBox(4)->isChecked());    // "M2" cleared
    // Both are only indicators: clicks on them change nothing.
    clickAt(w.reflectorButton(2));
    clickAt(w.indicatorBox(4));
    EXPECT_FALSE(w.reflectorButton(2)->isChecked());
    EXPECT_FALSE(w.indicatorBox(4)->isChecked());
    click(w.startButton());
    // Start checks "ORG" for each of M1 to M3 (buttons 1, 5 and 9), every indicator box 2 to 5,
    // and Z axis "Low".
    for (int m = 0; m < 3; ++m) EXPECT_TRUE(w.reflectorButton(1 + 4 * m)->isChecked()) << m;
    for (int n = 2; n <= 5; ++n) EXPECT_TRUE(w.indicatorBox(n)->isChecked()) << n;
    EXPECT_TRUE(w.zAxisButton(ZAxis::Low)->isChecked());

    // Seido turns the status field cyan and renames items 3 and 4. RS232 then selects "Middle" and
    // turns the field yellow.
    click(w.dataTypeButton(CorrectionDataType::Seido));
    EXPECT_EQ(w.statusField()->text(), "SEIDO DATA");
    EXPECT_EQ(w.statusField()->palette().color(QPalette::Window), QColor(0, 255, 255));
    EXPECT_EQ(w.itemButton(3)->text(), "Reflector");
    EXPECT_EQ(w.itemButton(4)->text(), "Aluminum");
    click(w.dataTypeButton(CorrectionDataType::Rs232));
    EXPECT_TRUE(w.zAxisButton(ZAxis::Middle)->isChecked());
    EXPECT_EQ(w.statusField()->palette().color(QPalette::Window), QColor(255, 255, 0));

    // Auto capture from the live row: row 1, "Hosei" kept from the data type chosen, Items1.
    click(w.rowButton(42));
    click(w.autoCaptureBox());
    EXPECT_TRUE(w.rowButton(1)->isChecked());
    EXPECT_TRUE(w.itemButton(1)->isChecked());
    // "Clear(Reset)" returns to the live row 42, unchecks auto capture and clears every item.
    w.item("ClearReset1")->trigger();
    EXPECT_TRUE(w.rowButton(42)->isChecked());
    EXPECT_FALSE(w.autoCaptureBox()->isChecked());
    for (int i = 1; i <= 6; ++i) EXPECT_FALSE(w.itemButton(i)->isChecked()) << i;
}

TEST(CorrectionWindow, StepTypedAndLeftIsCheckedAndPausesTheRequestsMeanwhile) {
    Rig rig;
    TForm8& w = rig.form8();
    rig.openWorkbench();
    // `typed` is entered, `after` is the text once focus leaves, and `refused` says whether the
    // "Invalid Data Step!" box appears.
    struct Case {
        const char* typed;
        const char* after;
        bool refused;
    };
    // KVR-38PT: 513 steps, default 256.
    const Case cases[] = {{"7", "007", false},  {"513", "513", false}, {"514", "256", true},
                          {"x1", "256", true},  {"", "256", true},     {"0123", "256", false},
                          {"1234", "256", true}};
    for (const Case& c : cases) {
        rig.dialogs.shown.clear();
        w.stepField()->setFocus();
        w.stepField()->selectAll();
        // Deleting the selected text empties the field before typing.
        QTest::keyClick(w.stepField(), Qt::Key_Delete);
        QTest::keyClicks(w.stepField(), c.typed);
        // While the Step is being edited, "Hosei1" and the reader's Hosei input are off, so no
        // capture requests go out.
        EXPECT_FALSE(rig.action("Hosei1")->isChecked()) << c.typed;
        EXPECT_FALSE(rig.form1().readerInputs().get().hoseiChecked) << c.typed;
        // Clicking another field moves focus, and that is what runs the check.
        clickAt(w.sensorField(3));  // focus leaves the Step
        EXPECT_EQ(w.stepField()->text(), c.after) << c.typed;
        // Once focus leaves, Hosei is on again and the reader gets the final text, whether or not
        // the entry was refused.
        EXPECT_TRUE(rig.action("Hosei1")->isChecked()) << c.typed;
        EXPECT_EQ(rig.form1().readerInputs().get().hoseiStepText, c.after) << c.typed;
        if (c.refused)
            EXPECT_EQ(rig.dialogs.shown,
                      (std::vector<Shown>{{"Invalid Data Step!", "Error", Buttons::Ok, Icon::Error}}))
                << c.typed;
        else
            EXPECT_TRUE(rig.dialogs.shown.empty()) << c.typed;
    }
    // With "Origin Data" the next request changes from "H2560000" to "H2565000".
    w.item("OriginData1")->trigger();
    EXPECT_TRUE(rig.form1().readerInputs().get().hoseiOriginData);
    rig.runCaptures(1);
    EXPECT_NE(rig.port.written().find("H2565000\n"), std::string::npos);
}

TEST(CorrectionWindow, SaveAsWritesTheWholeTableIntoANewWorkbook) {
    Rig rig;
    TForm8& w = rig.form8();
    rig.openWorkbench();
    click(w.itemButton(1));
    click(w.rowButton(5));
    rig.runCaptures(12);
    const std::string path = rig.dir.file("hosei.xlsx");
    // Queues the path the save dialog will return.
    rig.dialogs.nextSave(path);
    w.item("Saveas1")->trigger();
    // The streamed text is evaluated only on failure, so `shown[0]` is read only when a box was
    // shown.
    EXPECT_TRUE(rig.dialogs.shown.empty()) << rig.dialogs.shown[0].text;
    ASSERT_EQ(rig.dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(rig.dialogs.fileDialogs[0].filter, "Excel File(*.xlsx)|*.xlsx");
    // Read back with a separate spreadsheet. Sheet cells count from 1: grid row 5 is sheet row 6,
    // the mm column 0 is sheet column 1 (600), and column 1 is sheet column 2 (630).
    XlsxSpreadsheet sheet{XlsxOptions{}};
    ASSERT_TRUE(sheet.create());
    ASSERT_TRUE(sheet.openWorkbook(path));
    EXPECT_EQ(sheet.cell(6, 2).value, 630);
    EXPECT_EQ(sheet.cell(6, 1).value, 600);
    // Grid row 41, 15000 mm, is sheet row 42, and the live grid row 42 is sheet row 43.
    EXPECT_EQ(sheet.cell(42, 1).value, 15000);
    EXPECT_TRUE(sheet.cell(43, 2));  // the live row
    sheet.quit();
    // Again onto the same name: asked, and No keeps the file.
    const auto size = std::filesystem::file_size(path);
    rig.dialogs.nextSave(path);
    rig.dialogs.answer(Answer::No);
    w.item("Saveas1")->trigger();
    EXPECT_EQ(rig.dialogs.shown,
              (std::vector<Shown>{{"File Name Already Exist \n\n Overwrite the current file?", "FILE SAVE",
                                   Buttons::YesNo, Icon::Warning}}));
    EXPECT_EQ(std::filesystem::file_size(path), size);
}

TEST(CorrectionWindow, DesktopPictureIsTheTopLeftCornerAsBitmap) {
    Rig rig;
    TForm8& w = rig.form8();
    rig.openWorkbench();
    const std::string path = rig.dir.file("desk.bmp");
    rig.dialogs.nextSave(path);
    w.item("Savedesktoppict1")->trigger();
    EXPECT_TRUE(rig.dialogs.shown.empty());
    QImage picture;
    ASSERT_TRUE(picture.load(QString::fromStdString(path), "BMP"));
    // A 600 × 450 bitmap.
    EXPECT_EQ(picture.size(), QSize(600, 450));
    // Cancelled: nothing written.
    rig.dialogs.nextSave(std::nullopt);
    w.item("Savedesktoppict1")->trigger();
    EXPECT_EQ(rig.dialogs.fileDialogs.size(), 2u);
    EXPECT_EQ(rig.dialogs.fileDialogs[1].defaultExt, "bmp");
}

TEST(CorrectionWindow, DrawsTheStatusColourTheBlueLiveRowAndTheShadedLevels) {
    Rig rig;
    TForm8& w = rig.form8();
    rig.openWorkbench();
    click(w.itemButton(1));
    click(w.rowButton(5));
    rig.runCaptures(10);
    // Brings the live row into the viewport so the grab contains it.
    w.grid()->scrollTo(w.grid()->model()->index(42, 0));
    QApplication::processEvents();
    const QImage shot = w.grab().toImage();
    const std::string png = rig.dir.file("form8.png");
    shot.save(QString::fromStdString(png));
    // AVZ_KEEP_SNAPSHOT, when set, names a path that also gets a copy of the shot.
    if (const char* keep = std::getenv("AVZ_KEEP_SNAPSHOT")) shot.save(QString(keep));
    // Maps a point in a widget onto the grabbed image of the whole form.
    auto pixelOf = [&](QWidget* widget, QPoint p) { return QColor(shot.pixel(widget->mapTo(&w, p))); };
    EXPECT_EQ(pixelOf(w.statusField(), QPoint(2, 2)), QColor(0, 255, 0));
    click(w.dataTypeButton(CorrectionDataType::Seido));
    // A fresh grab is needed, since `shot` still shows the Hosei colour.
    const QImage seido = w.grab().toImage();
    EXPECT_EQ(QColor(seido.pixel(w.statusField()->mapTo(&w, QPoint(2, 2)))), QColor(0, 255, 255));
    QTableView* grid = w.grid();
    auto cellPixel = [&](const QImage& image, int row, int column) {
        // Samples 2 px inside a cell's top-left corner, mapped from the grid viewport into the
        // form.
        const QRect r = grid->visualRect(grid->model()->index(row, column));
        return QColor(image.pixel(grid->viewport()->mapTo(&w, r.topLeft() + QPoint(2, 2))));
    };
    EXPECT_EQ(cellPixel(shot, 42, 0), QColor(0, 0, 255));
    // Columns 4 and 5 are shaded alike, and differ from columns 6 and 3.
    EXPECT_EQ(cellPixel(shot, 30, 4), cellPixel(shot, 30, 5));  // Lvl0, Lvl1 alike
    EXPECT_NE(cellPixel(shot, 30, 4), cellPixel(shot, 30, 6));  // and shaded against Agc0
    EXPECT_NE(cellPixel(shot, 30, 4), cellPixel(shot, 30, 3));
}

TEST(CorrectionWindow, RecordArmsTheRecordWindowWhichTakesTheCaptures) {
    Rig rig;
    TForm8& w = rig.form8();
    rig.openWorkbench();
    w.item("Record1")->trigger();
    TForm11& record = *rig.windows.form11;
    EXPECT_TRUE(record.isVisible());
    EXPECT_TRUE(w.item("Record1")->isChecked());
    const QAbstractItemModel* m = record.grid()->model();
    // Column 16's heading reads "Time" because Hosei is checked.
    EXPECT_EQ(m->data(m->index(0, 16)).toString(), "Time");  // the short headings: "Hosei" is checked
    const std::int64_t armedAt = rig.pump.nowMs();
    // Runs captures until 2500 ms of pump time have passed since arming, polling the record
    // window's timers after each one. That is enough time for exactly two records.
    while (rig.pump.nowMs() - armedAt < 2500) {
        rig.runCaptures(1);
        record.pollTimers();
    }
    EXPECT_EQ(m->data(m->index(1, 0)).toString(), "1");
    EXPECT_EQ(m->data(m->index(2, 0)).toString(), "2");
    EXPECT_EQ(m->data(m->index(3, 0)).toString(), "");
    // Column 15, OR_Apd, is within 2 of 43500.
    EXPECT_NEAR(m->data(m->index(1, 15)).toString().toInt(), 43500, 2);  // OR_Apd
    EXPECT_FALSE(m->data(m->index(1, 16)).toString().isEmpty());         // the time of day
    w.item("Record1")->trigger();
    EXPECT_FALSE(w.item("Record1")->isChecked());
}

TEST(CorrectionWindow, ClosingRestartsTheAveragingAndUnchecksHosei) {
    Rig rig;
    TForm8& w = rig.form8();
    rig.openWorkbench();
    click(w.itemButton(1));
    click(w.rowButton(5));
    rig.runCaptures(4);
    EXPECT_GT(rig.bench().samplesSummed(), 0);
    w.item("Close1")->trigger();
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(rig.action("Hosei1")->isChecked());
    EXPECT_FALSE(w.toggleBox()->isChecked());
    // Closing puts the count back to 1, clears the sums and raises the abort flag.
    EXPECT_EQ(rig.bench().sampleCount(), 1);
    EXPECT_EQ(rig.bench().samplesSummed(), 0);
    EXPECT_TRUE(rig.bench().abortRequested());

    // A new connection's reader starts with zero sums: the count restarts with them.
    rig.openWorkbench();
    click(w.rowButton(6));
    rig.runCaptures(4);
    // Four captures on row 6 sum to 4 again, counted from zero.
    EXPECT_EQ(rig.bench().samplesSummed(), 4);
    // A new reader thread restarts the count and the sums together.
    rig.form1().createReaderThread();
    EXPECT_EQ(rig.bench().sampleCount(), 1);
    EXPECT_EQ(rig.bench().samplesSummed(), 0);
}

}  // namespace
}  // namespace avz
