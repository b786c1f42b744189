// The main window's firmware upload against avuzevi-sim on a paced pseudo terminal, with the real serial link
// and the real reader thread: the upload parks the polling reader, writes the flash, and the reconnection
// afterwards starts a new reader that polls again.
#include <gtest/gtest.h>

#include <QAction>
#include <QElapsedTimer>
#include <QTest>
#include <filesystem>

#include "app/app_windows.h"
#include "app/memory_settings_store.h"
#include "app/qt_pump.h"
#include "firmware/firmware_fixtures.h"
#include "firmware/firmware_upload.h"
#include "link/serial_link.h"
#include "support/scripted_dialogs.h"
#include "support/sim_process.h"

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

TEST(FirmwareGuiE2E, UploadParksTheReaderAndTheReconnectionPollsAgain) {
    test::FirmwareTempDir dir("gui-e2e");
    const auto dump = dir / "flash.bin";
    test::SimProcess sim({"--pace", "--flash-out", dump.string()});
    ASSERT_TRUE(sim.ok());
    const std::vector<std::uint32_t> blocks = {0xA0000, 0xA0100, 0xB0000};
    test::writeFile(dir / "fw.kvr", test::imageBytes(blocks));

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
    ASSERT_NE(f.readerThread(), nullptr);
    // The reader polls: a batch came back whole.
    ASSERT_TRUE(waitFor([&] { return f.lamp() == Lamp::Lime; }, 10000));
    const int readers = f.readerThreadsCreated();
    dialogs.shown.clear();

    dialogs.answer(Answer::Yes);
    dialogs.answer(Answer::Ok);
    dialogs.nextOpen((dir / "fw.kvr").string());
    f.findChild<QAction*>("StandardUpdate")->trigger();

    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(dialogs.shown[2].text, "UPDATE COMPLETE. ");
    // Reconnect found the sensor and started a new reader, which polls.
    EXPECT_TRUE(f.linkState().flags.connected);
    EXPECT_EQ(f.readerThreadsCreated(), readers + 1);
    f.setLamp(Lamp::Red);
    EXPECT_TRUE(waitFor([&] { return f.lamp() == Lamp::Lime; }, 10000));
    f.close();

    sim.stop();
    const std::string flash = test::readFile(dump);
    ASSERT_EQ(flash.size(), kFlashBytes);
    const auto image = test::imageBytes(blocks);
    for (std::size_t k = 0; k < blocks.size(); ++k)
        EXPECT_EQ(flash.substr(blocks[k] - kFlashFirst, 256),
                  std::string(image.begin() + static_cast<std::ptrdiff_t>(k * kImageBlockBytes + 4),
                              image.begin() + static_cast<std::ptrdiff_t>(k * kImageBlockBytes + 260)))
            << k;
}

}  // namespace
}  // namespace avz
