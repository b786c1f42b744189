// The I/O check window with the main window and the sensor on a simulated port: showing it, the reports the
// reader loop hands over driving its boxes, lamps, pictures and fields and the main window's area list, the
// overrides a mouse click sends, and the release when it closes. The reader loop runs on virtual time here,
// stepped by the test in the GUI thread.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include "app/app_windows.h"
#include "app/sim_bench.h"
#include "tools/io_check_window.h"

namespace avz {
namespace {

using test::Shown;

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
        if (r.text.find("$IR") != std::string_view::npos) ++reports;
        m_form.handOver(r);
    }
    int reports = 0;

private:
    TForm1& m_form;
};

sim::SimOptions kvr38() {
    sim::SimOptions o;
    o.model = "KVR-38PT";
    o.onlyBaud = 19200;
    return o;
}

struct Rig : test::SimBench {
    SystemClock clock;
    AppServices services;
    AppWindows windows;
    std::unique_ptr<LoopHost> host;
    std::unique_ptr<ReaderLoop> loop;

    Rig() : SimBench(kvr38()), services{port, pump, dialogs, clock, settings, StartOptions{}, {"/dev/sim0"}} {
        services.readerThread = false;
        port.attach("/dev/sim0", &sensor);
        windows = createAppWindows(services);
        windows.form1->showAndDetect();
        dialogs.shown.clear();
    }
    TForm1& main() { return *windows.form1; }
    TForm9& io() { return *windows.form9; }
    QAction* action(const char* name) const { return windows.form1->findChild<QAction*>(name); }
    IoCheckBox* box(int n) { return io().checkBox(n); }
    void openIoCheck() {
        action("IOCheck1")->trigger();
        ASSERT_TRUE(io().isVisible());
    }
    // Steps the reader loop until n more "$IR" replies were handed over (bounded).
    void runReports(int n) {
        if (!loop) {
            host = std::make_unique<LoopHost>(main());
            loop = std::make_unique<ReaderLoop>(port, pump, main().linkState().flags, *host);
        }
        const int target = host->reports + n;
        for (int i = 0; i < 20000 && host->reports < target; ++i) loop->step();
        ASSERT_GE(host->reports, target);
    }
    // A left click on the box's indicator, where a press and a release land on the box.
    void click(int n) {
        IoCheckBox* b = box(n);
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
    }
};

QRgb pixelOf(QWidget* w, int x, int y) {
    return w->grab().toImage().pixel(x, y);
}

bool samePicture(const QLabel* label, const QPixmap& want) {
    return label->pixmap().toImage() == want.toImage();
}

TEST(IoCheckWindow, ShowGraysOutputsAndMalfunctionAndFollowsModelAndLanguage) {
    Rig rig;
    TForm1& f = rig.main();
    ASSERT_EQ(f.sensor().model.name, "KVR-38PT");
    rig.box(6)->setBox(IoBox::Checked);
    rig.box(9)->setBox(IoBox::Checked);
    rig.action("Japanese")->trigger();
    rig.port.clearWritten();
    rig.openIoCheck();
    EXPECT_EQ(rig.io().windowTitle(), "IO Check");
    EXPECT_TRUE(rig.io().windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(rig.action("IOCheck1")->isChecked());
    for (int n : {6, 7, 8, 9}) EXPECT_EQ(rig.box(n)->box(), IoBox::Grayed) << n;
    // "Malfunction" was forced, so the sensor hears it go back.
    EXPECT_EQ(rig.port.written(), "$IT2\n");
    EXPECT_EQ(rig.io().noticeLabel(1)->text(), "  テスト用  ");
    EXPECT_EQ(rig.io().noticeLabel(2)->text(), "　このウインドウで選択されたエリアは");
    EXPECT_EQ(rig.io().noticeLabel(3)->text(), "ウインドウを閉じる際リセットされます。");
    EXPECT_EQ(rig.io().noticeLabel(4)->text(), "（センサ側の入出力が優先されます。）");
    EXPECT_TRUE(rig.box(5)->isVisible());
    EXPECT_TRUE(rig.box(5)->isEnabled());
    const char* captions[] = {"Input 1",  "Input 2",  "Input 3",  "Input 4",     "Input 5",
                              "Output 1", "Output 2", "Output 3", "Malfunction", "ZOOM"};
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(rig.box(n)->text(), captions[n - 1]);
        EXPECT_EQ(rig.box(n)->isTristate(), n <= 9) << n;
    }
    // The link lamp is red (no batch has come back): closing only clears the menu's check.
    rig.port.clearWritten();
    rig.io().close();
    EXPECT_FALSE(rig.io().isVisible());
    EXPECT_FALSE(rig.action("IOCheck1")->isChecked());
    EXPECT_EQ(rig.port.written(), "");

    // Another model, in English: "Input 5" and its picture go; "Malfunction" was grayed, so nothing is sent.
    f.sensor().model.name = "KVR-W61";
    f.sensor().model.areaCount = 15;
    rig.action("English1")->trigger();
    rig.openIoCheck();
    EXPECT_EQ(rig.port.written(), "");
    EXPECT_FALSE(rig.box(5)->isVisible());
    EXPECT_FALSE(rig.box(5)->isEnabled());
    EXPECT_FALSE(rig.io().picture(5)->isVisible());
    EXPECT_FALSE(rig.io().fifthInputEnabled());
    EXPECT_EQ(rig.io().noticeLabel(1)->text(), "For TEST ONLY ");
    EXPECT_EQ(rig.io().noticeLabel(4)->text(), "when this tool window is closed. ");
    rig.io().close();

    // A model without areas has no I/O check.
    f.sensor().model.areaCount = 0;
    rig.action("IOCheck1")->trigger();
    EXPECT_FALSE(rig.action("IOCheck1")->isChecked());
    EXPECT_FALSE(rig.io().isVisible());
}

TEST(IoCheckWindow, ReportsDriveBoxesLampsPicturesFieldsAndTheAreaList) {
    Rig rig;
    TForm1& f = rig.main();
    // Inputs 1 and 3 wired; input 2 forced on and input 4 forced off: area 1 + 2 + 4.
    rig.sensor.io().options().inputs = 0x05;
    rig.sensor.io().answer("$IW0A02");
    rig.openIoCheck();
    EXPECT_TRUE(f.readerInputs().get().ioCheckChecked);
    rig.runReports(1);
    EXPECT_NE(rig.port.written().find("$G\n$IR\n"), std::string::npos) << rig.port.written();
    TForm9& io = rig.io();
    EXPECT_EQ(io.rawField()->text(), "$IR0250A021");
    EXPECT_EQ(io.areaField()->text(), "7");
    const IoBox boxes[] = {IoBox::Grayed, IoBox::Unchecked, IoBox::Grayed, IoBox::Checked, IoBox::Grayed};
    for (int n = 1; n <= 5; ++n) EXPECT_EQ(rig.box(n)->box(), boxes[n - 1]) << n;
    const IoLampColour colours[] = {IoLampColour::Maroon, IoLampColour::Maroon, IoLampColour::Maroon,
                                    IoLampColour::Red,    IoLampColour::Red,    IoLampColour::Maroon,
                                    IoLampColour::Red,    IoLampColour::Red,    IoLampColour::Maroon};
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(io.lamp(n)->colour(), colours[n - 1]) << n;
    // Drawn: the fill in the middle, the outline on the edge (a forced-off input grey, an input that never
    // was forced keeps its black).
    IoLampWidget* forcedOff = io.lamp(4);
    const int mid = forcedOff->height() / 2;
    EXPECT_EQ(pixelOf(forcedOff, mid, mid), qRgb(255, 0, 0));
    EXPECT_EQ(pixelOf(forcedOff, 2, mid), qRgb(128, 128, 128));
    EXPECT_EQ(pixelOf(io.lamp(1), mid, mid), qRgb(128, 0, 0));
    EXPECT_EQ(pixelOf(io.lamp(1), 2, mid), qRgb(0, 0, 0));
    EXPECT_EQ(pixelOf(io.lamp(6), 2, mid), qRgb(0, 0, 0));
    EXPECT_EQ(pixelOf(io.lamp(7), 2, mid), qRgb(128, 128, 128));
    EXPECT_TRUE(samePicture(io.picture(1), ioSignalPicture(IoSignal::Input, true, false)));
    EXPECT_TRUE(samePicture(io.picture(4), ioSignalPicture(IoSignal::Input, false, false)));
    EXPECT_TRUE(samePicture(io.picture(6), ioSignalPicture(IoSignal::Output, true, false)));
    EXPECT_TRUE(samePicture(io.picture(9), ioSignalPicture(IoSignal::Malfunction, true, false)));
    EXPECT_FALSE(ioSignalPicture(IoSignal::Input, true, false).toImage() ==
                 ioSignalPicture(IoSignal::Input, false, false).toImage());
    // The main window follows the area; its list is the sensor's to choose while reports come.
    EXPECT_EQ(f.areaList()->currentIndex(), 6);
    EXPECT_EQ(f.areas().currentArea, 6);
    EXPECT_FALSE(f.areaList()->isEnabled());
    EXPECT_TRUE(io.flags().ioPending);
    EXPECT_FALSE(f.comboInUse());

    // The wired inputs change: the list follows at the next report.
    rig.sensor.io().options().inputs = 0x03;
    rig.runReports(1);
    EXPECT_EQ(io.areaField()->text(), "3");
    EXPECT_EQ(f.areaList()->currentIndex(), 2);

    // "ZOOM" switches every picture to its larger set, and back.
    rig.click(10);
    for (int n = 1; n <= 9; ++n) EXPECT_EQ(io.picture(n)->pixmap().width(), kIoZoomPictureSize) << n;
    EXPECT_TRUE(samePicture(io.picture(2), ioSignalPicture(IoSignal::Input, true, true)));
    rig.click(10);
    EXPECT_EQ(io.picture(1)->pixmap().width(), kIoPictureSize);

    // A malformed report changes nothing; an area beyond the list is not selected.
    f.ioReply("$IR03G00001\n");
    EXPECT_EQ(io.rawField()->text(), "$IR0230A021");
    f.ioReply("$IR02F00001\n");  // N = 15 (the fifth input is not reported), group C = 0
    EXPECT_EQ(io.areaField()->text(), "15");
    EXPECT_EQ(f.areaList()->currentIndex(), 14);
    // Group C (input 4 forced on: 8) above the model's area count leaves the list where it is.
    f.sensor().model.areaCount = 7;
    f.ioReply("$IR02308081\n");
    EXPECT_EQ(io.areaField()->text(), "11");
    EXPECT_EQ(f.areaList()->currentIndex(), 14);
}

TEST(IoCheckWindow, PressAndReleaseOnAnInputSendsOneOverride) {
    Rig rig;
    rig.openIoCheck();
    rig.port.clearWritten();
    rig.click(1);
    EXPECT_EQ(rig.port.written(), "$IW0100\n");
    EXPECT_EQ(rig.box(1)->box(), IoBox::Checked);
    EXPECT_EQ(rig.io().lastExchange().result, IoExchangeResult::Done);
    EXPECT_FALSE(rig.io().flags().ioPending);
    EXPECT_EQ(rig.sensor.io().overrideMask(), 0x01);
    EXPECT_TRUE(rig.main().linkState().flags.watchdogExpired);
    EXPECT_TRUE(rig.main().linkState().flags.pollReady);

    // The cycle goes on: unchecked (forced on), then grayed (the sensor's own).
    rig.port.clearWritten();
    rig.click(1);
    EXPECT_EQ(rig.port.written(), "$IW0101\n");
    rig.port.clearWritten();
    rig.click(1);
    EXPECT_EQ(rig.port.written(), "$IW0000\n");
    EXPECT_EQ(rig.box(1)->box(), IoBox::Grayed);

    // An output in bit 5, and "Malfunction" by its click.
    rig.port.clearWritten();
    rig.click(6);
    EXPECT_EQ(rig.port.written(), "$IW2000\n");
    rig.port.clearWritten();
    rig.click(9);
    EXPECT_EQ(rig.port.written(), "$IT0\n");
    EXPECT_EQ(rig.sensor.io().forcedState(), 0);

    // A click while the override waits for its echo neither changes a box nor sends anything.
    rig.sensor.setSilentCommand("$IW", 0);
    bool clicked = false;
    rig.pump.onEvents([&] {
        if (!clicked && rig.port.written().find("$IW") != std::string::npos) {
            clicked = true;
            rig.click(2);
        }
    });
    rig.port.clearWritten();
    rig.click(3);
    EXPECT_TRUE(clicked);
    EXPECT_EQ(rig.port.written(), "$IW2400\n");  // output 1 is still forced off
    EXPECT_EQ(rig.box(2)->box(), IoBox::Grayed);
    EXPECT_EQ(rig.dialogs.shown, (std::vector<Shown>{{"TIMEOUT ERROR", "TIME", Buttons::Ok, Icon::Error}}));
}

TEST(IoCheckWindow, AreaReadAndTheMainWindowsCloseSendTheRelease) {
    Rig rig;
    TForm1& f = rig.main();
    f.setLamp(Lamp::Lime);
    rig.openIoCheck();
    rig.port.clearWritten();
    rig.dialogs.answer(Answer::Ok);
    rig.action("AreaRead1")->trigger();
    EXPECT_EQ(rig.port.written().substr(0, 19), "$IW0000\n$IT2\n$FR11\n");
    EXPECT_FALSE(rig.io().isVisible());
    EXPECT_FALSE(rig.action("IOCheck1")->isChecked());
    EXPECT_TRUE(rig.io().flags().stopFlag);
    EXPECT_EQ(rig.dialogs.shown.back().text, "AREA READING COMPLETE.");

    // A report that still comes after the window asked to stop ends the "$IR" polling.
    rig.action("IOCheck1")->setChecked(true);
    f.misc().waveformInspectionFlag = true;
    f.ioReply("$IR02100001\n");
    EXPECT_FALSE(rig.action("IOCheck1")->isChecked());
    EXPECT_FALSE(f.misc().waveformInspectionFlag);

    // Opened again, then the program closes: the release goes out, and nothing is said.
    rig.openIoCheck();
    EXPECT_FALSE(rig.io().flags().stopFlag);
    rig.sensor.io().answer("$IW0101");
    rig.port.clearWritten();
    rig.dialogs.shown.clear();
    f.close();
    EXPECT_NE(rig.port.written().find("$IW0000\n$IT2\n"), std::string::npos);
    EXPECT_EQ(rig.sensor.io().overrideMask(), 0);
    EXPECT_TRUE(rig.dialogs.shown.empty());
}

TEST(IoCheckWindow, TheFifthInputFollowsTheSensorFound) {
    Rig rig;
    TForm1& f = rig.main();
    rig.openIoCheck();
    f.ioReply("$IR03F00001\n");
    EXPECT_EQ(rig.io().areaField()->text(), "31");
    f.detectionHost().setIoCheckFifthInputEnabled(false);
    EXPECT_FALSE(rig.box(5)->isEnabled());
    f.ioReply("$IR03F00001\n");
    EXPECT_EQ(rig.io().areaField()->text(), "15");
    f.detectionHost().setIoCheckFifthInputEnabled(true);
    EXPECT_TRUE(rig.box(5)->isEnabled());
}

}  // namespace
}  // namespace avz
