// Editing on the main window's view and in the numeric input window through real mouse and key events: handle
// clicks and drags, coordinates of ten metres and more, the edge band of the view, the "Blue" scheme, the
// step panel fields, the log save and the area list.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "app/app_windows.h"
#include "app/sim_bench.h"
#include "areas/area_transfer.h"
#include "areas/numeric_input_window.h"
#include "support/scripted_dialogs.h"

namespace avz {
namespace {

using test::Shown;

const Shown kWriteQuestion{"AREA WILL BE WRITTEN.", "AREA", Buttons::OkCancel, Icon::Information};
const Shown kWriteDone{"AREA UPDATE COMPLETE.", "AREA", Buttons::Ok, Icon::Information};
const Shown kReadQuestion{"AREA WILL BE READ.", "AREA", Buttons::OkCancel, Icon::Information};
const Shown kReadDone{"AREA READING COMPLETE.", "AREA", Buttons::Ok, Icon::Information};
const Shown kExceeds{"DATA_EXCEEDS MAXIMUM RANGE", "AREA POINTS", Buttons::Ok, Icon::Warning};

struct Rig : test::SimBench {
    SystemClock clock;
    AppServices services{port, pump, dialogs, clock, settings, StartOptions{}, {}};
    AppWindows windows;
    TForm1* form = nullptr;

    Rig() {
        services.readerThread = false;
        port.attach("/dev/sim0", &sensor);
        windows = createAppWindows(services);
        // No port is listed: the start-up search finds nothing, and its questions are not what these tests
        // read.
        windows.form1->showAndDetect();
        dialogs.shown.clear();
        form = windows.form1.get();
        form->resize(1000, 800);
        form->SpeedButton11Click();
    }
    TForm1& main() { return *form; }
    TForm5& numeric() { return *windows.form5; }
    QWidget* view() const { return form->scanView(); }
    QAction* action(const char* name) const { return form->findChild<QAction*>(name); }
    QToolButton* button(const char* name) const { return form->findChild<QToolButton*>(name); }
    void connect() {
        ASSERT_TRUE(port.open("/dev/sim0", 19200));
        form->connectedOn(1);
        port.clearWritten();
    }
    void useModel(const std::string& name, int steps, int angle, int areas, int maxRange) {
        SensorModel& m = form->sensor().model;
        m.name = name;
        m.stepCount = steps;
        m.scanAngle = angle;
        m.areaCount = areas;
        m.maxRange = maxRange;
    }
    void setVertex1(AreaPoint p) {
        form->areas().table.at(0).points[0] = p;
        form->refreshCurrentArea();
    }
    // The pointer comes over `from`, the left button goes down there, the pointer moves to `to` and the
    // button comes up there: what a user's drag on the view delivers.
    void drag(QPoint from, QPoint to) {
        QTest::mouseMove(view(), from);
        QTest::mousePress(view(), Qt::LeftButton, {}, from);
        QTest::mouseMove(view(), (from + to) / 2);
        QTest::mouseMove(view(), to);
        QTest::mouseRelease(view(), Qt::LeftButton, {}, to);
    }
    void showNumeric() {
        action("NumericInput1")->trigger();
        ASSERT_TRUE(numeric().isVisible());
        numeric().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&numeric()));
    }
    // Replaces a line edit's text by typing, as a user who selected it all would.
    static void retype(QLineEdit* e, const char* text) {
        e->setFocus();
        QTest::keyClick(e, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(e, text);
    }
    QRgb pixel(int x, int y) const { return form->viewImage().pixel(x, y) & 0xFFFFFF; }
};

// ---- coordinates of ten metres and more

TEST(LongCoordinates, AnAreaOfTwelveMetresReadFromTheSensorIsWrittenBackWhole) {
    Rig rig;
    rig.connect();
    rig.useModel("KVR-38PT", 513, 180, 31, 12000);  // the range identification gives this model
    AreaPattern far;
    far.points[0] = AreaPoint{-12000, 3000};
    far.output2 = 11000;
    const AreaRecordWords empty = encodeRecord(AreaPattern{});
    rig.sensor.areas().setBlock("KVR-38PT", 1, encodeBlock({encodeRecord(far), empty, empty, empty}));
    rig.showNumeric();

    rig.dialogs.answer(Answer::Ok);
    QTest::mouseClick(rig.button("SpeedButton1"), Qt::LeftButton);  // "Area Read"
    ASSERT_EQ(rig.dialogs.shown, (std::vector<Shown>{kReadQuestion, kReadDone}));
    EXPECT_EQ(rig.main().areas().table.at(0).points[0], (AreaPoint{-12000, 3000}));
    EXPECT_EQ(rig.numeric().field(0)->text(), "-12000");
    EXPECT_EQ(rig.numeric().field(kOutput2Field)->text(), "11000");

    // "Area Write" runs "Set Area" over the fields first: what it sends is what they show.
    rig.dialogs.shown.clear();
    rig.dialogs.answer(Answer::Ok);
    QTest::mouseClick(rig.button("SpeedButton2"), Qt::LeftButton);
    ASSERT_EQ(rig.dialogs.shown, (std::vector<Shown>{kWriteQuestion, kWriteDone}));
    AreaPattern sent;
    decodeRecord(decodeBlock(rig.sensor.areas().block("KVR-38PT", 1))[0], 180, sent);
    EXPECT_EQ(sent.points[0], (AreaPoint{-12000, 3000}));
    EXPECT_EQ(sent.output2, 11000);
    EXPECT_EQ(rig.main().areas().table.at(0).points[0], (AreaPoint{-12000, 3000}));
}

TEST(LongCoordinates, AVertexDroppedAtTheLeftEdgeKeepsMinusTenMetresThroughSetArea) {
    Rig rig;
    rig.showNumeric();
    TForm5& n = rig.numeric();
    rig.main().activateWindow();
    rig.setVertex1({1000, 1000});
    // Released left of the view (the button held, the view keeps the mouse): -10600 limited to -10000.
    rig.drag({550, 450}, {-30, 450});
    EXPECT_EQ(rig.main().areas().table.at(0).points[0], (AreaPoint{-10000, 1000}));
    EXPECT_EQ(n.field(0)->text(), "-10000");

    n.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&n));
    QTest::mouseClick(n.field(1), Qt::LeftButton);  // entering a field enables "Set Area"
    ASSERT_TRUE(n.setAreaButton()->isEnabled());
    QTest::mouseClick(n.setAreaButton(), Qt::LeftButton);
    EXPECT_TRUE(n.allFieldsValid());
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_EQ(n.field(0)->text(), "-10000");
    EXPECT_EQ(rig.main().areas().table.at(0).points[0], (AreaPoint{-10000, 1000}));
}

TEST(LongCoordinates, TypingTakesFiveDigitsAndASign) {
    Rig rig;
    rig.showNumeric();
    QLineEdit* e = rig.numeric().field(2);
    const struct {
        const char* typed;
        const char* shown;
    } cases[] = {{"-123456", "-12345"}, {"1234567", "12345"}, {"+99999", "+99999"},
                 {"12a45x", "12a45"},   {"-", "-"},           {"--1", "--1"}};
    for (const auto& c : cases) {
        Rig::retype(e, c.typed);
        EXPECT_EQ(e->text(), c.shown) << c.typed;
    }
    // Text the program put there is shown whole and can be shortened by deleting.
    e->setText("-120000");
    EXPECT_EQ(e->text(), "-120000");
    e->setFocus();
    e->end(false);
    QTest::keyClick(e, Qt::Key_7);
    EXPECT_EQ(e->text(), "-120000");
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), "-12000");
}

// ---- handles: clicks, drops and drags that lose the mouse

TEST(HandleClicks, APressAndReleaseOnAHandleMovesNothingAndIsNoClickOnTheView) {
    Rig rig;
    TForm1& f = rig.main();
    rig.setVertex1({1000, 1000});  // handle at (545, 445), 10 x 9
    f.areas().table.at(0).output2 = 2000;
    f.refreshCurrentArea();                                          // Output 2 bar at (480, 397), 40 x 6
    QTest::mouseClick(rig.button("SpeedButton17"), Qt::LeftButton);  // "Zoom Up": a view click would zoom in
    ASSERT_EQ(f.view().zoomMode, ZoomMode::Up);
    rig.action("Hosei1")->setChecked(true);  // a view click would untick it
    const AreaPattern area = f.areas().table.at(0);
    f.areas().areasChanged = false;
    const QImage before = f.viewImage();

    // Near the corners of the vertex handle and of the bar: a drop at the pointer would move either.
    for (const QPoint at : {QPoint(546, 446), QPoint(554, 453), QPoint(481, 398), QPoint(519, 402)}) {
        QTest::mouseMove(rig.view(), at);
        QTest::mouseClick(rig.view(), Qt::LeftButton, {}, at);
        EXPECT_EQ(f.areas().table.at(0), area) << at.x() << "," << at.y();
        EXPECT_EQ(f.draggedHandle(), -1);
    }
    EXPECT_FALSE(f.areas().areasChanged);
    EXPECT_EQ(f.view().zoom, 0);
    EXPECT_TRUE(rig.action("Hosei1")->isChecked());
    EXPECT_EQ(f.viewImage(), before);

    // A drag that leaves the handle is a drag, wherever it ends; its release is still no click on the view.
    rig.drag({550, 450}, {600, 400});
    EXPECT_EQ(f.areas().table.at(0).points[0], (AreaPoint{2000, 2000}));
    EXPECT_TRUE(f.areas().areasChanged);
    EXPECT_EQ(f.view().zoom, 0);
}

TEST(HandleClicks, ADragEndsWhenAModalWindowTakesTheMouse) {
    Rig rig;
    TForm1& f = rig.main();
    rig.setVertex1({1000, 1000});
    f.areas().areasChanged = false;
    QTest::mouseMove(rig.view(), QPoint(550, 450));
    const QImage before = f.viewImage();
    QTest::mousePress(rig.view(), Qt::LeftButton, {}, QPoint(550, 450));
    QTest::mouseMove(rig.view(), QPoint(600, 400));
    ASSERT_EQ(f.draggedHandle(), 0);
    ASSERT_NE(f.viewImage(), before);  // the outline follows the pointer

    // A message box opens mid-drag: the window under the pointer is blocked, and the widget under the
    // pointer is told that the mouse has left it.
    QDialog box(&f);
    box.setModal(true);
    box.show();
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(rig.view(), &leave);
    EXPECT_EQ(f.draggedHandle(), -1);
    box.close();
    // The pointer moves on over the view with no button held: the handle stays where its vertex is.
    for (const QPoint at : {QPoint(650, 350), QPoint(700, 300)}) {
        QMouseEvent move(QEvent::MouseMove, at, rig.view()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(rig.view(), &move);
    }
    EXPECT_EQ(f.draggedHandle(), -1);
    EXPECT_EQ(f.areas().table.at(0).points[0], (AreaPoint{1000, 1000}));
    EXPECT_EQ(f.view().handles[0].left, 545);
    EXPECT_FALSE(f.areas().areasChanged);
    EXPECT_EQ(f.viewImage(), before);
}

TEST(HandleClicks, ADragWhoseReleaseTheViewNeverSawEndsAtTheNextMove) {
    Rig rig;
    TForm1& f = rig.main();
    rig.setVertex1({1000, 1000});
    const QImage before = f.viewImage();
    QTest::mousePress(rig.view(), Qt::LeftButton, {}, QPoint(550, 450));
    QTest::mouseMove(rig.view(), QPoint(600, 400));
    ASSERT_EQ(f.draggedHandle(), 0);
    // The button came up where the view did not see it; the pointer moves on over the view with no button.
    const QPoint at(650, 350);
    QMouseEvent move(QEvent::MouseMove, at, rig.view()->mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(rig.view(), &move);
    EXPECT_EQ(f.draggedHandle(), -1);
    EXPECT_EQ(f.areas().table.at(0).points[0], (AreaPoint{1000, 1000}));
    EXPECT_EQ(f.viewImage(), before);
}

TEST(HandleDrops, ADropWritesOnlyTheDroppedVertexAndThePartitionsIntoTheNumericWindow) {
    Rig rig;
    TForm5& n = rig.numeric();
    rig.setVertex1({1000, 1000});
    rig.main().areas().table.at(0).points[2] = {300, 400};
    rig.main().refreshCurrentArea();
    rig.showNumeric();
    rig.main().areas().table.at(0).output2 = 1500;
    rig.main().refreshCurrentArea();
    // Typed into vertex 3's x, not yet left.
    Rig::retype(n.field(4), "2500");
    rig.drag({550, 450}, {600, 400});
    EXPECT_EQ(n.field(0)->text(), "2000");
    EXPECT_EQ(n.field(1)->text(), "2000");
    EXPECT_EQ(n.field(4)->text(), "2500");
    EXPECT_EQ(n.field(5)->text(), "400");
    EXPECT_EQ(n.field(kOutput2Field)->text(), "1500");
    EXPECT_EQ(n.field(kOutput3Field)->text(), "0");
    // Leaving the typed field now commits it with the dropped vertex.
    n.field(4)->setFocus();
    QTest::keyClick(n.field(4), Qt::Key_Tab);
    EXPECT_EQ(rig.main().areas().table.at(0).points[0], (AreaPoint{2000, 2000}));
    EXPECT_EQ(rig.main().areas().table.at(0).points[2], (AreaPoint{2500, 400}));
}

TEST(HandleDrops, AShapeChosenInTheNumericWindowRedrawsTheZones) {
    // A triangle ahead of the sensor with an Output 2 zone from 2 m on.
    auto setUp = [](Rig& r) {
        AreaPattern& a = r.main().areas().table.at(0);
        a.points[0] = {-3000, 4000};
        a.points[1] = {3000, 4000};
        a.output2 = 2000;
        r.main().refreshCurrentArea();
    };
    Rig rig;
    setUp(rig);
    rig.showNumeric();
    QComboBox* shape = rig.numeric().shapeList();
    shape->setFocus();
    QTest::keyClick(shape, Qt::Key_Down);  // "Fan Shape"
    ASSERT_EQ(rig.main().areas().table.at(0).PartitionShape, kShapeFan);
    Rig ref;
    setUp(ref);
    ref.main().areas().table.at(0).PartitionShape = kShapeFan;
    ref.main().refreshCurrentArea();
    EXPECT_EQ(rig.main().scanView()->image(), ref.main().viewImage());
}

// ---- the active part of the view, measured in the main window

TEST(ViewEdges, TheBandsAreMeasuredInTheMainWindow) {
    Rig rig;
    TForm1& f = rig.main();
    const int viewTop = rig.view()->mapTo(&f, QPoint(0, 0)).y();
    ASSERT_GE(viewTop + 10, 50);  // the menu bar and toolbar take the window's top band
    // 10 pixels down the view: a read-out.
    QTest::mouseMove(rig.view(), QPoint(600, 10));
    EXPECT_EQ(f.panelText(2).left(32), "Coordinate: [x: 2000  y: 9800]  ");

    // 95 pixels above the window's bottom edge: panning ends, nothing is read out.
    const int low = f.height() - 95 - viewTop;
    ASSERT_LT(low, rig.view()->height());
    QTest::mouseMove(rig.view(), QPoint(600, 400));
    QTest::mousePress(rig.view(), Qt::LeftButton, {}, QPoint(600, 400));
    QTest::mouseMove(rig.view(), QPoint(610, 400));
    ASSERT_TRUE(f.view().panning());
    const QString readOut = f.panelText(2);
    QTest::mouseMove(rig.view(), QPoint(620, low));
    EXPECT_FALSE(f.view().panning());
    EXPECT_EQ(f.panelText(2), readOut);
    QTest::mouseRelease(rig.view(), Qt::LeftButton, {}, QPoint(620, low));
}

// ---- "Blue"

TEST(ColourSchemes, BlueShowsTheViewInTheInactiveCaptionTextColour) {
    Rig rig;
    TForm1& f = rig.main();
    QMenu* colour = f.findChild<QMenu*>("Color1");
    QAction* blue = rig.action("Blue1");
    ASSERT_NE(blue, nullptr);
    if (colour) {
        colour->popup(QPoint(0, 0));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(colour));
        QTest::mouseClick(colour, Qt::LeftButton, {}, colour->actionGeometry(blue).center());
    } else {
        blue->trigger();
    }
    ASSERT_TRUE(blue->isChecked());
    EXPECT_EQ(f.palette().color(QPalette::Window), QColor(101, 163, 228));
    // A spot between the grid lines shows the background; the picture is not black.
    EXPECT_EQ(rig.pixel(525, 125), 0x434E54u);
    int black = 0, all = 0;
    for (int y = 0; y < f.viewImage().height(); y += 7)
        for (int x = 0; x < f.viewImage().width(); x += 7, ++all) black += rig.pixel(x, y) == 0 ? 1 : 0;
    EXPECT_LT(black * 8, all) << black << " of " << all;  // the grid and the axes, no more
}

// ---- step panel fields, left by the user only

TEST(StepFields, CheckedWhenTheUserLeavesThemNotWhenAMenuOrAnotherWindowBorrowsTheFocus) {
    Rig rig;
    TForm1& f = rig.main();
    rig.useModel("KVR-38PT", 513, 180, 31, 10000);
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    rig.action("StepData")->trigger();
    QLineEdit* from = f.fromField();
    Rig::retype(from, "600");
    ASSERT_TRUE(from->hasFocus());

    // A menu opens over the field and closes again.
    QMenu* view = f.findChild<QMenu*>("View1");
    ASSERT_NE(view, nullptr);
    view->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    view->close();
    // Another window takes the activation and gives it back.
    QWidget other;
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_EQ(from->text(), "600");

    // The user leaves it for the "To" field: reported once.
    QTest::keyClick(from, Qt::Key_Tab);
    EXPECT_EQ(rig.dialogs.shown,
              (std::vector<Shown>{{"Invalid Data Step!", "Error", Buttons::Ok, Icon::Error}}));
    EXPECT_EQ(from->text(), "256");

    // A short text is padded only when the user leaves the field.
    rig.dialogs.shown.clear();
    Rig::retype(f.toField(), "5");
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(f.toField()->text(), "5");
    QTest::mouseClick(from, Qt::LeftButton);
    EXPECT_EQ(f.toField()->text(), "005");
    EXPECT_EQ(f.toStep(), 5);
    EXPECT_TRUE(rig.dialogs.shown.empty());
}

TEST(StepFields, TheAreaListStaysInUseWhileAMenuBorrowsTheFocus) {
    Rig rig;
    TForm1& f = rig.main();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    QTest::mouseClick(f.areaList()->lineEdit(), Qt::LeftButton);
    ASSERT_TRUE(f.comboInUse());
    QMenu* view = f.findChild<QMenu*>("View1");
    view->popup(QPoint(10, 10));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view));
    view->close();
    EXPECT_TRUE(f.comboInUse());
    f.FormMouseWheelUp();
    EXPECT_EQ(f.view().zoom, 0);  // zoom is ignored while the list is in use
    // Leaving it for the view ends the use.
    QTest::mouseClick(rig.view(), Qt::LeftButton, {}, QPoint(700, 300));
    EXPECT_FALSE(f.comboInUse());
}

// ---- log panes

TEST(LogPanes, SavedWithCrLfBetweenTheirLines) {
    Rig rig;
    TForm1& f = rig.main();
    QTemporaryDir dir;
    rig.action("Buffer1")->trigger();
    f.showDebugCommand("V\n$G\n");
    f.appendDebugMemo("$G00abc");
    f.appendDebugMemo("$G00def");
    const std::string base = dir.path().toStdString() + "/log";
    rig.dialogs.nextSave(base);
    QTest::mouseClick(f.saveLogButton(), Qt::LeftButton);
    QFile written(QString::fromStdString(base + ".txt"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray text = written.readAll();
    EXPECT_TRUE(text.endsWith("$G00abc\r\n$G00def\r\n\r\n")) << text.toStdString();
    EXPECT_FALSE(text.contains("\r\r"));
    EXPECT_EQ(text.count('\n'), text.count("\r\n"));
}

// ---- small: the focus after a limited value, the area list's two characters

TEST(SetArea, AValueLimitedToTheRangeGetsTheFocus) {
    Rig rig;
    TForm5& n = rig.numeric();
    rig.showNumeric();
    Rig::retype(n.field(0), "8000");
    QTest::keyClick(n.field(0), Qt::Key_Tab);
    ASSERT_EQ(rig.main().areas().table.at(0).points[0].x, 8000);
    // A model of a shorter range: "Set Area" limits the value to it and leaves the focus on that field.
    rig.action("KVR38PT621")->trigger();
    ASSERT_EQ(rig.main().sensor().model.maxRange, 5500);
    QTest::mouseClick(n.field(3), Qt::LeftButton);
    QTest::mouseClick(n.setAreaButton(), Qt::LeftButton);
    EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kExceeds});
    EXPECT_EQ(n.field(0)->text(), "5500");
    EXPECT_EQ(rig.main().areas().table.at(0).points[0].x, 5500);
    EXPECT_TRUE(n.allFieldsValid());
    EXPECT_TRUE(n.field(0)->hasFocus());
}

TEST(AreaList, TakesTwoTypedCharactersAndShowsItsItemsWhole) {
    Rig rig;
    TForm1& f = rig.main();
    f.areaList()->setCurrentIndex(11);
    EXPECT_EQ(f.areaList()->currentText(), "Area 12");
    QLineEdit* e = f.areaList()->lineEdit();
    Rig::retype(e, "123");
    EXPECT_EQ(e->text(), "12");
    // Typing on into a longer text is refused; deleting from it is not.
    f.areaList()->setCurrentIndex(11);
    e->setFocus();
    e->end(false);
    QTest::keyClick(e, Qt::Key_3);
    EXPECT_EQ(e->text(), "Area 12");
    QTest::keyClick(e, Qt::Key_Backspace);
    EXPECT_EQ(e->text(), "Area 1");
}

}  // namespace
}  // namespace avz
