// The FRAM editor window and the mode select window offscreen: layout, captions, the grid's colours read from
// its pixels, the hover help, typing into cells with real key and mouse events, and the mode select controls.
#include <gtest/gtest.h>

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include "fram_rig.h"
#include "sim/sim_fram.h"
#include "tools/fram_editor_window.h"
#include "tools/mode_select_window.h"

namespace avz {
namespace {

using test::Shown;

// Routes FRAM replies into a real, shown TForm6. useEditor makes the form's editor the rig's
// target(), so whatever the reader hands to the dispatcher ends up in the window's grid rather
// than in the rig's own editor. The font is changed before show(), so the first paint already uses
// it.
struct WindowRig : test::FramRig {
    TForm6 form;
    WindowRig() {
        // framReply, modeFramEditor and the button-enable callbacks all go through target().
        // Without this switch the window would never see a read result.
        useEditor(form.editor());
        // Text without anti-aliasing, so its pixels carry the pen's colour exactly.
        QFont f = form.grid()->font();
        f.setStyleStrategy(QFont::NoAntialias);
        form.grid()->setFont(f);
        // The window is shown and exposed before any test grabs pixels; an unexposed viewport
        // would give an image with nothing painted in it.
        form.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    // Takes (column, row), the same order as the grid's help and the editor's words, while the
    // model's index() takes the row first. The rectangle is relative to the viewport, which is
    // exactly what gridImage grabs, so it indexes the image directly.
    QRect cellRect(int column, int row) const {
        return form.grid()->visualRect(form.grid()->model()->index(row, column));
    }
    QPoint cellCentre(int column, int row) const { return cellRect(column, row).center(); }
    QImage gridImage() const { return form.grid()->viewport()->grab().toImage(); }
};

// The pixels of a cell (without its grid lines) that have colour c, and the first of them from left and top.
struct Pixels {
    // Both offsets start at 1 << 20 (1048576), so the first matching pixel always lowers them.
    // They only mean something when count > 0, which is why every caller checks count first.
    int count = 0;
    int left = 1 << 20;
    int top = 1 << 20;
};
Pixels pixelsOf(const QImage& image, const QRect& cell, QColor c) {
    Pixels p;
    // QRect's right() and bottom() are inclusive (left + width - 1). Stopping before them drops
    // the last column and row, where the grid line is drawn. For a cell 40 wide at x = 100, x runs
    // from 100 to 138.
    for (int y = cell.top(); y < cell.bottom(); ++y)
        for (int x = cell.left(); x < cell.right(); ++x)
            if (image.pixelColor(x, y).rgb() == c.rgb()) {
                ++p.count;
                p.left = std::min(p.left, x - cell.left());
                p.top = std::min(p.top, y - cell.top());
            }
    return p;
}

const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kLime(0, 255, 0), kAqua(0, 255, 255), kRed(255, 0, 0),
    kBlue(0, 0, 255);

// The form is built but never shown, so this checks construction state only, with no reader or rig
// behind it.
TEST(FramEditorWindow, LayoutCaptionsAndStartState) {
    TForm6 form;
    EXPECT_EQ(form.windowTitle(), "FRAM Editor");
    EXPECT_TRUE(form.windowFlags() & Qt::WindowStaysOnTopHint);
    // The mask keeps only the window-type bits, so the stay-on-top hint, which was checked above,
    // does not spoil the comparison with Qt::Tool.
    EXPECT_EQ(form.windowFlags() & Qt::WindowType_Mask, Qt::Tool);
    QTableWidget* g = form.grid();
    EXPECT_EQ(g->objectName(), "StringGrid1");
    // One header row and one header column around 16 × 16 data cells. ASSERT is used because the
    // loop below dereferences items by index.
    ASSERT_EQ(g->rowCount(), 17);
    ASSERT_EQ(g->columnCount(), 17);
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(g->item(0, i)->text(), QString::number(i - 1));
        EXPECT_EQ(g->item(i, 0)->text(), QString::number(i - 1));
        EXPECT_FALSE(g->item(0, i)->flags() & Qt::ItemIsEditable);
        EXPECT_TRUE(g->item(i, i)->flags() & Qt::ItemIsEditable);
    }
    EXPECT_EQ(g->selectionMode(), QAbstractItemView::ContiguousSelection);
    EXPECT_EQ(form.readButton()->text(), "Read");
    EXPECT_EQ(form.writeButton()->text(), "Write");
    EXPECT_TRUE(form.readButton()->isEnabled());
    EXPECT_FALSE(form.writeButton()->isEnabled());
    EXPECT_EQ(form.presetButton(1)->text(), "調整前");
    EXPECT_EQ(form.presetButton(2)->text(), "補正前");
    EXPECT_EQ(form.presetButton(3)->text(), "出荷時");
    EXPECT_EQ(form.presetButton(1)->palette().color(QPalette::ButtonText), kRed);
    EXPECT_EQ(form.distBox()->text(), "Dist");
    EXPECT_EQ(form.levelBox()->text(), "Level");
    EXPECT_EQ(form.agcBox()->text(), "AGC");
    EXPECT_TRUE(form.distBox()->isChecked());
    EXPECT_TRUE(form.levelBox()->isChecked());
    EXPECT_TRUE(form.agcBox()->isChecked());
    // isVisibleTo(&form) is used because the form is not shown, and plain isVisible would be false
    // whatever the label's own state.
    EXPECT_FALSE(form.helpLabel()->isVisibleTo(&form));
    EXPECT_EQ(form.helpLabel()->palette().color(QPalette::WindowText), QColor(255, 255, 0));
    EXPECT_EQ(form.helpLabel()->palette().color(QPalette::Window), kBlack);
    // The help line sits under the grid.
    EXPECT_GT(form.helpLabel()->y(), g->geometry().bottom());
}

TEST(FramEditorWindow, GridColoursFromItsPixels) {
    WindowRig rig;
    // readBlock clicks Read on target(), which here is the form's editor, and returns once the
    // reply has been decoded.
    ASSERT_TRUE(rig.readBlock());
    // Lets the grid repaint with the new data before its viewport is grabbed.
    QApplication::processEvents();
    QImage image = rig.gridImage();
    // Fixed cells: lime on black; the labels start two pixels in.
    const QRect label = rig.cellRect(1, 0);
    // One pixel in from the left edge and up from the bottom line, this samples background and
    // stays clear of both the grid line and the text.
    EXPECT_EQ(image.pixelColor(label.left() + 1, label.bottom() - 1), kBlack);
    const Pixels lime = pixelsOf(image, label, kLime);
    EXPECT_GT(lime.count, 0);
    EXPECT_GE(lime.left, 2);
    EXPECT_GE(lime.top, 2);
    // Data cells after a read: black on white, two pixels in.
    const QRect word0 = rig.cellRect(1, 1);
    EXPECT_EQ(image.pixelColor(word0.right() - 1, word0.bottom() - 1), kWhite);
    const Pixels black = pixelsOf(image, word0, kBlack);
    EXPECT_GT(black.count, 0);
    EXPECT_GE(black.left, 2);
    EXPECT_GE(black.top, 2);
    // The text starts at most four pixels in, so it is drawn from the left edge and not centred.
    EXPECT_LE(black.left, 4);

    // The selected cell: aqua on black.
    QTest::mouseClick(rig.form.grid()->viewport(), Qt::LeftButton, {}, rig.cellCentre(2, 3));
    image = rig.gridImage();
    const QRect selected = rig.cellRect(2, 3);
    EXPECT_EQ(image.pixelColor(selected.right() - 1, selected.bottom() - 1), kBlack);
    EXPECT_GT(pixelsOf(image, selected, kAqua).count, 0);

    // Reading: red; Write disabled and a cell selected: blue.
    rig.form.readButton()->click();
    image = rig.gridImage();
    EXPECT_GT(pixelsOf(image, rig.cellRect(4, 16), kRed).count, 0);
    // No black pixels at all means the whole text was redrawn in the reading colour, not just part
    // of it.
    EXPECT_EQ(pixelsOf(image, rig.cellRect(4, 16), kBlack).count, 0);
    EXPECT_EQ(rig.form.textColour(), kRed);
    // With Write disabled, the next selection paints the text blue instead of black.
    rig.form.setWriteEnabled(false);
    QTest::mouseClick(rig.form.grid()->viewport(), Qt::LeftButton, {}, rig.cellCentre(1, 5));
    image = rig.gridImage();
    EXPECT_GT(pixelsOf(image, rig.cellRect(4, 16), kBlue).count, 0);
}

TEST(FramEditorWindow, HoverShowsTheWordsNameAndOtherControlsHideIt) {
    WindowRig rig;
    QWidget* viewport = rig.form.grid()->viewport();
    // Cell (3, 16) is word 47; cell (1, 1) below is word 0.
    QTest::mouseMove(viewport, rig.cellCentre(3, 16));
    QApplication::processEvents();
    EXPECT_TRUE(rig.form.helpLabel()->isVisible());
    EXPECT_EQ(rig.form.helpLabel()->text(), "USB DRIVER INSTALL SELECTION");
    QTest::mouseMove(viewport, rig.cellCentre(1, 1));
    EXPECT_EQ(rig.form.helpLabel()->text(), "PRODUCT NUMBER");
    // Cell (7, 4) is word 99.
    QTest::mouseMove(viewport, rig.cellCentre(7, 4));  // beyond the words
    EXPECT_FALSE(rig.form.helpLabel()->isVisible());
    QTest::mouseMove(viewport, rig.cellCentre(2, 1));
    EXPECT_TRUE(rig.form.helpLabel()->isVisible());
    QTest::mouseMove(rig.form.readButton(), QPoint(5, 5));
    EXPECT_FALSE(rig.form.helpLabel()->isVisible());
    QTest::mouseMove(viewport, rig.cellCentre(2, 1));
    // A point on the form but outside the grid hides the help, just as another control does.
    QTest::mouseMove(&rig.form, QPoint(2, 2));
    EXPECT_FALSE(rig.form.helpLabel()->isVisible());
}

TEST(FramEditorWindow, TypedCellsAreNormalisedOnTheNextSelection) {
    WindowRig rig;
    ASSERT_TRUE(rig.readBlock());
    QWidget* viewport = rig.form.grid()->viewport();
    // The click selects the cell, the first key press on the grid opens its in-place editor, and
    // the rest of the text goes to whatever widget then has focus. The ASSERT fails the test if no
    // editor opened.
    const auto type = [&](int column, int row, const char* text) {
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rig.cellCentre(column, row));
        QTest::keyClick(rig.form.grid(), text[0]);
        QWidget* editor = QApplication::focusWidget();
        ASSERT_NE(editor, rig.form.grid());
        QTest::keyClicks(editor, text + 1);
    };
    // Typed as is: "1A" is padded to four digits and lower-cased to "001a". "12345" is too long
    // and "zz" is not hex, so both become "ffff". "ABCD" becomes "abcd".
    type(1, 2, "1A");
    type(1, 3, "12345");
    type(1, 4, "zz");
    type(2, 1, "ABCD");
    // Selecting another cell is what normalises the typed cells; until then they hold the text as
    // typed.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, rig.cellCentre(4, 4));
    EXPECT_EQ(rig.form.grid()->item(2, 1)->text(), "001a");
    EXPECT_EQ(rig.form.grid()->item(3, 1)->text(), "ffff");
    EXPECT_EQ(rig.form.grid()->item(4, 1)->text(), "ffff");
    EXPECT_EQ(rig.form.grid()->item(1, 2)->text(), "abcd");
    // Cell (2, 1) is word (2 - 1) * 16 + 0 = 16.
    EXPECT_EQ(rig.form.editor().word(16), "abcd");
    EXPECT_EQ(rig.form.editor().textColour(), FramTextColour::Black);  // Write is enabled

    // Typed, not yet normalised: Write refuses the cell and leaves it as typed.
    type(3, 3, "12g");
    // Cell (3, 3) is word (3 - 1) * 16 + (3 - 1) = 34, the number in the dialog. No selection
    // change came between typing and Write, so "12g" is still raw.
    QTest::mouseClick(rig.form.writeButton(), Qt::LeftButton);
    EXPECT_EQ(rig.dialogs.shown, (std::vector<Shown>{{"INVALID DATA AT WORD 34.\n\nNOTHING WAS WRITTEN.",
                                                      "FRAM WRITE", Buttons::Ok, Icon::Error}}));
    EXPECT_EQ(rig.form.grid()->item(3, 3)->text(), "12g");
    EXPECT_TRUE(rig.tap.sent("$FW00").empty());
}

TEST(FramEditorWindow, ButtonsBoxesAndClosing) {
    WindowRig rig;
    // framModel reads this value, and it is set before the read runs.
    rig.model = "KVR-W61";
    ASSERT_TRUE(rig.readBlock());
    QTest::mouseClick(rig.form.levelBox(), Qt::LeftButton);
    EXPECT_FALSE(rig.form.editor().level());
    // The first preset disables its own button, sets Dist off, Level on and AGC off (turning Level
    // back on after the click above), and writes the block.
    QTest::mouseClick(rig.form.presetButton(1), Qt::LeftButton);
    EXPECT_FALSE(rig.form.presetButton(1)->isEnabled());
    EXPECT_FALSE(rig.form.distBox()->isChecked());
    EXPECT_TRUE(rig.form.levelBox()->isChecked());
    EXPECT_FALSE(rig.form.agcBox()->isChecked());
    ASSERT_FALSE(rig.tap.sent("$FW00").empty());
    // The write is followed by a read, and close() runs only once that read has been handled.
    ASSERT_TRUE(rig.awaitRead());
    rig.form.close();
    EXPECT_EQ(rig.dialogs.shown, (std::vector<Shown>{{"調整後及び補正前の設定に変更しますか？", "確認",
                                                      Buttons::YesNo, Icon::Warning}}));
    // After the confirmation on close, the preset button and the Dist and AGC boxes are back in
    // their start state.
    EXPECT_TRUE(rig.form.presetButton(1)->isEnabled());
    EXPECT_TRUE(rig.form.distBox()->isChecked());
    EXPECT_TRUE(rig.form.agcBox()->isChecked());
}

TEST(ModeSelectWindow, ControlsAndTheirClicks) {
    test::FramRig rig;
    rig.model = "KVR-W61";
    TForm12 form;
    // The form is attached before its title is read, and the title carries the rig's model.
    rig.useModeSelect(form.modeSelect());
    EXPECT_EQ(form.windowTitle(), "KVR-W61 Mode Select");
    EXPECT_EQ(form.windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
    ASSERT_EQ(form.pages()->count(), 2);
    EXPECT_EQ(form.pages()->tabText(0), "Mode Select");
    EXPECT_EQ(form.pages()->tabText(1), "Error Info");
    const std::vector<std::vector<QString>> items = {
        {" 90 Degree", "180 Degree"}, {"6 Point", "7 Point", "8 Point"}, {"Normal", "Special"}};
    const QString titles[3] = {"Range", "Median", "Median Mode"};
    for (int g = 1; g <= 3; ++g) {
        EXPECT_EQ(form.radioGroup(g)->title(), titles[g - 1]);
        for (std::size_t i = 0; i < items[g - 1].size(); ++i)
            EXPECT_EQ(form.radioItem(g, static_cast<int>(i))->text(), items[g - 1][i]);
        EXPECT_TRUE(form.radioItem(g, 0)->isChecked());
    }
    EXPECT_EQ(form.summaryLabel(0)->text(), "Angle= ");
    EXPECT_EQ(form.summaryLabel(1)->text(), "Median=");
    EXPECT_EQ(form.summaryLabel(2)->text(), "Save Error=");
    EXPECT_EQ(form.button(1)->text(), "Next >>");
    EXPECT_EQ(form.button(2)->text(), "Apply");
    EXPECT_FALSE(form.button(2)->isEnabled());
    EXPECT_EQ(form.edit(1)->text(), "e0a3");
    EXPECT_EQ(form.edit(2)->text(), "000a");
    EXPECT_TRUE(form.edit(3)->isReadOnly());
    EXPECT_EQ(form.button(3)->text(), "Read");
    EXPECT_EQ(form.button(4)->text(), "Clear");

    rig.scanAngle = 90;  // so every group is enabled once shown
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    // On the first page the summary labels, the two hidden edits and Clear are hidden.
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(form.summaryLabel(i)->isVisible());
    EXPECT_FALSE(form.edit(1)->isVisible());
    EXPECT_FALSE(form.edit(2)->isVisible());
    EXPECT_FALSE(form.button(4)->isVisibleTo(&form));
    QTest::mouseClick(form.radioItem(2, 2), Qt::LeftButton);
    QTest::mouseClick(form.radioItem(3, 1), Qt::LeftButton);
    EXPECT_EQ(form.edit(2)->text(), "800c");
    // Choosing 180 Degree disables both Median groups; choosing 90 Degree again re-enables them.
    QTest::mouseClick(form.radioItem(1, 1), Qt::LeftButton);
    EXPECT_EQ(form.edit(1)->text(), "33cd");
    EXPECT_FALSE(form.radioGroup(2)->isEnabled());
    EXPECT_FALSE(form.radioGroup(3)->isEnabled());
    QTest::mouseClick(form.radioItem(1, 0), Qt::LeftButton);
    EXPECT_TRUE(form.radioGroup(2)->isEnabled());
    // Next swaps its caption to "<< Back", enables Apply and shows the summary built from the
    // choices.
    QTest::mouseClick(form.button(1), Qt::LeftButton);
    EXPECT_EQ(form.button(1)->text(), "<< Back");
    EXPECT_TRUE(form.button(2)->isEnabled());
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(form.summaryLabel(i)->isVisible()) << i;
    EXPECT_EQ(form.summaryLabel(0)->text(), "Range\t\t =  90 Degree\n\n");

    // Error Check: the "Mode Select" tab hidden, "Error Info" active; its "Read" fills the field.
    form.ErrorCheck1Click();
    EXPECT_FALSE(form.pages()->isTabVisible(0));
    EXPECT_EQ(form.pages()->currentIndex(), 1);
    // The sensor's word 63 is set directly; an empty string means the control was accepted.
    // framBlockRead passes cells on to the mode select only while modeSelectVisible is set, so
    // that is set before Read is clicked.
    ASSERT_EQ(sim::applyFramControl({"fram-word", "63", "00e1"}, rig.sensor), std::string());
    rig.modeSelectVisible = true;
    QTest::mouseClick(form.button(3), Qt::LeftButton);
    ASSERT_TRUE(rig.awaitRead());
    EXPECT_EQ(form.edit(3)->text(), "00e1");
    // Going back to Mode Select restores the hidden tab and resets the first button's caption.
    form.NModeSelectClick();
    EXPECT_TRUE(form.pages()->isTabVisible(0));
    EXPECT_EQ(form.pages()->currentIndex(), 0);
    EXPECT_EQ(form.button(1)->text(), "Next >>");
}

}  // namespace
}  // namespace avz
