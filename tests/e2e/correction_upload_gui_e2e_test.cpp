// The workbench's correction upload in the whole program against avuzevi-sim on a paced pseudo terminal, with
// the real serial link and the real reader thread: "Upload " takes the port from the polling reader at the
// end of a batch, a failed write leaves the reader parked with nothing sent, "Reconnect" lets it poll again,
// and "4" then ends the update and restarts polling through a new reader.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "app/app_windows.h"
#include "app/memory_settings_store.h"
#include "app/qt_pump.h"
#include "firmware/firmware_fixtures.h"
#include "link/serial_link.h"
#include "support/scripted_dialogs.h"
#include "support/sim_process.h"
#include "tools/correction_upload.h"
#include "tools/correction_window.h"
#include "tools/plain_correction_workbook.h"

namespace avz {
namespace {

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QTest::qWait(10);
    }
    return true;
}

TEST(CorrectionUploadGuiE2E, UploadTakesThePortFromTheReaderAndAFailureLeavesItParked) {
    test::FirmwareTempDir dir("correction-gui-e2e");
    const auto workbook = dir / "computed.xlsx";
    ASSERT_EQ(test::writePlainCorrectionWorkbook(workbook), "");
    const auto log = dir / "sent.log";
    test::SimProcess sim(
        {"--pace", "--model", "LDM-PT", "--log", log.string(), "--fw-reject-write", "C0000", "once"});
    ASSERT_TRUE(sim.ok());

    SerialLink link;
    QtPump pump;
    test::ScriptedDialogs dialogs;
    SystemClock clock;
    test::MemorySettingsStore settings;
    AppServices services{link, pump, dialogs, clock, settings, StartOptions{}, {sim.path()}};
    AppWindows windows = createAppWindows(services);
    TForm1& f = *windows.form1;
    f.showAndDetect();
    ASSERT_TRUE(f.linkState().flags.connected);
    ASSERT_EQ(f.sensor().model.name, "LDM-PT");
    ASSERT_TRUE(waitFor([&] { return f.lamp() == Lamp::Lime; }, 10000));
    const int readers = f.readerThreadsCreated();
    dialogs.shown.clear();

    TForm8& form = *windows.form8;
    form.show();
    ASSERT_NE(form.uploadButton(), nullptr);
    EXPECT_EQ(form.uploadButton()->text(), "Upload ");
    EXPECT_EQ(form.uploadLabel()->text(), "Reading Data");
    for (int s = 1; s <= 4; ++s) EXPECT_EQ(form.uploadStepButton(s)->text(), QString::number(s));
    dialogs.nextOpen(workbook.string());
    QTest::mouseClick(form.uploadButton(), Qt::LeftButton);

    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0], (test::Shown{kWriteCommandError, "AGC F0 :ERROR", Buttons::Ok, Icon::Error}));
    EXPECT_EQ(form.degreeField()->text(), "4");
    EXPECT_FALSE(form.uploadButton()->isEnabled());
    EXPECT_EQ(form.uploadProgress()->maximum(), 154);
    EXPECT_EQ(form.uploadLabel()->text(), "C0000");

    // Between the prepare command and the rejected write the sensor heard nothing but the upload.
    ASSERT_TRUE(waitFor([&] { return test::readFile(log).find("$WC0000") != std::string::npos; }, 5000));
    const std::string sent = test::readFile(log);
    const auto prepare = sent.rfind("$P\n");
    ASSERT_NE(prepare, std::string::npos);
    EXPECT_EQ(sent.substr(prepare, 30), "$P\n$CS\n$EC0000\n$EFE000\n$WC0000");
    // The reader's last poll went out whole before the prepare command: no command was cut by the hand-over.
    EXPECT_EQ(sent[prepare - 1], '\n');

    // The reader stays parked: nothing more goes out while the sensor waits in update mode.
    const std::size_t before = test::readFile(log).size();
    QTest::qWait(1500);
    EXPECT_EQ(test::readFile(log).size(), before);
    EXPECT_EQ(f.readerThreadsCreated(), readers);

    // "Reconnect" opens the port again and lets the parked reader poll.
    f.setLamp(Lamp::Red);
    f.SpeedButton12Click();
    EXPECT_TRUE(f.linkState().flags.connected);
    EXPECT_EQ(f.readerThreadsCreated(), readers);
    EXPECT_TRUE(waitFor([&] { return f.lamp() == Lamp::Lime; }, 10000));
    EXPECT_TRUE(waitFor([&] { return test::readFile(log).size() > before; }, 5000));

    // "4" ends the update (the sensor is still in update mode) and restarts the link through a new reader.
    dialogs.shown.clear();
    const int readersBeforeEnd = f.readerThreadsCreated();
    QTest::mouseClick(form.uploadStepButton(4), Qt::LeftButton);
    EXPECT_EQ(dialogs.shown,
              (std::vector<test::Shown>{{"RESTART SENSOR", "RESTART", Buttons::Ok, Icon::Warning},
                                        {"CONFIRM RESTART", "RESTART", Buttons::Ok, Icon::Warning}}));
    EXPECT_TRUE(form.uploadButton()->isEnabled());
    EXPECT_TRUE(f.linkState().flags.connected);
    EXPECT_GT(f.readerThreadsCreated(), readersBeforeEnd);
    f.setLamp(Lamp::Red);
    EXPECT_TRUE(waitFor([&] { return f.lamp() == Lamp::Lime; }, 10000));
    const std::string all = test::readFile(log);
    EXPECT_NE(all.find("$CE\n"), std::string::npos);
    f.close();
}

}  // namespace
}  // namespace avz
