// The firmware commands of the main window on virtual time against the simulated sensor: "mot To kvr file",
// "Standard (Recommended)" from the menu and from the options window's "Update", the update delay, the error
// pane, the start failure's speed change, "Cancel Update" and closing during an upload.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextBlock>
#include <filesystem>
#include <fstream>

#include "app/app_windows.h"
#include "app/sim_bench.h"
#include "firmware/firmware_fixtures.h"
#include "firmware/firmware_upload.h"
#include "firmware/srec_convert.h"

namespace avz {
namespace {

using test::Shown;

// Fixture for each test: the SimBench base supplies the simulated port, sensor, event pump,
// dialogs and settings, and the constructor wires them into the app's services so the main window
// starts already connected to the sensor.
struct Rig : test::SimBench {
    SystemClock clock;
    AppServices services;
    AppWindows windows;
    // Named after the running test, so each test writes its firmware files into its own temporary
    // directory.
    test::FirmwareTempDir dir{::testing::UnitTest::GetInstance()->current_test_info()->name()};

    explicit Rig(sim::SimOptions options = {})
        : test::SimBench(std::move(options)), services{port,     pump,           dialogs,      clock,
                                                       settings, StartOptions{}, {"/dev/sim0"}} {
        // With this off, no separate reader thread is used, so the exchanges run through the pump
        // on the test's thread.
        services.readerThread = false;
        // The sensor must be attached before the windows are built, because the start-up search
        // only finds what is already on the port.
        port.attach("/dev/sim0", &sensor);
        windows = createAppWindows(services);
        // The start-up search finds the sensor on the one port.
        windows.form1->showAndDetect();
        // Start-up may have raised dialogs; clearing them leaves each test to see only those
        // raised by its own actions.
        dialogs.shown.clear();
    }
    TForm1& main() { return *windows.form1; }
    TForm10& options() { return *windows.form10; }
    QAction* action(const char* name) const { return windows.form1->findChild<QAction*>(name); }
    // Writes an image holding the given block addresses to fw.kvr and returns its path; a second
    // call in the same test overwrites the same file.
    std::string image(const std::vector<std::uint32_t>& blocks) {
        const auto path = dir / "fw.kvr";
        test::writeFile(path, test::imageBytes(blocks));
        return path.string();
    }
    // Queues the replies in the order the upload asks for them: Yes to the model warning, Ok to
    // the confirmation, then this path for the open-file dialog.
    void answerUpload(const std::string& path) {
        dialogs.answer(Answer::Yes);
        dialogs.answer(Answer::Ok);
        dialogs.nextOpen(path);
    }
};

TEST(MainWindowFirmware, UpdateFromTheMenuWritesTheFlashAndReconnects) {
    sim::SimOptions options;
    options.baud = 115200;
    // Starting at 115200 lets the test see the update drop the speed to 19200 (speed entry 3 to
    // entry 1).
    Rig rig(options);
    TForm1& f = rig.main();
    ASSERT_TRUE(f.linkState().flags.connected);
    ASSERT_EQ(f.checkedSpeedEntry(), 3);
    // Block 0xC0000 is in the image but is left out of the flash check below, which only reads
    // indexes 0, 1 and 3.
    const std::vector<std::uint32_t> blocks = {0xA0000, 0xA0100, 0xC0000, 0xE0000};
    rig.answerUpload(rig.image(blocks));
    std::vector<QString> panels;
    bool disabledWhileWriting = false;
    bool updatingShown = false;
    // Runs on each event turn: records panel 0 only when its text changes from the last entry, and
    // while the sensor is in update mode notes whether the two windows are disabled with form12
    // still enabled and whether the Updating picture was shown.
    rig.pump.onEvents([&] {
        if (panels.empty() || panels.back() != f.panelText(0)) panels.push_back(f.panelText(0));
        if (rig.sensor.flash().updateMode()) {
            disabledWhileWriting =
                disabledWhileWriting ||
                (!f.isEnabled() && !rig.windows.form9->isEnabled() && rig.windows.form12->isEnabled());
            updatingShown = updatingShown || f.connectionPicture() == ConnectionPicture::Updating;
        }
    });

    rig.action("StandardUpdate")->trigger();

    EXPECT_EQ(rig.dialogs.shown,
              (std::vector<Shown>{{modelWarningText("KVR-38PT"), "WARNING", Buttons::YesNo, Icon::Warning},
                                  {kUpdateConfirm, "CONFIRMATION !!", Buttons::OkCancel, Icon::Warning},
                                  {"UPDATE COMPLETE. ", "FIRMWARE UPDATE", Buttons::Ok, Icon::Information}}));
    ASSERT_EQ(rig.dialogs.fileDialogs.size(), 1u);
    EXPECT_EQ(rig.dialogs.fileDialogs[0].filter, "KVR file (*.kvr)|*.kvr");
    EXPECT_EQ(rig.dialogs.fileDialogs[0].defaultExt, "kvr");
    // The speed went to 19.2 Kbps first; the flash holds the unprotected blocks.
    EXPECT_EQ(rig.sensor.baud(), 19200);
    EXPECT_EQ(f.checkedSpeedEntry(), 1);
    const auto image = test::imageBytes(blocks);
    // Samples bytes 0, 51, ..., 255 of each checked block; the image keeps 4 bytes ahead of each
    // block's data, so for k = 3 and i = 51 flash 0xE0033 is compared with image[3 *
    // kImageBlockBytes + 55].
    for (const std::size_t k : {0u, 1u, 3u})
        for (std::size_t i = 0; i < 256; i += 51)
            EXPECT_EQ(rig.sensor.flash().at(blocks[k] + static_cast<std::uint32_t>(i)),
                      image[k * kImageBlockBytes + 4 + i]);
    EXPECT_EQ(rig.sensor.flash().erases(8), 0);
    EXPECT_TRUE(disabledWhileWriting);
    EXPECT_TRUE(updatingShown);
    EXPECT_NE(std::find(panels.begin(), panels.end(), "Preparing to Write. Please Wait."), panels.end());
    EXPECT_NE(std::find(panels.begin(), panels.end(), "WRITING ADDRESS: 0xE0000"), panels.end());
    // Ended: the mark, the progress and panel 0 cleared, the windows back, and Reconnect found the sensor.
    EXPECT_FALSE(rig.action("StandardUpdate")->isChecked());
    EXPECT_FALSE(f.menuState().standardUpdate);
    EXPECT_EQ(f.progressBar()->value(), 0);
    EXPECT_EQ(f.panelText(0), "");
    EXPECT_TRUE(f.isEnabled());
    EXPECT_TRUE(rig.windows.form9->isEnabled());
    EXPECT_TRUE(f.linkState().flags.connected);
    // The closed-port item unchecked and lastPort 0 show that the reconnect found the sensor again
    // on the first port.
    EXPECT_FALSE(rig.action("COM101")->isChecked());
    EXPECT_EQ(f.linkState().lastPort, 0);
    EXPECT_EQ(f.sensor().model.name, "KVR-38PT");
}

TEST(MainWindowFirmware, UpdateButtonRunsTheAdvancedChoice) {
    Rig rig;
    TForm1& f = rig.main();
    f.AdvancedUpdateClick();
    TForm10& w = rig.options();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    // The click at (6, 8) lands on the control's indicator, so the click toggles it.
    QTest::mouseClick(w.radioButton2(), Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));
    QTest::mouseClick(w.checkBox(10), Qt::LeftButton, Qt::NoModifier, QPoint(6, 8));  // FE000
    ASSERT_TRUE(w.checkBox(10)->isChecked());
    rig.answerUpload(rig.image({0xD0000, 0xFE000}));
    bool buttonOffDuringRun = false;
    // Sampled on every event turn, because Update runs to its end inside the click and the button
    // is enabled again afterwards.
    rig.pump.onEvents([&] { buttonOffDuringRun = buttonOffDuringRun || !w.button1()->isEnabled(); });
    // Clears the port log so only traffic from this Update would be in it.
    rig.port.clearWritten();

    QTest::mouseClick(w.button1(), Qt::LeftButton);

    EXPECT_TRUE(buttonOffDuringRun);
    EXPECT_TRUE(w.button1()->isEnabled());
    ASSERT_EQ(rig.dialogs.shown.size(), 3u);
    EXPECT_EQ(rig.dialogs.shown[2].text, "UPDATE COMPLETE. ");
    // D0000 stays protected for this model (its box is unchecked); FE000 is erased at FEFFE and written.
    EXPECT_EQ(rig.sensor.flash().erases(7), 0);
    EXPECT_EQ(rig.sensor.flash().erases(1), 1);
    EXPECT_EQ(rig.sensor.flash().at(0xFE000), test::imageBytes({0xD0000, 0xFE000})[kImageBlockBytes + 4]);
}

// A menu item that is already checked makes Update do nothing except clear the check: no dialogs,
// no file prompt and no bytes on the port.
TEST(MainWindowFirmware, UpdateWithTheItemAlreadyCheckedRunsNothing) {
    Rig rig;
    rig.main().AdvancedUpdateClick();
    rig.action("StandardUpdate")->setChecked(true);
    rig.port.clearWritten();
    QTest::mouseClick(rig.options().button1(), Qt::LeftButton);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_TRUE(rig.dialogs.fileDialogs.empty());
    EXPECT_FALSE(rig.action("StandardUpdate")->isChecked());
    EXPECT_EQ(rig.port.written(), "");
}

TEST(MainWindowFirmware, NotConnectedAndTheDelayMenu) {
    Rig rig;
    TForm1& f = rig.main();
    f.SpeedButton4Click();  // "Com Close"
    ASSERT_TRUE(rig.action("COM101")->isChecked());
    rig.action("StandardUpdate")->trigger();
    EXPECT_EQ(
        rig.dialogs.shown,
        (std::vector<Shown>{{"SENSOR IS NOT CONNECTED", "CONNECTION ERROR", Buttons::Ok, Icon::Error}}));
    EXPECT_FALSE(rig.action("StandardUpdate")->isChecked());

    // Each delay item paired with the milliseconds that the window and the firmware host should
    // both report; N01 last sets the delay back to 0.
    const std::pair<const char*, int> kDelays[] = {{"N51", 5},   {"N101", 10}, {"N201", 20}, {"N301", 30},
                                                   {"N401", 40}, {"N501", 50}, {"N01", 0}};
    for (const auto& [name, ms] : kDelays) {
        rig.action(name)->trigger();
        EXPECT_EQ(f.misc().updateDelayMs, ms) << name;
        EXPECT_EQ(f.firmwareHost().updateDelayMs(), ms) << name;
        EXPECT_TRUE(rig.action(name)->isChecked());
    }
}

TEST(MainWindowFirmware, FailuresGoToTheErrorPaneInRed) {
    sim::SimOptions options;
    // The simulated sensor rejects the write at 0xA0000, so the upload reports an error instead of
    // completing.
    options.firmwareFaults.rejectWrite = {true, 0xA0000, false};
    Rig rig(options);
    TForm1& f = rig.main();
    rig.action("Buffer1")->trigger();
    rig.answerUpload(rig.image({0xA0000}));
    rig.action("StandardUpdate")->trigger();
    ASSERT_EQ(rig.dialogs.shown.size(), 3u);
    const QString errors = f.memo(1)->toPlainText();
    EXPECT_TRUE(errors.contains("--ERROR--Erase-Read-Write--")) << errors.toStdString();
    EXPECT_TRUE(errors.contains("$WA0000")) << errors.toStdString();
    // Walks the error pane's blocks to the first line with the error mark and checks that its
    // first fragment is drawn in pure red.
    QTextBlock block = f.memo(1)->document()->begin();
    while (block.isValid() && !block.text().contains("--ERROR--")) block = block.next();
    ASSERT_TRUE(block.isValid());
    EXPECT_EQ(block.begin().fragment().charFormat().foreground().color(), QColor(255, 0, 0));
    // The receive pane got the replies.
    EXPECT_TRUE(f.memo(2)->toPlainText().contains("$CS0"));
}

TEST(MainWindowFirmware, StartFailureChecksTheHiddenBoxAndSelects115200) {
    sim::SimOptions options;
    // The start command goes unanswered, so the update fails at its first step and the test can
    // check the speed change that follows.
    options.firmwareFaults.startSilent = 2;
    Rig rig(options);
    TForm1& f = rig.main();
    ASSERT_FALSE(f.fiveMeterBox()->isChecked());
    rig.answerUpload(rig.image({0xA0000}));
    rig.action("StandardUpdate")->trigger();
    ASSERT_EQ(rig.dialogs.shown.size(), 3u);
    EXPECT_EQ(rig.dialogs.shown[2].text, "UPDATE ERROR::START CMND\n\nRESTART SENSOR AND TRY AGAIN");
    EXPECT_TRUE(f.fiveMeterBox()->isChecked());
    EXPECT_EQ(f.checkedSpeedEntry(), 3);
    EXPECT_EQ(rig.sensor.baud(), 115200);
    EXPECT_EQ(rig.port.baud(), 115200);
    EXPECT_FALSE(rig.action("StandardUpdate")->isChecked());
    EXPECT_TRUE(f.isEnabled());
}

TEST(MainWindowFirmware, CancelUpdateWritesTheCancelAlone) {
    Rig rig;
    rig.port.clearWritten();
    // Cancel must write its one command without waiting, so the virtual clock may not advance.
    const std::int64_t before = rig.pump.nowMs();
    rig.action("CancelUpdate1")->trigger();
    EXPECT_EQ(rig.port.written(), "$ \n");
    EXPECT_EQ(rig.pump.nowMs(), before);
}

TEST(MainWindowFirmware, MotToKvrFromTheDevelopMenu) {
    Rig rig;
    TForm1& f = rig.main();
    const auto mot = rig.dir / "fw.mot";
    // A CRLF motorola file with one S2 record at 0xA0000 and the S8 end record, enough for a
    // conversion to succeed.
    test::writeFile(mot, test::crlf({test::s2(0xA0000, {1, 2}), test::kS8}));
    // The bar is set midway so the conversion can be seen to reset it to 0.
    f.progressBar()->setMaximum(10);
    f.progressBar()->setValue(5);
    rig.dialogs.nextOpen(mot.string());
    rig.action("motfile1")->trigger();
    EXPECT_EQ(rig.dialogs.shown,
              (std::vector<Shown>{{kMotConverted, kPlainCaption, Buttons::Ok, Icon::None}}));
    EXPECT_TRUE(std::filesystem::exists(rig.dir / "fw.kvr"));
    EXPECT_EQ(f.progressBar()->value(), 0);
}

TEST(MainWindowFirmware, ClosingTheWindowEndsTheUploadQuietly) {
    Rig rig;
    TForm1& f = rig.main();
    rig.answerUpload(rig.image({0xA0000, 0xA0100, 0xA0200}));
    // Closes the window once, right after the first block is written; the isVisible guard stops a
    // second close on later turns.
    rig.pump.onEvents([&] {
        if (rig.sensor.flash().writes() == 1 && f.isVisible()) f.close();
    });
    rig.action("StandardUpdate")->trigger();
    // Only the warning and confirmation appear: closing ends the upload without a completion or
    // error message.
    EXPECT_EQ(rig.dialogs.shown.size(), 2u);
    EXPECT_EQ(rig.sensor.flash().writes(), 1);
    EXPECT_TRUE(f.linkState().flags.shuttingDown);
    // The upload gave the port back, so the close that waited for it runs to its end.
    for (int turn = 0; turn < 100 && !f.closeFinished(); ++turn) QTest::qWait(10);
    EXPECT_TRUE(f.closeFinished());
    EXPECT_FALSE(rig.port.isOpen());
}

}  // namespace
}  // namespace avz
