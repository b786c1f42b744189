// Closing the main window while an exchange or a search runs, with the real reader thread and serial link
// against avuzevi-sim: the close waits for it to return, no message shows afterwards, and nothing touches the
// reader or a port once the window has closed.
#include <gtest/gtest.h>

#include <QAction>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "app/app_windows.h"
#include "app/memory_settings_store.h"
#include "app/qt_pump.h"
#include "link/serial_link.h"
#include "support/scripted_dialogs.h"
#include "support/sim_process.h"

namespace avz {
namespace {

namespace fs = std::filesystem;
using test::Shown;

std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The program's serial link, with every opening noted.
class NotingLink : public Link {
public:
    bool open(const std::string& name, int baud) override {
        ++opens;
        return m_link.open(name, baud);
    }
    bool configure(int baud) override { return m_link.configure(baud); }
    void close() override { m_link.close(); }
    int baud() const override { return m_link.baud(); }
    const std::string& name() const override { return m_link.name(); }
    const std::string& lastError() const override { return m_link.lastError(); }
    bool isOpen() const override { return m_link.isOpen(); }
    void write(std::string_view bytes) override { m_link.write(bytes); }
    int available() override { return m_link.available(); }
    int read(char* buf, int n) override { return m_link.read(buf, n); }
    void purgeInput() override { m_link.purgeInput(); }
    void purgeOutput() override { m_link.purgeOutput(); }
    bool reopen() override { return m_link.reopen(); }

    std::atomic<int> opens{0};

private:
    SerialLink m_link;
};

// Dialogs that note which messages came after the main window had closed.
class NotingDialogs : public test::ScriptedDialogs {
public:
    Answer message(const std::string& text, const std::string& caption, Buttons b, Icon i) override {
        if (windowClosed && windowClosed()) afterClose.push_back(text);
        return ScriptedDialogs::message(text, caption, b, i);
    }
    std::function<bool()> windowClosed;
    std::vector<std::string> afterClose;
};

struct Rig {
    fs::path log;
    std::unique_ptr<test::SimProcess> sim;
    NotingLink link;
    QtPump pump;
    NotingDialogs dialogs;
    SystemClock clock;
    test::MemorySettingsStore settings;
    std::unique_ptr<AppServices> services;
    AppWindows windows;

    explicit Rig(std::vector<std::string> simArgs) {
        log = fs::temp_directory_path() / "close_e2e_sent";
        fs::remove(log);
        simArgs.insert(simArgs.end(), {"--baud", "115200", "--pace", "--log", log.string()});
        sim = std::make_unique<test::SimProcess>(simArgs);
        EXPECT_TRUE(sim->ok());
        services = std::make_unique<AppServices>(
            AppServices{link, pump, dialogs, clock, settings, StartOptions{}, {sim->path()}});
        windows = createAppWindows(*services);
        pump.watch(form().linkState().flags.shuttingDown);
        dialogs.windowClosed = [this] { return windows.form1 && windows.form1->closeFinished(); };
    }
    ~Rig() {
        windows = AppWindows{};
        fs::remove(log);
    }
    TForm1& form() { return *windows.form1; }
    // Closes the main window delayMs from now, as the user would while something runs.
    void closeIn(int delayMs) {
        QTimer::singleShot(delayMs, &form(), [this] { form().close(); });
    }
    // Lets the close run to its end (it comes back once the exchange has returned).
    void finishClose() {
        ASSERT_TRUE(QTest::qWaitFor([&] { return form().closeFinished(); }, 5000));
        EXPECT_FALSE(form().isVisible());
    }
    // Nothing reaches the sensor any more, and no port opens, for a while after the close.
    void expectQuietAfterClose() {
        const std::string sent = readFile(log);
        const int opens = link.opens;
        QTest::qWait(600);
        EXPECT_EQ(readFile(log), sent);
        EXPECT_EQ(link.opens, opens);
        EXPECT_FALSE(link.isOpen());
        EXPECT_EQ(form().readerThread(), nullptr);
        EXPECT_TRUE(dialogs.afterClose.empty()) << dialogs.afterClose.front();
    }
};

TEST(CloseE2E, ClosingDuringAnAreaReadWaitsForItAndShowsNothingAfterwards) {
    // The sensor never answers the first block, so the read would wait its full 2000 ms.
    for (const int closeAtMs : {300, 1500}) {
        Rig rig({"--silent", "$FR11"});
        rig.windows.form1->showAndDetect();
        ASSERT_TRUE(rig.form().linkState().flags.connected);
        ASSERT_NE(rig.form().readerThread(), nullptr);
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return readFile(rig.log).find("$G\n") != std::string::npos; }, 5000));
        rig.dialogs.answer(Answer::Ok);
        rig.closeIn(closeAtMs);
        const auto start = rig.pump.nowMs();
        rig.form().findChild<QAction*>("AreaRead1")->trigger();
        EXPECT_LT(rig.pump.nowMs() - start, closeAtMs + 500) << "the read ended when the close began";
        rig.finishClose();
        EXPECT_EQ(rig.dialogs.shown,
                  (std::vector<Shown>{{"AREA WILL BE READ.", "AREA", Buttons::OkCancel, Icon::Information}}));
        EXPECT_NE(readFile(rig.log).find("$FR11\n"), std::string::npos);
        rig.expectQuietAfterClose();
    }
}

TEST(CloseE2E, ClosingDuringAReconnectSearchEndsItWithoutQuestionsOrPorts) {
    // The sensor does not answer the version request: the start-up search fails, and so would Reconnect.
    Rig rig({"--silent", "V"});
    rig.windows.form1->showAndDetect();
    ASSERT_FALSE(rig.form().linkState().flags.connected);
    const std::vector<Shown> atStart{{"  Could not establish connection.  \n\n      Do you want to retry?",
                                      "CONNECTION ERROR", Buttons::YesNo, Icon::Error},
                                     {"Sensor not found.", "CONNECTION ERROR", Buttons::Ok, Icon::Error}};
    ASSERT_EQ(rig.dialogs.shown, atStart);
    // Yes to the retry question, had it come after the close, would search the ports again.
    rig.dialogs.answer(Answer::Yes);
    rig.dialogs.answer(Answer::Yes);
    rig.closeIn(250);
    const int opensBefore = rig.link.opens;
    rig.form().findChild<QToolButton*>("SpeedButton12")->click();
    EXPECT_EQ(rig.link.opens, opensBefore + 1) << "the search stopped at the first port";
    rig.finishClose();
    EXPECT_EQ(rig.dialogs.shown, atStart) << "no question and no message after the close";
    rig.expectQuietAfterClose();
}

}  // namespace
}  // namespace avz
