// TForm10 offscreen: the choices of the options window under real mouse clicks, what it tells the upload, and
// its "Update" and "Cancel" buttons.
#include "firmware/update_options_window.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// Captions of CheckBox1 to CheckBox11 in order; the tests index them with k - 1.
const char* const kCaptions[] = {"A0000", "B0000", "C0000", "D0000", "E0000", "F0000",
                                 "F8000", "FA000", "FC000", "FE000", "FF000"};
// True for boxes 3, 4, 8 and 10 (C0000, D0000, FA000, FE000), the ones optionsState reports.
// Advanced enables exactly these, and Standard unchecks them. The other seven stay checked and
// disabled in both modes.
const bool kDecides[] = {false, false, true, true, false, false, false, true, false, true, false};

void click(QWidget* w) {
    // The press lands 6 pixels from the left edge at mid-height, on the indicator. The centre of a
    // wide check box or radio button can fall outside the area Qt treats as the button.
    QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, QPoint(6, w->height() / 2));
}

TEST(UpdateOptionsWindow, ControlsAsTheFormHasThem) {
    // Never shown here, so the checks see the state as constructed, before showing selects
    // Standard.
    TForm10 w;
    EXPECT_EQ(w.windowTitle(), "Firmware Update");
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.radioButton1()->text(), "Standard (Recommended)");
    EXPECT_EQ(w.radioButton2()->text(), "Advanced");
    EXPECT_EQ(w.findChild<QLabel*>("Label1")->text(), "BOOT ADDRESS BLOCKS");
    EXPECT_EQ(w.button1()->text(), "Update");
    EXPECT_EQ(w.button2()->text(), "Cancel");
    // All eleven start checked and disabled.
    for (int k = 1; k <= TForm10::kBoxes; ++k) {
        QCheckBox* box = w.checkBox(k);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->objectName(), QString("CheckBox%1").arg(k));
        EXPECT_EQ(box->text(), kCaptions[k - 1]);
        EXPECT_TRUE(box->isChecked());
        EXPECT_FALSE(box->isEnabled());
    }
    // shown stays false until the window has been shown.
    EXPECT_FALSE(w.optionsState().shown);
}

TEST(UpdateOptionsWindow, StandardAndAdvancedByClicks) {
    TForm10 w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // Showing selects Standard: the four boxes that decide are unchecked, and nothing can be changed.
    for (int k = 1; k <= TForm10::kBoxes; ++k) {
        EXPECT_EQ(w.checkBox(k)->isChecked(), !kDecides[k - 1]) << k;
        EXPECT_FALSE(w.checkBox(k)->isEnabled()) << k;
    }
    // Advanced enables only the four deciding boxes and keeps their marks from Standard, so all
    // four are still unchecked.
    click(w.radioButton2());
    ASSERT_TRUE(w.radioButton2()->isChecked());
    for (int k = 1; k <= TForm10::kBoxes; ++k) {
        EXPECT_EQ(w.checkBox(k)->isEnabled(), kDecides[k - 1]) << k;
        EXPECT_EQ(w.checkBox(k)->isChecked(), !kDecides[k - 1]) << k;  // the marks stay
    }
    // Each click flips an enabled box from unchecked to checked; C0000 and FA000 are left alone,
    // so they stay false below.
    click(w.checkBox(4));   // D0000
    click(w.checkBox(10));  // FE000
    click(w.checkBox(1));   // disabled: no change
    avz::UpdateOptionsState s = w.optionsState();
    EXPECT_TRUE(s.shown);
    EXPECT_TRUE(s.advanced);
    EXPECT_FALSE(s.c0000);
    EXPECT_TRUE(s.d0000);
    EXPECT_FALSE(s.fa000);
    EXPECT_TRUE(s.fe000);
    EXPECT_TRUE(s.updateButtonEnabled);
    EXPECT_TRUE(w.checkBox(1)->isChecked());

    // Back to Standard drops the two new marks, so D0000 and FE000 read false again, and every box
    // is disabled.
    click(w.radioButton1());
    s = w.optionsState();
    EXPECT_FALSE(s.advanced);
    EXPECT_FALSE(s.d0000);
    EXPECT_FALSE(s.fe000);
    for (int k = 1; k <= TForm10::kBoxes; ++k) EXPECT_FALSE(w.checkBox(k)->isEnabled());
}

TEST(UpdateOptionsWindow, UpdateRunsWithTheButtonOffAndCancelCloses) {
    TForm10 w;
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    click(w.radioButton2());
    // Box 3 (C0000) goes from unchecked to checked, which the slot below sees through advanced &&
    // c0000.
    click(w.checkBox(3));
    int runs = 0;
    bool enabledDuringRun = true;
    bool advancedDuringRun = false;
    // The slot runs inside the click, so it sees the state during the upload: the Update button is
    // off then and on again afterwards.
    QObject::connect(&w, &TForm10::updateRequested, [&] {
        ++runs;
        enabledDuringRun = w.optionsState().updateButtonEnabled;
        advancedDuringRun = w.optionsState().advanced && w.optionsState().c0000;
    });
    QTest::mouseClick(w.button1(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(enabledDuringRun);
    EXPECT_TRUE(advancedDuringRun);
    EXPECT_TRUE(w.button1()->isEnabled());

    // Cancel hides the window, and the closing path resets the choices, which unchecks box 3.
    QTest::mouseClick(w.button2(), Qt::LeftButton);
    EXPECT_FALSE(w.isVisible());
    // Closing selects Standard again.
    EXPECT_TRUE(w.radioButton1()->isChecked());
    EXPECT_FALSE(w.checkBox(3)->isChecked());
}

TEST(UpdateOptionsWindow, ClosingWhileTheProgramEndsChangesNothing) {
    TForm10 w;
    bool closing = false;
    // The lambda captures closing by reference, so setting it to true before close() makes the
    // window see a shutdown. It then keeps Advanced selected with box 3 enabled.
    w.setShuttingDownQuery([&] { return closing; });
    w.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    click(w.radioButton2());
    closing = true;
    w.close();
    EXPECT_TRUE(w.radioButton2()->isChecked());
    EXPECT_TRUE(w.checkBox(3)->isEnabled());
}

}  // namespace
