// What the view shows during playback and recording, compared with renderings of the expected frame: the
// track bar, play, "Show All Recorded Data", a recording's repaints; the playback panel on resizes; the
// record table sized to the model whenever a block starts.
#include <gtest/gtest.h>

#include <QAction>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <fstream>

#include "app/app_windows.h"
#include "app/sim_bench.h"
#include "link/codings.h"
#include "record/data_record_window.h"
#include "support/scripted_dialogs.h"

namespace avz {
namespace {

constexpr int kSteps = 513;
constexpr int kFrames = 10;

struct Rig : test::SimBench {
    SystemClock clock;
    AppServices services{port, pump, dialogs, clock, settings, StartOptions{}, {}};
    AppWindows windows;
    TForm1* form = nullptr;

    Rig() {
        services.readerThread = false;
        windows = createAppWindows(services);
        windows.form1->showAndDetect();
        dialogs.shown.clear();
        form = windows.form1.get();
        form->resize(1000, 800);
        form->SpeedButton11Click();
        useModel("KVR-38PT", kSteps, 180);
    }
    TForm1& main() { return *form; }
    QAction* action(const char* name) const { return form->findChild<QAction*>(name); }
    QToolButton* button(const char* name) const { return form->findChild<QToolButton*>(name); }
    QToolButton* panelButton(const char* name) const {
        return form->playbackPanel()->findChild<QToolButton*>(name);
    }
    void useModel(const std::string& name, int steps, int angle) {
        SensorModel& m = form->sensor().model;
        m.name = name;
        m.stepCount = steps;
        m.scanAngle = angle;
    }
    // What the view widget shows now.
    QImage shown() const { return form->scanView()->image(); }
};

// Distance of frame f at step r (1-based): a fan that grows with the frame, with a ripple so no two steps
// agree.
int distanceOf(int f, int r) {
    return 1000 + 300 * f + (r % 7) * 20;
}

// A recorded-data file with its header, as "Save As..." of the data record window writes it.
std::string writeDataFile(const QTemporaryDir& dir) {
    const std::string path = dir.path().toStdString() + "/scans.xls";
    std::ofstream out(path, std::ios::binary);
    out << "[KVR-38PT 180[deg] DISTANCE DATA]\r\n 2024/05/06 \r\n\t";
    for (int f = 1; f <= kFrames; ++f) out << f << '\t';
    out << "\r\n";
    for (int r = 1; r <= kSteps; ++r) {
        out << r << '\t';
        for (int f = 0; f < kFrames; ++f) out << distanceOf(f, r) << '\t';
        out << "\r\n";
    }
    for (int f = 0; f <= kFrames; ++f) out << '\t';
    out << "\r\n Time\t";
    for (int f = 0; f < kFrames; ++f) out << "12:00:0" << f << '\t';
    out << "\r\n";
    return path;
}

// The picture of frame f on a window of its own: the frame's outline put where the view draws the scan from,
// each step at its bearing for this model, and one repaint.
QImage expectedFrame(int f) {
    Rig ref;
    ScanFrame& scan = ref.main().scan();
    const Point o{500, 500};
    for (int r = 1; r <= kSteps; ++r) {
        const double theta = (kSteps / 2 + r - 1) * 0.3515625 * M_PI / 180.0;
        const double d = distanceOf(f, r) * 0.05;
        scan.scanPolygon[static_cast<std::size_t>(r)] =
            Point{o.x + static_cast<int>(std::trunc(std::sin(theta) * d)),
                  o.y + static_cast<int>(std::trunc(std::cos(theta) * d))};
    }
    scan.scanPolygon[0] = o;
    scan.scanPolygon[kSteps + 1] = o;
    scan.stepCount = kSteps;
    scan.stateColour = Rgb{160, 160, 164};
    ref.main().repaintView();
    return ref.main().viewImage();
}

// A "$G" reply of kSteps distances of mm millimetres with area state 0.
std::string scanReply(std::uint32_t mm, int steps = kSteps) {
    std::string r = "$G00";
    for (int i = 0; i < steps; ++i) r += encode3(mm);
    return r + "0";
}

TEST(PlaybackView, TheTrackBarPlayAndShowAllDrawTheFrames) {
    QTemporaryDir dir;
    Rig rig;
    TForm1& f = rig.main();
    rig.dialogs.nextOpen(writeDataFile(dir));
    QTest::mouseClick(rig.button("OpenDataFileButton"), Qt::LeftButton);
    ASSERT_EQ(f.playback().frameCount(), kFrames);
    ASSERT_TRUE(f.playbackPanel()->isVisible());

    // Play runs through to the last frame and leaves it on the view.
    QTest::mouseClick(rig.panelButton("SpeedButton13"), Qt::LeftButton);
    EXPECT_EQ(f.trackBar()->value(), kFrames - 1);
    EXPECT_EQ(rig.shown(), expectedFrame(kFrames - 1));

    // The track bar moved by the keyboard: each position shows its frame.
    f.trackBar()->setFocus();
    QTest::keyClick(f.trackBar(), Qt::Key_Home);
    EXPECT_EQ(rig.shown(), expectedFrame(0));
    for (int k = 1; k <= 3; ++k) QTest::keyClick(f.trackBar(), Qt::Key_Right);
    EXPECT_EQ(f.trackBar()->value(), 3);
    const QImage frame3 = expectedFrame(3);
    EXPECT_EQ(rig.shown(), frame3);

    // "Show All Recorded Data" on the toolbar: frames 0..2 in orange over frame 3, and off again.
    QTest::mouseClick(rig.button("SpeedButton15"), Qt::LeftButton);
    ASSERT_TRUE(rig.action("Frame2")->isChecked());
    EXPECT_NE(rig.shown(), frame3);
    int orange = 0;
    for (int y = 300; y < 500; ++y)
        for (int x = 300; x < 700; ++x) orange += (rig.shown().pixel(x, y) & 0xFFFFFF) == 0xFA9E05u ? 1 : 0;
    EXPECT_GT(orange, 3 * 150);  // three half rings of 50 pixels and more
    QTest::mouseClick(rig.button("SpeedButton15"), Qt::LeftButton);
    EXPECT_EQ(rig.shown(), frame3);

    // Fast play from the last frame starts again at frame 0 and ends on the last one.
    QTest::keyClick(f.trackBar(), Qt::Key_End);
    QTest::mouseClick(rig.panelButton("SpeedButton18"), Qt::LeftButton);
    EXPECT_EQ(rig.shown(), expectedFrame(kFrames - 1));
}

TEST(RecordingView, EveryRepaintStartsFromAFreshPicture) {
    // With the areas hidden, and with an area over the scans (whose drawing clears only what lies outside
    // it).
    for (const bool hidden : {true, false}) {
        auto setUp = [hidden](Rig& r) {
            if (hidden) {
                QTest::mouseClick(r.button("SpeedButton3"), Qt::LeftButton);
            } else {
                r.main().areas().table.at(0).points[0] = AreaPoint{-5000, 5000};
                r.main().areas().table.at(0).points[1] = AreaPoint{5000, 5000};
                r.main().refreshCurrentArea();
            }
        };
        Rig rig;
        TForm1& f = rig.main();
        setUp(rig);
        rig.action("N10Scan1")->trigger();
        ASSERT_TRUE(f.recording().active);
        f.handleScanReply(scanReply(4000));
        rig.pump.advance(5);  // the pacer's interval
        f.handleScanReply(scanReply(2000));
        ASSERT_EQ(f.recording().frameIndex, 2);
        // The same scan shown without a recording: no trace of the 4 m scan before it.
        Rig ref;
        setUp(ref);
        ref.main().handleScanReply(scanReply(2000));
        EXPECT_EQ(rig.shown(), ref.shown()) << hidden;
    }
}

TEST(PlaybackPanel, FollowsResizesOnceAFileShowedIt) {
    QTemporaryDir dir;
    Rig rig;
    TForm1& f = rig.main();
    rig.dialogs.nextOpen(writeDataFile(dir));
    rig.action("OpenDataFile1")->trigger();
    QWidget* panel = f.playbackPanel();
    ASSERT_TRUE(panel->isVisible());
    ASSERT_FALSE(rig.action("PlayBackRecordedData1")->isChecked());
    const int left = panel->x();
    f.resize(900, 640);
    EXPECT_EQ(panel->y(), f.height() - panel->height() - 60);
    EXPECT_EQ(panel->x(), left);
    EXPECT_TRUE(panel->isVisible());
    f.resize(900, 180);
    ASSERT_LE(f.frameGeometry().height(), 200);
    EXPECT_FALSE(panel->isVisible());
    // Shown again with "Play Back (Saved Data)" ticked.
    rig.action("PlayBackRecordedData1")->trigger();
    f.resize(900, 700);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->y(), f.height() - panel->height() - 60);
}

TEST(RecordTableRows, SizedToTheModelWheneverABlockStarts) {
    Rig rig;
    TForm1& f = rig.main();
    f.sensor().versionText = "V0VENDSIMPRODKVR-38PTFIRM1.2PROT3SERI42STATok\n";
    // A register dump leaves the table with its 156 rows.
    std::string dump = "$G70";
    for (int half = 0; half < 2; ++half) {
        for (int i = 0; i < 345; ++i) dump += encode3(0x123);
        for (int i = 0; i < 4; ++i) dump += encode6(0x1234);
    }
    f.handleScanReply(dump + "\n");
    ASSERT_EQ(f.recordTable().rows(), 156);

    const struct {
        const char* model;
        int steps, angle;
    } models[] = {{"KVR-38PT", 513, 180}, {"LDM-PT", 769, 270}};
    for (const auto& m : models) {
        // The data record window stays open from one recording to the next.
        rig.useModel(m.model, m.steps, m.angle);
        rig.action("N10Scan1")->trigger();
        // Ten scans fill the block, the eleventh ends it.
        for (int i = 0; i < 11; ++i) {
            f.handleScanReply(scanReply(1500 + static_cast<std::uint32_t>(i), m.steps));
            rig.pump.advance(5);
        }
        ASSERT_FALSE(f.recording().active);
        const TextGrid& t = f.recordTable();
        EXPECT_EQ(t.rows(), m.steps + 5) << m.model;
        EXPECT_EQ(t.cell(0, m.steps), std::to_string(m.steps)) << m.model;
        EXPECT_EQ(t.cell(3, m.steps), "1502") << m.model;
        EXPECT_EQ(t.cell(0, m.steps + 2), " Time") << m.model;
        EXPECT_FALSE(t.cell(3, m.steps + 2).empty()) << m.model;
        EXPECT_TRUE(rig.windows.form3->isVisible());
    }
}

}  // namespace
}  // namespace avz
