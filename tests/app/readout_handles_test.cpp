// The coordinate read-out after a wheel zoom, a zoom button and during a handle drag, and the handle pictures
// after a drop, through real mouse and wheel events on the view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "app/app_windows.h"
#include "app/sim_bench.h"

namespace avz {
namespace {

struct Rig : test::SimBench {
    SystemClock clock;
    AppServices services{port, pump, dialogs, clock, settings, StartOptions{}, {}};
    AppWindows windows;
    TForm1* form = nullptr;

    Rig() {
        services.readerThread = false;
        windows = createAppWindows(services);
        // No port is listed: the start-up search finds nothing, and its questions are not what these tests
        // read.
        windows.form1->showAndDetect();
        dialogs.shown.clear();
        form = windows.form1.get();
        form->resize(1000, 800);
        form->SpeedButton11Click();  // the sensor at (500, 500) of the view, 20 mm a pixel
        // Qt drops a move to where the pointer already is: each test starts from the view's corner.
        QTest::mouseMove(view(), QPoint(1, 1));
    }
    QWidget* view() const { return form->scanView(); }
    QString readOut() const { return form->panelText(2); }
    void wheel(QPoint at, int notches) {
        QWheelEvent e(at, view()->mapToGlobal(at), QPoint(), QPoint(0, 120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view(), &e);
    }
    QRgb pixel(int x, int y) const { return form->viewImage().pixel(x, y) & 0xFFFFFF; }
    // Black pixels on the outline of a vertex handle's picture whose top-left corner is at.
    int blackFrame(QPoint at) const {
        int black = 0;
        for (int x = at.x(); x <= at.x() + 9; ++x)
            black += (pixel(x, at.y()) == 0) + (pixel(x, at.y() + 8) == 0);
        for (int y = at.y() + 1; y < at.y() + 8; ++y)
            black += (pixel(at.x(), y) == 0) + (pixel(at.x() + 9, y) == 0);
        return black;
    }
};

// "Coordinate: [x: X  y: Y]" and what follows it.
bool readsAt(const QString& text, int x, int y) {
    return text.startsWith(QString("Coordinate: [x: %1  y: %2]").arg(x).arg(y));
}

TEST(ReadOut, AWheelZoomShowsTheMillimetresUnderTheStillPointer) {
    Rig rig;
    const QPoint at(620, 440);  // 120 pixels right of and 60 above the sensor
    QTest::mouseMove(rig.view(), at);
    EXPECT_TRUE(readsAt(rig.readOut(), 2400, 1200)) << rig.readOut().toStdString();
    rig.wheel(at, 1);  // ZOOM 1: 16 mm a pixel
    EXPECT_TRUE(readsAt(rig.readOut(), 1920, 960)) << rig.readOut().toStdString();
    rig.wheel(at, 2);  // ZOOM 3: 1.75 times
    EXPECT_TRUE(readsAt(rig.readOut(), 1371, 685)) << rig.readOut().toStdString();
    rig.wheel(at, -3);
    EXPECT_TRUE(readsAt(rig.readOut(), 2400, 1200)) << rig.readOut().toStdString();
    // The wheel turned after the pointer left the view changes the scale but says nothing of a place.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rig.view(), &leave);
    const QString before = rig.readOut();
    rig.wheel(at, 1);
    EXPECT_EQ(rig.readOut(), before);
}

TEST(ReadOut, TheZoomButtonsShowTheNewScaleAtOnce) {
    Rig rig;
    const QPoint at(620, 440);
    QTest::mouseClick(rig.form->findChild<QToolButton*>("SpeedButton17"), Qt::LeftButton);  // "Zoom Up" mode
    QTest::mouseMove(rig.view(), at);
    EXPECT_TRUE(readsAt(rig.readOut(), 2400, 1200)) << rig.readOut().toStdString();
    // The click on the view zooms in four steps, to twice the scale, with the pointer where it was.
    QTest::mouseClick(rig.view(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(readsAt(rig.readOut(), 1200, 600)) << rig.readOut().toStdString();
    QTest::mouseClick(rig.form->findChild<QToolButton*>("SpeedButton11"), Qt::LeftButton);  // "Reset View"
    EXPECT_TRUE(readsAt(rig.readOut(), 2400, 1200)) << rig.readOut().toStdString();
}

TEST(ReadOut, FollowsADraggedHandle) {
    Rig rig;
    AreaPattern& area = rig.form->areas().table.at(0);
    area.points[0] = AreaPoint{-1000, 1000};  // its handle's centre at (450, 450)
    area.output2 = 2000;                      // its bar's middle line at y 400
    rig.form->refreshCurrentArea();

    QTest::mouseMove(rig.view(), QPoint(450, 450));
    QTest::mousePress(rig.view(), Qt::LeftButton, {}, QPoint(450, 450));
    QTest::mouseMove(rig.view(), QPoint(520, 400));
    EXPECT_TRUE(readsAt(rig.readOut(), 400, 2000)) << rig.readOut().toStdString();
    QTest::mouseMove(rig.view(), QPoint(560, 380));
    EXPECT_TRUE(readsAt(rig.readOut(), 1200, 2400)) << rig.readOut().toStdString();
    QTest::mouseRelease(rig.view(), Qt::LeftButton, {}, QPoint(560, 380));
    EXPECT_EQ(area.points[0], (AreaPoint{1200, 2400}));

    // The Output 2 bar: its middle line, three pixels below the pointer that drags its top edge.
    QTest::mouseMove(rig.view(), QPoint(500, 399));
    QTest::mousePress(rig.view(), Qt::LeftButton, {}, QPoint(500, 399));
    QTest::mouseMove(rig.view(), QPoint(505, 360));
    QTest::mouseMove(rig.view(), QPoint(505, 347));
    EXPECT_TRUE(readsAt(rig.readOut(), 100, 3000)) << rig.readOut().toStdString();
    QTest::mouseRelease(rig.view(), Qt::LeftButton, {}, QPoint(505, 347));
    EXPECT_EQ(area.output2, 3000);
}

TEST(HandlePictures, AfterADropAndAMoveAwayNothingIsDrawnAtTheOldPlace) {
    Rig rig;
    AreaPattern& area = rig.form->areas().table.at(0);
    area.points[0] = AreaPoint{-1000, 1000};  // handle picture at (445, 445)
    rig.form->refreshCurrentArea();
    const QPoint before(445, 445);
    ASSERT_EQ(rig.blackFrame(before), 34);  // the picture's whole outline

    QTest::mouseMove(rig.view(), QPoint(450, 450));
    QTest::mousePress(rig.view(), Qt::LeftButton, {}, QPoint(450, 450));
    QTest::mouseMove(rig.view(), QPoint(520, 420));
    QTest::mouseMove(rig.view(), QPoint(600, 350));
    QTest::mouseRelease(rig.view(), Qt::LeftButton, {}, QPoint(600, 350));
    QTest::mouseMove(rig.view(), QPoint(800, 700));
    ASSERT_EQ(area.points[0], (AreaPoint{2000, 3000}));

    EXPECT_EQ(rig.blackFrame(before), 0);
    // The picture stands where the handle is now, as every repaint draws the nine of them.
    EXPECT_EQ(rig.blackFrame(QPoint(595, 345)), 34);
}

}  // namespace
}  // namespace avz
