// The I/O check end to end against avuzevi-sim on a pseudo terminal: avuzevi-cli's io commands following the
// simulated inputs changed on the control channel, and the override and release exchanges taking the port
// from the real reader thread over the real serial link and giving it back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "link/io_report.h"
#include "link/serial_link.h"
#include "link/tread.h"
#include "support/scripted_dialogs.h"
#include "support/sim_process.h"
#include "tools/io_check.h"

namespace avz {
namespace {

const std::string kCli = test::SimProcess::binary("avuzevi-cli");

std::string tempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / (name + std::to_string(::getpid()))).string();
}

void control(const std::string& fifo, const std::string& line) {
    // The simulator makes its pipe after it has printed its terminal: wait for it to be there and read.
    int fd = -1;
    for (int tries = 0; tries < 100 && fd < 0; ++tries) {
        fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) QTest::qWait(50);
    }
    ASSERT_GE(fd, 0) << fifo;
    const std::string text = line + "\n";
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    // The simulator reads its pipe every 20 ms; the wait leaves room for a busy machine.
    QTest::qWait(300);
}

std::string block(const char* raw, const char* inputs[5], const char* outputs, const char* state, int area) {
    std::string b = std::string("raw: ") + raw + "\n";
    for (int k = 0; k < 5; ++k) b += "input" + std::to_string(k + 1) + ": " + inputs[k] + "\n";
    for (int k = 0; k < 3; ++k) b += "output" + std::to_string(k + 1) + ": " + outputs[k] + "\n";
    return b + "state: " + state + "\narea: " + std::to_string(area) + "\n";
}

struct CliRig {
    std::string fifo = tempPath("avz-io-ctl");
    std::unique_ptr<test::SimProcess> sim;
    explicit CliRig(std::vector<std::string> args = {}) {
        ::unlink(fifo.c_str());
        args.insert(args.end(), {"--control", fifo});
        sim = std::make_unique<test::SimProcess>(args);
    }
    ~CliRig() {
        sim.reset();
        ::unlink(fifo.c_str());
    }
    test::RunResult cli(std::vector<std::string> args) {
        args.insert(args.begin(), {kCli, "--port", sim->path()});
        test::RunResult r = test::runProgram(args, 60000);
        // Detection gives the sensor 500 ms a speed; on a machine this loaded the simulator may miss them all
        // once. The I/O command itself is what is tested here.
        if (r.err == "[CONNECTION ERROR] Sensor not found.\n") r = test::runProgram(args, 60000);
        return r;
    }
};

TEST(IoE2E, CliFollowsTheInputsOverridesThemAndReleasesThem) {
    CliRig rig;
    ASSERT_TRUE(rig.sim->ok());
    const char* wired1[] = {"1 grayed", "0 grayed", "0 grayed", "0 grayed", "0 grayed"};
    auto r = rig.cli({"io"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, block("$IR02100001", wired1, "100", "1", 1));

    control(rig.fifo, "io-inputs 6");
    control(rig.fifo, "io-outputs 5");
    const char* wired6[] = {"0 grayed", "1 grayed", "1 grayed", "0 grayed", "0 grayed"};
    r = rig.cli({"io", "--count", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string six = block("$IR0A600001", wired6, "101", "1", 6);
    EXPECT_EQ(r.out, six + "\n" + six);

    // Input 1 forced on, input 3 forced off, output 2 forced on, output 1 forced off.
    r = rig.cli({"io", "set", "input1=on", "input3=off", "output2=on", "output1=off"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "sent: $IW6541\n");
    r = rig.cli({"io"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const char* forced[] = {"1 unchecked", "1 grayed", "0 checked", "0 grayed", "0 grayed"};
    EXPECT_EQ(r.out, block("$IR0C605011", forced, "011", "1", 3));

    r = rig.cli({"io", "malfunction", "off"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "sent: $IT0\n");
    r = rig.cli({"io"});
    EXPECT_NE(r.out.find("state: 0\n"), std::string::npos) << r.out;

    r = rig.cli({"io", "release"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "sent: $IW0000\nsent: $IT2\n");
    r = rig.cli({"io"});
    EXPECT_EQ(r.out, six);
}

TEST(IoE2E, CliReportsRejectionsSilenceAndBadReports) {
    CliRig rig;
    ASSERT_TRUE(rig.sim->ok());
    control(rig.fifo, "io-reject on");
    auto r = rig.cli({"io", "set", "output2=on"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "sent: $IW4040\n");
    EXPECT_EQ(r.err, "I/O override rejected: status 1\n");
    r = rig.cli({"io", "malfunction", "auto"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "I/O malfunction command rejected: status 1\n");
    r = rig.cli({"io", "release"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "I/O release rejected: status 1\n");
    control(rig.fifo, "io-reject off");

    control(rig.fifo, "silent-command $IT");
    r = rig.cli({"io", "malfunction", "on"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "no reply to $IT1\n");
    r = rig.cli({"io", "release"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "[TIME] TIMEOUT ERROR\n");
    control(rig.fifo, "silent-command $IW");
    r = rig.cli({"io", "set", "input1=on"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "[TIME] TIMEOUT ERROR\n");
    control(rig.fifo, "silent-command off");

    // Reports with a bad digit are no reports: nothing is printed until the time bound.
    control(rig.fifo, "io-corrupt on");
    r = rig.cli({"--timeout", "100", "io"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "[TIMEOUT ERROR] no valid I/O report from the sensor for 9000 ms\n");
}

TEST(IoE2E, CliRefusesAModelWithoutAreasBeforeSendingAnything) {
    const std::string log = tempPath("avz-io-log");
    ::unlink(log.c_str());
    test::SimProcess sim({"--log", log});
    ASSERT_TRUE(sim.ok());
    const auto r = test::runProgram(
        {kCli, "--port", sim.path(), "--model", "KVR-17HC", "io", "set", "input1=on"}, 20000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "I/O Check is not available for model KVR-17HC\n");
    std::ifstream in(log);
    std::stringstream sent;
    sent << in.rdbuf();
    EXPECT_NE(sent.str().find("V\n"), std::string::npos);  // detection
    EXPECT_EQ(sent.str().find("$I"), std::string::npos);
    ::unlink(log.c_str());

    const auto usage = test::runProgram({kCli, "io", "set", "input6=on"}, 20000);
    EXPECT_EQ(usage.exitCode, 2);
}

// The program's pump: window messages, real sleeps, a real clock.
class GuiPump : public Pump {
public:
    GuiPump() { m_clock.start(); }
    void processEvents() override { QCoreApplication::processEvents(QEventLoop::AllEvents, 5); }
    void sleepMs(int ms) override {
        if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
    }
    std::int64_t nowMs() const override { return m_clock.elapsed(); }

private:
    QElapsedTimer m_clock;
};

// The link as both the reader and the exchange use it, noting when the override went out.
class TapLink : public Port {
public:
    explicit TapLink(SerialLink& link) : m_link(link) {}
    bool isOpen() const override { return m_link.isOpen(); }
    void write(std::string_view bytes) override {
        if (bytes.substr(0, 3) == "$IW") exchanging = true;
        m_link.write(bytes);
    }
    int available() override { return m_link.available(); }
    int read(char* buf, int n) override { return m_link.read(buf, n); }
    void purgeInput() override { m_link.purgeInput(); }
    void purgeOutput() override { m_link.purgeOutput(); }
    std::atomic<bool> exchanging{false};

private:
    SerialLink& m_link;
};

// The GUI side: Timer1 as in the program, and every "$IR" report decoded; hand-overs while the exchange owns
// the port are counted.
class Gui : public QObject, public ReaderOutputs {
public:
    Gui(LinkFlags& flags, TapLink& tap) : m_flags(flags), m_tap(tap) {
        m_timer1.setSingleShot(true);
        QObject::connect(&m_timer1, &QTimer::timeout, this, [this] { watchdogExpiry(m_flags, *this); });
    }
    void setLamp(Lamp) override {}
    void showConnectionPicture(ConnectionPicture) override {}
    void startTimer1(int ms) override { m_timer1.start(ms); }
    void stopTimer1() override { m_timer1.stop(); }
    void startTimer4() override {}
    void stopTimer4() override {}
    void resetAfterWatchdog() override {}
    void clearVersionTree() override {}
    void showBufferExceed(int) override {}
    void handOver(const ReplyEnvelope& r) override {
        if (r.text.empty()) return;
        if (m_tap.exchanging) ++duringExchange;
        if (const auto report = decodeIoReport(r.text, true)) {
            ++reports;
            last = *report;
        }
    }
    int reports = 0;
    int duringExchange = 0;
    IoReport last;

private:
    LinkFlags& m_flags;
    TapLink& m_tap;
    QTimer m_timer1;
};

class Host : public IoCheckHost {
public:
    bool sensorConnected() const override { return true; }
    bool linkLampRed() const override { return false; }
    void setWatchdogExpired() override { ++restarts; }
    void uncheckIoCheckMenu() override {}
    void selectFirstAreaWhenNone() override {}
    int restarts = 0;
};

TEST(IoE2E, OverrideAndReleaseTakeThePortFromTheReaderThreadAndGiveItBack) {
    test::SimProcess sim({"--baud", "115200", "--pace", "--io-inputs", "2"});
    ASSERT_TRUE(sim.ok());
    SerialLink link;
    ASSERT_TRUE(link.open(sim.path(), 115200)) << link.lastError();
    TapLink tap(link);
    LinkFlags flags;
    flags.connected = true;
    flags.pollingEnabled = true;
    SharedReaderInputs inputs;
    ReaderInputs in;
    in.ioCheckChecked = true;
    in.areaCount = 31;
    inputs.set(in);
    Gui gui(flags, tap);
    TRead reader(tap, flags, inputs, gui);
    reader.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return gui.reports >= 3; }, 10000));
    EXPECT_EQ(gui.last.areaNumber, 2);

    GuiPump pump;
    test::ScriptedDialogs dialogs;
    ExchangeLock lock;
    Host host;
    IoExchangeContext ctx{tap, pump, dialogs, reader, lock, host};
    const auto out = sendOverride(ctx, {IoBox::Unchecked, IoBox::Checked, IoBox::Grayed, IoBox::Grayed,
                                        IoBox::Grayed, IoBox::Grayed, IoBox::Grayed, IoBox::Grayed});
    tap.exchanging = false;
    EXPECT_EQ(out.result, IoExchangeResult::Done);
    EXPECT_EQ(out.command, "$IW0301\n");
    EXPECT_TRUE(dialogs.shown.empty());
    // Nothing of the reader's reached the window while the exchange had the port.
    EXPECT_EQ(gui.duringExchange, 0);
    EXPECT_EQ(host.restarts, 1);
    EXPECT_TRUE(reader.running());
    // Polling goes on and shows the override: input 1 forced on, input 2 forced off.
    const int before = gui.reports;
    ASSERT_TRUE(QTest::qWaitFor([&] { return gui.reports >= before + 3; }, 10000));
    EXPECT_EQ(gui.last.groupB, 0x03);
    EXPECT_EQ(gui.last.areaNumber, 1);

    IoCheckFlags ioFlags;
    EXPECT_EQ(releaseOnClose(ctx, ioFlags).result, IoExchangeResult::Done);
    EXPECT_TRUE(ioFlags.stopFlag);
    EXPECT_TRUE(reader.running());
    const int after = gui.reports;
    ASSERT_TRUE(QTest::qWaitFor([&] { return gui.reports >= after + 3; }, 10000));
    EXPECT_EQ(gui.last.groupB, 0);
    EXPECT_EQ(gui.last.areaNumber, 2);

    flags.shuttingDown = true;
}

}  // namespace
}  // namespace avz
