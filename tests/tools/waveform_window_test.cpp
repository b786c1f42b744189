// TForm7 offscreen: its controls and captions, the colours its grid draws (the AGC cell aqua in the open FRAM
// editor's yellow zone), typing into the Step, APD and sheet fields with real key and mouse events, the
// choices clicked, and the wheel that scrolls while the top panel stays at the top.
#include "tools/waveform_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <cstdio>

#include "tools/inspection_replies.h"
#include "tools/waveform_host.h"

namespace avz {
namespace {

using test::Shown;

// Groups what one form needs. Members initialise in declaration order, so `state` must come before
// `form`, and `form` before `host`, which is built from `form.waveform()`. `decoder` is bound to
// `state`, the same state the form gets in `attach`.
struct FormRig {
    InspectionState state;
    TForm7 form;
    test::WaveformTestHost host{form.waveform()};
    InspectionDecoder decoder{state};

    explicit FormRig(const std::string& model = "KVR-38PT", int stepCount = 512) {
        host.model.name = model;
        host.model.stepCount = stepCount;
        // Half the step count: with the default 512 steps this is 256, the text the Step field
        // holds in the start-state test.
        host.model.frontStep = stepCount / 2;
        form.attach(&host, state);
        // Text without anti-aliasing, so its pixels carry the pen's colour exactly.
        QFont f = form.grid()->font();
        f.setStyleStrategy(QFont::NoAntialias);
        form.grid()->setFont(f);
    }
    // Key and focus checks need an exposed, active window, so each test calls this before typing.
    // A failed ASSERT here ends only this helper, not the calling test.
    void show() {
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }
    // Each pass decodes a reply built from `kFields` and the Step field's current text, so the
    // reply follows what the operator typed. The form refreshes once, after the last sample.
    void sample(int times = 1) {
        for (int i = 0; i < times; ++i)
            decoder.decode(test::inspectionReply(test::kFields, form.waveform().stepText()));
        form.refresh();
    }
    // Takes the column first, like `grid.cell(column, row)`, and swaps the order for
    // `model()->index(row, column)`.
    QRect cellRect(int column, int row) const {
        return form.grid()->visualRect(form.grid()->model()->index(row, column));
    }
    // Grabs only the viewport, whose coordinates are the ones `visualRect` returns, so `cellRect`
    // can index this image directly.
    QImage gridImage() const { return form.grid()->viewport()->grab().toImage(); }
    // Leaves a field the way the operator does: the focus moves on with Tab.
    void typeInto(QLineEdit* edit, const QString& text) {
        // The click gives the field focus and `selectAll` makes the typed text replace the old
        // one. The Tab then runs the field's leave handling.
        QTest::mouseClick(edit, Qt::LeftButton);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Tab);
    }
};

// Counts exact RGB matches in a cell. Both loops stop before `bottom()` and `right()`, so the
// cell's last row and column are skipped; for a rect spanning x 0..99, x runs 0..98.
int pixelsOf(const QImage& image, const QRect& cell, QColor c) {
    int n = 0;
    for (int y = cell.top(); y < cell.bottom(); ++y)
        for (int x = cell.left(); x < cell.right(); ++x)
            if (image.pixelColor(x, y).rgb() == c.rgb()) ++n;
    return n;
}

// Pure colours compared by exact RGB, which only works because the rig turns text anti-aliasing
// off.
const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kLime(0, 255, 0), kAqua(0, 255, 255), kRed(255, 0, 0),
    kYellow(255, 255, 0);

TEST(WaveformWindowGui, ControlsCaptionsAndStartState) {
    FormRig rig;
    TForm7& f = rig.form;
    EXPECT_EQ(f.windowTitle(), "WaveForm");
    ASSERT_EQ(f.pages()->count(), 2);
    EXPECT_EQ(f.pages()->tabText(0), "Waveform Data");
    EXPECT_EQ(f.pages()->tabText(1), "Reflector Settings");
    EXPECT_EQ(f.labeledEditLabel(1)->text(), " Step :");
    EXPECT_EQ(f.labeledEdit(1)->text(), "256");

    // Buttons by their number in the form, with captions as shown; "Set FRAM " keeps its trailing
    // space.
    const std::pair<int, const char*> buttons[] = {
        {1, "Set"},  {2, "Start"}, {3, "Stop"}, {4, "Transmit"}, {5, "Set FRAM "},
        {6, "Save"}, {7, "Start"}, {8, "Stop"}, {9, "Record"},   {10, "Calculate"}};
    for (const auto& [k, caption] : buttons) {
        ASSERT_NE(f.button(k), nullptr) << k;
        EXPECT_EQ(f.button(k)->text(), caption) << k;
        EXPECT_EQ(f.button(k)->objectName(), QString("Button%1").arg(k));
        // At the start only "Stop" (3) and "Transmit" (4) are disabled.
        EXPECT_EQ(f.button(k)->isEnabled(), k != 3 && k != 4) << k;
    }
    // Radio numbers follow the form's own numbering, not the table's order; `checked` is the start
    // state of each.
    struct Radio {
        int k;
        const char* caption;
        bool checked;
    } radios[] = {{14, "Origin Data", true}, {15, "Hosei Data", false}, {1, "Old Version", false},
                  {4, "RETRO", true},        {5, "OHT", false},         {13, "White Sheet", false},
                  {6, "1.4m", true},         {7, "3.2m", false},        {8, "6.0m", false},
                  {9, "5.0m", false},        {10, "3.4m", false},       {11, "6.2m", false},
                  {12, "8.0m", false}};
    for (const Radio& r : radios) {
        ASSERT_NE(f.radioButton(r.k), nullptr) << r.k;
        EXPECT_EQ(f.radioButton(r.k)->text(), r.caption) << r.k;
        EXPECT_EQ(f.radioButton(r.k)->isChecked(), r.checked) << r.k;
    }
    // Before `show` the labels read " [3, k-1]", so k = 2 gives " [3, 1]" and k = 9 gives " [3,
    // 8]".
    for (int k = 2; k <= 9; ++k) EXPECT_EQ(f.labeledEditLabel(k)->text(), QString(" [3, %1]").arg(k - 1));
    const std::pair<int, const char*> apd[] = {
        {10, "Std. APD"}, {11, "M-Rate"}, {12, "Result"}, {13, "Setting Parameter  =   "}};
    for (const auto& [k, label] : apd) EXPECT_EQ(f.labeledEditLabel(k)->text(), label);
    EXPECT_EQ(f.labeledEdit(10)->text(), "140.0");
    EXPECT_EQ(f.labeledEdit(11)->text(), "100.0");
    auto* group = f.findChild<QGroupBox*>("GroupBox3");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "APD Setting");
    EXPECT_TRUE(group->isAncestorOf(f.labeledEdit(10)));
    EXPECT_TRUE(group->isAncestorOf(f.button(10)));
    // Every sheet cell is named `Edit1` up to `Edit<kCells>` and starts at "0".
    for (int k = 1; k <= ReflectorSheet::kCells; ++k) {
        ASSERT_NE(f.sheetEdit(k), nullptr) << k;
        EXPECT_EQ(f.sheetEdit(k)->objectName(), QString("Edit%1").arg(k));
        EXPECT_EQ(f.sheetEdit(k)->text(), "0") << k;
    }
    QStringList panels;
    // The panel captions are found by text among all of the form's labels, so their order and
    // parents do not matter here.
    for (QLabel* l : f.findChildren<QLabel*>()) panels << l->text();
    for (const char* t : {"DIST", "AGC", "Max", "Min"}) EXPECT_TRUE(panels.contains(t)) << t;
    // The sheet: a row a group, its cells to the right of the row's label, a column a quantity.
    QLabel* retro32 = f.sheetRowLabel(Reflector::Retro, Distance::M3_2);
    ASSERT_NE(retro32, nullptr);
    EXPECT_EQ(retro32->text(), "RETRO  3.2m");
    // `reflectorGroup` gives the cell numbers of one row of the sheet; ASSERT_TRUE checks it found
    // one before `g->` is used.
    const auto g = reflectorGroup(Reflector::Retro, Distance::M3_2);
    ASSERT_TRUE(g);
    // Same y means the same row. The AGC cell lies left of Max and right of the row label.
    EXPECT_EQ(f.sheetEdit(g->agcF0)->y(), f.sheetEdit(g->minF1)->y());
    EXPECT_LT(f.sheetEdit(g->agcF0)->x(), f.sheetEdit(g->maxF0)->x());
    EXPECT_GT(f.sheetEdit(g->agcF0)->x(), retro32->geometry().right());

    QTableView* grid = f.grid();
    EXPECT_EQ(grid->model()->columnCount(), kInspectionGridColumns);
    EXPECT_EQ(grid->model()->rowCount(), kInspectionGridRows);
    // The grid never takes focus, so clicks and Tab presses go to the fields around it.
    EXPECT_EQ(grid->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(grid->columnWidth(0), TForm7::kGridFirstColumnWidth);
    EXPECT_EQ(grid->columnWidth(5), TForm7::kGridColumnWidth);
    EXPECT_EQ(grid->palette().color(QPalette::Base), kBlack);
    EXPECT_EQ(grid->palette().color(QPalette::Text), kYellow);

    // Shown for the "KVR-38PT": the front step, the model's labels, "Set" focused.
    rig.host.model.frontStep = 300;
    // `frontStep` is changed before `show`, and the Step field shows the new 300.
    rig.show();
    EXPECT_EQ(f.labeledEdit(1)->text(), "300");
    EXPECT_TRUE(rig.host.checked);
    // For this model the OHT choice and its sheet rows are captioned "White Refl.".
    EXPECT_EQ(f.radioButton(5)->text(), "White Refl.");
    EXPECT_EQ(f.sheetRowLabel(Reflector::Oht, Distance::M5_0)->text(), "White Refl.  5.0m");
    // The labels for k = 2..9 in order, read as `labels[k - 2]`.
    const char* labels[] = {"[2, 11]", "[2, 13]", "[2, 14]", "[2, 15]",
                            "[3, 0]",  "[3, 1]",  "[3, 2]",  "[3, 3]"};
    for (int k = 2; k <= 9; ++k) EXPECT_EQ(f.labeledEditLabel(k)->text(), labels[k - 2]);
    EXPECT_TRUE(f.button(1)->hasFocus());
    // Each tab focuses its own start.
    f.pages()->setCurrentIndex(1);
    EXPECT_TRUE(f.button(7)->hasFocus());
    f.pages()->setCurrentIndex(0);
    EXPECT_TRUE(f.button(1)->hasFocus());

    // Screenshots are taken only when AVZ_SHOTS names a directory. The short waits let the layout
    // settle after each resize before grabbing.
    if (const char* shots = std::getenv("AVZ_SHOTS")) {
        rig.sample(3);
        f.resize(720, 760);
        QTest::qWait(50);
        f.grab().save(QString(shots) + "/form7_waveform.png");
        f.pages()->setCurrentIndex(1);
        f.grab().save(QString(shots) + "/form7_reflector.png");
        f.resize(400, 400);
        QTest::qWait(50);
        // Scrolls the small form down 200 so the shot shows the panel held at the top.
        f.scrollArea()->verticalScrollBar()->setValue(200);
        f.grab().save(QString(shots) + "/form7_small_scrolled.png");
    }
}

TEST(WaveformWindowGui, GridColoursAndTheAgcCellInTheYellowZone) {
    FormRig rig;
    rig.show();
    rig.sample(100);  // the temperature verdict comes with the hundredth sample
    const QImage image = rig.gridImage();
    // Black background everywhere; row 0 white; columns 1 and 2 lime from row 2; column 5 red, but yellow in
    // rows 22, 24 and 26; the temperature verdict lime on "OK o".
    const QRect step = rig.cellRect(1, 0);
    // The step cell's inner bottom-right pixel is taken as background, away from its text.
    EXPECT_EQ(image.pixelColor(step.right() - 1, step.bottom() - 1), kBlack);
    EXPECT_GT(pixelsOf(image, step, kWhite), 0);
    // The ASSERT makes sure row text exists, so the pixel counts below cannot pass on an empty
    // cell.
    for (int row : {27, 28, 30}) {
        ASSERT_FALSE(rig.state.grid.cell(2, row).empty()) << row;
        EXPECT_GT(pixelsOf(image, rig.cellRect(1, row), kLime), 0) << row;
        EXPECT_EQ(pixelsOf(image, rig.cellRect(1, row), kYellow), 0) << row;
        EXPECT_GT(pixelsOf(image, rig.cellRect(2, row), kLime), 0) << row;
        EXPECT_GT(pixelsOf(image, rig.cellRect(3, row), kYellow), 0) << row;
    }
    EXPECT_GT(pixelsOf(image, rig.cellRect(1, 2), kLime), 0);
    ASSERT_FALSE(rig.state.grid.cell(5, 2).empty());
    EXPECT_GT(pixelsOf(image, rig.cellRect(5, 2), kRed), 0);
    // Rows 22, 24 and 26 are checked only when they hold text; there they must be yellow with no
    // red.
    for (int row : {22, 24, 26})
        if (!rig.state.grid.cell(5, row).empty()) {
            EXPECT_GT(pixelsOf(image, rig.cellRect(5, row), kYellow), 0) << row;
            EXPECT_EQ(pixelsOf(image, rig.cellRect(5, row), kRed), 0) << row;
        }
    ASSERT_EQ(rig.state.grid.cell(5, 31), "OK o");
    EXPECT_GT(pixelsOf(image, rig.cellRect(5, 31), kLime), 0);
    EXPECT_EQ(pixelsOf(image, rig.cellRect(5, 31), kRed), 0);
    // The text starts two pixels in from the cell's left and top edges.
    const QRect c = rig.cellRect(1, 2);
    // `1 << 20` is larger than any offset in a cell. If no lime pixel is found, `left` stays at it
    // and the `EXPECT_LE(left, 4)` fails.
    int left = 1 << 20, top = 1 << 20;
    for (int y = c.top(); y < c.bottom(); ++y)
        for (int x = c.left(); x < c.right(); ++x)
            if (image.pixelColor(x, y).rgb() == kLime.rgb()) {
                left = std::min(left, x - c.left());
                top = std::min(top, y - c.top());
            }
    EXPECT_GE(left, 2);
    EXPECT_LE(left, 4);
    EXPECT_GE(top, 2);

    // The AGC cell (column 5, row 18) turns aqua while the FRAM editor is open and its value lies between
    // words 12 and 13, and red again when the editor closes or the value leaves the zone.
    const std::string agc = rig.state.grid.cell(5, 18);
    ASSERT_FALSE(agc.empty());
    // The AGC text is parsed as hex. `%04lx` writes at least four zero-padded hex digits, so a
    // value 0x1a3 gives low "01a2" and high "01a4".
    const unsigned long value = std::stoul(agc, nullptr, 16);
    char low[8], high[8], above[8];
    std::snprintf(low, sizeof low, "%04lx", value - 1);
    std::snprintf(high, sizeof high, "%04lx", value + 1);
    std::snprintf(above, sizeof above, "%04lx", value + 1);
    // Words 12 and 13 bracket the value by one on each side, so the value lies inside the zone.
    rig.host.fram.setWord(12, low);
    rig.host.fram.setWord(13, high);
    const QRect agcCell = rig.cellRect(5, 18);
    EXPECT_GT(pixelsOf(rig.gridImage(), agcCell, kRed), 0);  // editor closed
    // The zone colour takes effect only once the editor is open and the grid is refreshed.
    rig.host.framOpen = true;
    rig.form.refresh();
    EXPECT_GT(pixelsOf(rig.gridImage(), agcCell, kAqua), 0);
    EXPECT_EQ(pixelsOf(rig.gridImage(), agcCell, kRed), 0);
    // The cell above, row 17, stays without aqua, so the colour belongs only to the AGC cell.
    EXPECT_EQ(pixelsOf(rig.gridImage(), rig.cellRect(5, 17), kAqua), 0);
    // Word 12 becomes value + 1, so the zone starts above the value even though word 13 is "ffff".
    rig.host.fram.setWord(12, above);
    rig.host.fram.setWord(13, "ffff");
    rig.form.refresh();
    EXPECT_EQ(pixelsOf(rig.gridImage(), agcCell, kAqua), 0);
    EXPECT_GT(pixelsOf(rig.gridImage(), agcCell, kRed), 0);
}

TEST(WaveformWindowGui, TypingTheStepPadsItOrRefusesIt) {
    FormRig rig;
    rig.show();
    QLineEdit* step = rig.form.labeledEdit(1);
    // A single digit is padded to three, both in the field and in `state.inputs`. Leaving the
    // field turns `checked` back on without a dialog.
    rig.typeInto(step, "7");
    EXPECT_EQ(step->text(), "007");
    EXPECT_EQ(rig.state.inputs.stepText, "007");
    EXPECT_TRUE(rig.host.checked);
    EXPECT_TRUE(rig.host.dialogs.shown.empty());

    // Typing pauses the requests at the first key; leaving with a letter in it refuses the text.
    QTest::mouseClick(step, Qt::LeftButton);
    step->selectAll();
    QTest::keyClicks(step, "12");
    EXPECT_FALSE(rig.host.checked);
    // While typing, grid cell (1, 0) shows the text as typed, padded on the left to seven
    // characters.
    EXPECT_EQ(rig.state.grid.cell(1, 0), "     12");
    QTest::keyClicks(step, "a");
    // Polling is cleared by hand first, so the check after the Tab shows that the refusal turns it
    // back on.
    rig.host.polling = false;
    QTest::keyClick(step, Qt::Key_Tab);
    EXPECT_EQ(rig.host.dialogs.shown,
              (std::vector<Shown>{{"Invalid Data Step!", "Error", Buttons::Ok, Icon::Error}}));
    // The refused text is replaced by "256".
    EXPECT_EQ(step->text(), "256");
    EXPECT_FALSE(rig.host.checked);
    EXPECT_TRUE(rig.host.polling);

    // With 512 steps, 1234 is also refused and the field goes back to "256", here with `checked`
    // set again.
    rig.typeInto(step, "1234");
    EXPECT_EQ(step->text(), "256");
    EXPECT_TRUE(rig.host.checked);
}

TEST(WaveformWindowGui, ApdFieldsPausePollingWhileFocusedAndTakeTheirDefaults) {
    FormRig rig;
    rig.show();
    rig.form.pages()->setCurrentIndex(1);
    QLineEdit* stdApd = rig.form.labeledEdit(10);
    QLineEdit* rate = rig.form.labeledEdit(11);
    // A click that focuses "Std. APD" pauses polling at once, before any key.
    QTest::mouseClick(stdApd, Qt::LeftButton);
    EXPECT_TRUE(stdApd->hasFocus());
    EXPECT_FALSE(rig.host.polling);
    stdApd->selectAll();
    // A lone "." is not a number; on leaving, the field takes "140".
    QTest::keyClicks(stdApd, ".");
    // Tab moves on into "M-Rate", which pauses polling again; a click on "Stop" leaves both.
    QTest::keyClick(stdApd, Qt::Key_Tab);
    EXPECT_EQ(stdApd->text(), "140");
    EXPECT_TRUE(rate->hasFocus());
    EXPECT_FALSE(rig.host.polling);
    // Clicking "Stop" on the reflector page moves the focus out of both fields, and polling
    // resumes.
    QTest::mouseClick(rig.form.button(8), Qt::LeftButton);
    EXPECT_TRUE(rig.host.polling);

    struct Case {
        const char* typed;
        const char* kept;
    } cases[] = {{"000", "100"}, {"0.0", "0.0"}, {"1.2.3", "100"}, {"12a", "100"}, {"95.5", "95.5"}};
    for (const Case& c : cases) {
        rig.typeInto(rate, c.typed);
        EXPECT_EQ(rate->text(), c.kept) << c.typed;
        EXPECT_EQ(rig.state.inputs.magRateText, c.kept) << c.typed;
        EXPECT_TRUE(rig.host.polling) << c.typed;
    }

    // Closed while "M-Rate" has the focus: polling is on again, and "WaveForm" unchecked.
    QTest::mouseClick(rate, Qt::LeftButton);
    EXPECT_FALSE(rig.host.polling);
    rig.form.close();
    EXPECT_TRUE(rig.host.polling);
    EXPECT_FALSE(rig.host.checked);
}

TEST(WaveformWindowGui, ClickedChoicesSelectTheirReflectorAndRestartTheStatistics) {
    FormRig rig;
    rig.show();
    rig.form.pages()->setCurrentIndex(1);
    // Three samples set the statistics count to 3, so the reset to 0 after the click is visible.
    rig.sample(3);
    ASSERT_EQ(rig.state.stats.count, 3);
    // Choosing 5.0m also checks radio 5, the OHT reflector. The statistics restart, and "Stop" (3)
    // becomes enabled.
    QTest::mouseClick(rig.form.radioButton(9), Qt::LeftButton);  // "5.0m"
    EXPECT_TRUE(rig.form.radioButton(9)->isChecked());
    EXPECT_TRUE(rig.form.radioButton(5)->isChecked());
    EXPECT_EQ(rig.state.stats.count, 0);
    EXPECT_TRUE(rig.form.button(3)->isEnabled());
    // The distance chosen already, clicked again, still starts afresh.
    rig.sample(2);
    QTest::mouseClick(rig.form.radioButton(9), Qt::LeftButton);
    EXPECT_EQ(rig.state.stats.count, 0);
    // "White Sheet" selects its distance, 6.2m, and "1.4m" in turn selects RETRO.
    QTest::mouseClick(rig.form.radioButton(13), Qt::LeftButton);  // "White Sheet"
    EXPECT_TRUE(rig.form.radioButton(11)->isChecked());           // "6.2m"
    QTest::mouseClick(rig.form.radioButton(6), Qt::LeftButton);   // "1.4m"
    EXPECT_TRUE(rig.form.radioButton(4)->isChecked());

    // Reflector Stop pauses the requests and offers Transmit; Transmit with the editor closed only disables.
    QTest::mouseClick(rig.form.button(8), Qt::LeftButton);
    EXPECT_FALSE(rig.host.checked);
    rig.form.pages()->setCurrentIndex(0);
    EXPECT_TRUE(rig.form.button(4)->isEnabled());
    // Word 28 is kept so the test can show that Transmit with the editor closed writes nothing to
    // FRAM.
    const std::string word28 = rig.host.fram.word(28);
    QTest::mouseClick(rig.form.button(4), Qt::LeftButton);
    EXPECT_FALSE(rig.form.button(3)->isEnabled());
    EXPECT_FALSE(rig.form.button(4)->isEnabled());
    EXPECT_EQ(rig.host.fram.word(28), word28);
}

TEST(WaveformWindowGui, ASheetCellTypedWithoutANumberStopsSetFram) {
    // A second model with 1080 steps, so the sheet check runs with a different model from the
    // other tests.
    FormRig rig("KVR-W61", 1080);
    rig.show();
    rig.form.pages()->setCurrentIndex(1);
    // A snapshot of all FRAM words, compared after the refused Set FRAM.
    const std::vector<std::string> before = rig.host.fram.words();
    const auto g = reflectorGroup(Reflector::Retro, Distance::M6_0);
    ASSERT_TRUE(g);
    // Leaving a sheet cell does not check it: "12x" is stored as typed, and the check comes with
    // Set FRAM.
    rig.typeInto(rig.form.sheetEdit(g->maxF0), "12x");
    EXPECT_EQ(rig.state.sheet.text(g->maxF0), "12x");
    QTest::mouseClick(rig.form.button(5), Qt::LeftButton);
    EXPECT_EQ(rig.host.dialogs.shown,
              (std::vector<Shown>{{"     ERROR DATA     \n\n", "ERROR", Buttons::Ok, Icon::None}}));
    EXPECT_EQ(rig.host.fram.words(), before);
    // After the refusal, fields 2 to 9 are all empty.
    for (int k = 2; k <= 9; ++k) EXPECT_EQ(rig.form.labeledEdit(k)->text(), "") << k;
}

TEST(WaveformWindowGui, TheWheelScrollsByFiveAndThePanelStaysOnTop) {
    FormRig rig;
    // Resized before showing, so the content is taller than the viewport and the bar has room to
    // move.
    rig.form.resize(400, 400);
    rig.show();
    QScrollBar* bar = rig.form.scrollArea()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 20);
    QWidget* viewport = rig.form.scrollArea()->viewport();
    // Builds a wheel event at local point (20, 100). Its global y is `screenY`, so a test can put
    // the pointer inside or below the window.
    const auto wheel = [&](QWidget* target, int delta, int screenY) {
        const QPoint local(20, 100);
        QWheelEvent e(QPointF(local), QPointF(QPoint(target->mapToGlobal(local).x(), screenY)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(target, &e);
    };
    const int inside = rig.form.frameGeometry().top() + 150;
    const auto panelTop = [&] { return rig.form.topPanel()->mapTo(viewport, QPoint(0, 0)).y(); };
    // One notch down (-120) moves the bar by 5, and the top panel stays pinned at viewport y 0.
    wheel(viewport, -120, inside);
    EXPECT_EQ(bar->value(), 5);
    EXPECT_EQ(panelTop(), 0);
    // A wheel over the grid scrolls the outer area by the same 5, not the grid itself.
    wheel(rig.form.grid()->viewport(), -120, inside);
    EXPECT_EQ(bar->value(), 10);
    EXPECT_EQ(panelTop(), 0);
    wheel(viewport, 120, inside);
    EXPECT_EQ(bar->value(), 5);
    // The pointer below the window: nothing moves.
    wheel(viewport, -120, rig.form.frameGeometry().bottom() + 40);
    EXPECT_EQ(bar->value(), 5);
    // Scrolled by the bar itself, the panel follows too and stays in front of the pages.
    bar->setValue(bar->maximum());
    EXPECT_EQ(panelTop(), 0);
    // The centre is in the parent's coordinates, which `childAt` expects. The widget found there
    // must be the panel or inside it, so the panel is drawn over the pages.
    const QPoint inPanel = rig.form.topPanel()->geometry().center();
    EXPECT_EQ(rig.form.topPanel()->parentWidget()->childAt(inPanel)->window(), &rig.form);
    EXPECT_TRUE(rig.form.topPanel()->isAncestorOf(rig.form.topPanel()->parentWidget()->childAt(inPanel)) ||
                rig.form.topPanel()->parentWidget()->childAt(inPanel) == rig.form.topPanel());
}

}  // namespace
}  // namespace avz
