// The I/O check's exchanges against the simulated sensor on virtual time: the reader paused around them, the
// waits and their time-outs, the release on close, and a second exchange refused while one holds the port.
#include <gtest/gtest.h>

#include <functional>

#include "areas/area_transfer.h"
#include "sim/simulated_port.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"
#include "tools/io_check.h"

namespace avz {
namespace {

using test::Shown;

// The dialog expected when an override or a release on close gets no echo. The malfunction
// command's own time-out shows nothing.
const Shown kTimeout{"TIMEOUT ERROR", "TIME", Buttons::Ok, Icon::Error};

// A pump that can be told the program is closing.
class ClosingPump : public test::VirtualPump {
public:
    // Reports the public flag, so a test can mark the program as closing before an exchange or,
    // through a Rig hook, while one is waiting.
    bool shuttingDown() const override { return closing; }
    bool closing = false;
};

// Everything the exchange does to the reader, the host, the port and the dialogs, in order, with the time.
struct Log {
    const Pump* pump = nullptr;
    std::vector<std::string> events;
    std::vector<std::int64_t> at;
    void add(std::string e) {
        events.push_back(std::move(e));
        at.push_back(pump->nowMs());
    }
    // Returns the time of the first matching event, or -1 if it never happened. Callers that
    // compute with it must make sure the event exists first.
    std::int64_t timeOf(const std::string& e) const {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i] == e) return at[i];
        return -1;
    }
    // Index of the first matching event, or -1. Tests use it to check ordering, for example that
    // "suspend" is event 0.
    std::ptrdiff_t indexOf(const std::string& e) const {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i] == e) return static_cast<std::ptrdiff_t>(i);
        return -1;
    }
};

// Decorates the simulated port so every outbound write is logged with its virtual time and
// appended to written. Reads and purges pass through unlogged, so the log holds commands only.
// Because each write is one event, the release on close's two commands show up as a single "write
// $IW0000\n$IT2\n" entry.
class TapPort : public Port {
public:
    TapPort(Port& inner, Log& log) : m_inner(inner), m_log(log) {}
    bool isOpen() const override { return m_inner.isOpen(); }
    // Logs before forwarding, so the write's timestamp precedes anything the sensor's reply
    // triggers.
    void write(std::string_view bytes) override {
        m_log.add("write " + std::string(bytes));
        written += bytes;
        m_inner.write(bytes);
    }
    int available() override { return m_inner.available(); }
    int read(char* buf, int n) override { return m_inner.read(buf, n); }
    void purgeInput() override { m_inner.purgeInput(); }
    void purgeOutput() override { m_inner.purgeOutput(); }
    std::string written;

private:
    Port& m_inner;
    Log& m_log;
};

// A reader thread whose batch in flight ends 40 ms after the start.
class FakeReader : public ReaderGate {
public:
    // The ready flag stands for "batch finished". It is raised without logging by Rig's event hook
    // at 40 ms, so every "ready" in the log comes from the code under test. suspend copies ready
    // into readyAtSuspend, which lets a test prove the exchange waited for the batch to end before
    // parking the reader.
    explicit FakeReader(Log& log) : m_log(log) {}
    bool pollReady() const override { return ready; }
    void setPollReady(bool r) override {
        ready = r;
        m_log.add(r ? "ready" : "not ready");
    }
    // Counts as running only while it exists and is not suspended.
    bool running() const override { return exists && !suspended; }
    void suspend() override {
        suspended = true;
        readyAtSuspend = ready;
        m_log.add("suspend");
    }
    void resume() override {
        suspended = false;
        m_log.add("resume");
    }
    bool exists = true;
    bool ready = false;
    bool suspended = false;
    bool readyAtSuspend = false;

private:
    Log& m_log;
};

// connected and lampRed steer the exchange down its different paths. The three actions only log,
// so their order against writes and resume can be asserted.
class FakeHost : public IoCheckHost {
public:
    explicit FakeHost(Log& log) : m_log(log) {}
    bool sensorConnected() const override { return connected; }
    bool linkLampRed() const override { return lampRed; }
    void setWatchdogExpired() override { m_log.add("watchdog"); }
    void uncheckIoCheckMenu() override { m_log.add("uncheck"); }
    void selectFirstAreaWhenNone() override { m_log.add("first area"); }
    bool connected = true;
    bool lampRed = false;

private:
    Log& m_log;
};

class LoggedDialogs : public test::ScriptedDialogs {
public:
    explicit LoggedDialogs(Log& log) : m_log(log) {}
    // Logs the text before delegating, so a message's place relative to "resume" and the reader
    // flags is visible in the log.
    Answer message(const std::string& text, const std::string& caption, Buttons b, Icon i) override {
        m_log.add("message " + text);
        return ScriptedDialogs::message(text, caption, b, i);
    }

private:
    Log& m_log;
};

struct Rig {
    // Members initialise in declaration order: pump and log come before simPort, whose clock
    // lambda reads pump; port wraps simPort and log; ctx is built last from all of them.
    // Reordering the fields would bind references to unconstructed objects.
    Rig() {
        log.pump = &pump;
        simPort.attach("/dev/sim0", &sensor);
        simPort.open("/dev/sim0", 19200);
        pump.onEvents([this] {
            // The batch in flight ends at 40 ms. Once the exchange suspends the reader or clears
            // ready itself, this no longer re-raises the flag, so only the exchange can restore
            // it.
            if (pump.nowMs() >= 40 && !reader.suspended && !reader.ready) reader.ready = true;
            for (auto& hook : hooks) hook();
        });
    }
    // Events after the first occurrence of the given one; empty if it never occurred.
    std::vector<std::string> after(const std::string& event) const {
        const auto i = log.indexOf(event);
        if (i < 0) return {};
        return {log.events.begin() + i + 1, log.events.end()};
    }

    ClosingPump pump;
    Log log;
    sim::SimulatedSensor sensor;
    sim::SimulatedPort simPort{[this] { return pump.nowMs(); }};
    TapPort port{simPort, log};
    LoggedDialogs dialogs{log};
    FakeReader reader{log};
    ExchangeLock lock;
    FakeHost host{log};
    IoExchangeContext ctx{port, pump, dialogs, reader, lock, host};
    std::vector<std::function<void()>> hooks;
};

constexpr auto G = IoBox::Grayed;
constexpr auto C = IoBox::Checked;
constexpr auto U = IoBox::Unchecked;

TEST(IoExchange, OverrideIsDoneOnItsEchoWithTheReaderPausedThenPollingStartsAfresh) {
    Rig rig;
    const auto out = sendOverride(rig.ctx, {C, U, G, G, G, G, G, G});
    EXPECT_EQ(out.result, IoExchangeResult::Done);
    EXPECT_EQ(out.command, "$IW0302\n");
    EXPECT_EQ(out.status, '0');
    // The reader parks at the end of its batch, then the command goes out alone.
    EXPECT_TRUE(rig.reader.readyAtSuspend);
    // Suspend, then clear the poll flag, send, restore the flag, request a restart through the
    // watchdog, and resume, with nothing else in between.
    EXPECT_EQ(rig.log.events, (std::vector<std::string>{"suspend", "not ready", "write $IW0302\n", "ready",
                                                        "watchdog", "resume"}));
    // The batch ends at 40 ms on virtual time, so a write before then would mean the command
    // overlapped the reader's batch.
    EXPECT_GE(rig.log.timeOf("write $IW0302\n"), 40);
    // Boxes 1 and 2 are not grayed, giving mask bits 0 and 1 = 0x03. Only box 2 is unchecked,
    // giving value bit 1 = 0x02. These match the "$IW0302" command.
    EXPECT_EQ(rig.sensor.io().overrideMask(), 0x03);
    EXPECT_EQ(rig.sensor.io().overrideValue(), 0x02);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_FALSE(rig.lock.busy());
}

TEST(IoExchange, SilentOverrideResumesTheReaderThenSaysTimeoutAfterOneSecond) {
    Rig rig;
    rig.sensor.setSilentCommand("$IW", 0);
    const auto out = sendOverride(rig.ctx, {C, G, G, G, G, G, G, G});
    EXPECT_EQ(out.result, IoExchangeResult::TimedOut);
    EXPECT_EQ(rig.dialogs.shown, std::vector<Shown>{kTimeout});
    const std::int64_t wrote = rig.log.timeOf("write $IW0100\n");
    const std::int64_t said = rig.log.timeOf("message TIMEOUT ERROR");
    // 50 ms after the write, then one second in turns of 50 ms.
    EXPECT_GE(said - wrote, 1050);
    EXPECT_LE(said - wrote, 1100);
    // Resumed before the message, with its batch free; no restart request.
    EXPECT_EQ(rig.after("write $IW0100\n"),
              (std::vector<std::string>{"ready", "resume", "message TIMEOUT ERROR"}));
}

TEST(IoExchange, RejectedOverrideIsReportedByItsStatusWithoutAMessage) {
    Rig rig;
    rig.sensor.io().options().faults.reject = true;
    // Box 6 is the only non-grayed box and it is unchecked, so both mask and value are bit 5 =
    // 0x20. The rejecting sensor leaves its mask at 0.
    const auto out = sendOverride(rig.ctx, {G, G, G, G, G, U, G, G});
    EXPECT_EQ(out.result, IoExchangeResult::Rejected);
    EXPECT_EQ(out.status, '1');
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_EQ(rig.after("write $IW2020\n"), (std::vector<std::string>{"ready", "watchdog", "resume"}));
    EXPECT_EQ(rig.sensor.io().overrideMask(), 0);
}

TEST(IoExchange, MalfunctionInItsThreeStatesAndItsSilentTimeout) {
    const struct {
        IoBox box;
        const char* command;
        int forced;
    } cases[] = {{C, "$IT0\n", 0}, {U, "$IT1\n", 1}, {G, "$IT2\n", -1}};
    for (const auto& c : cases) {
        Rig rig;
        const auto out = sendMalfunction(rig.ctx, c.box);
        EXPECT_EQ(out.result, IoExchangeResult::Done) << c.command;
        EXPECT_EQ(rig.port.written, c.command);
        EXPECT_EQ(rig.sensor.io().forcedState(), c.forced);
        EXPECT_EQ(rig.after(std::string("write ") + c.command),
                  (std::vector<std::string>{"ready", "watchdog", "resume"}));
    }
    Rig rig;
    rig.sensor.setSilentCommand("$IT", 0);
    const auto out = sendMalfunction(rig.ctx, U);
    EXPECT_EQ(out.result, IoExchangeResult::TimedOut);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    // 10 ms after the write, then one second; polling starts afresh all the same.
    const std::int64_t waited = rig.pump.nowMs() - rig.log.timeOf("write $IT1\n");
    EXPECT_GE(waited, 1010);
    EXPECT_LE(waited, 1060);
    EXPECT_EQ(rig.after("write $IT1\n"), (std::vector<std::string>{"ready", "watchdog", "resume"}));
}

TEST(IoExchange, CloseReleasesEverythingAndWaitsForTheTestModeEcho) {
    Rig rig;
    // Puts the sensor into an override and a forced state first, so the release has something to
    // clear.
    rig.sensor.io().answer("$IW8181");
    rig.sensor.io().answer("$IT0");
    IoCheckFlags flags;
    const auto out = releaseOnClose(rig.ctx, flags);
    EXPECT_EQ(out.result, IoExchangeResult::Done);
    EXPECT_EQ(rig.port.written, "$IW0000\n$IT2\n");
    EXPECT_EQ(rig.sensor.io().overrideMask(), 0);
    EXPECT_EQ(rig.sensor.io().forcedState(), -1);
    EXPECT_TRUE(flags.stopFlag);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    // The menu check is cleared before the reader's flag is restored, and the first area is
    // selected before the reader resumes.
    EXPECT_EQ(rig.after("write $IW0000\n$IT2\n"),
              (std::vector<std::string>{"uncheck", "ready", "watchdog", "first area", "resume"}));
    EXPECT_EQ(rig.log.indexOf("suspend"), 0);

    // Silent: the time-out is said, and the window closes all the same.
    Rig silent;
    silent.sensor.setSilentCommand("$IT", 0);
    IoCheckFlags f2;
    EXPECT_EQ(releaseOnClose(silent.ctx, f2).result, IoExchangeResult::TimedOut);
    EXPECT_EQ(silent.dialogs.shown, std::vector<Shown>{kTimeout});
    // With the test-mode command unanswered, the same teardown still runs after the time-out
    // message.
    EXPECT_EQ(silent.after("message TIMEOUT ERROR"),
              (std::vector<std::string>{"uncheck", "ready", "watchdog", "first area", "resume"}));
    EXPECT_TRUE(f2.stopFlag);

    // A rejected release is told by its status.
    Rig rejected;
    rejected.sensor.io().options().faults.reject = true;
    IoCheckFlags f3;
    const auto r = releaseOnClose(rejected.ctx, f3);
    EXPECT_EQ(r.result, IoExchangeResult::Rejected);
    EXPECT_EQ(r.status, '1');
}

TEST(IoExchange, CloseWithTheLinkLampRedOnlyClearsTheMenuCheck) {
    Rig rig;
    rig.host.lampRed = true;
    IoCheckFlags flags;
    // With the lamp red nothing is written and the reader is never touched. The stop flag stays
    // false.
    EXPECT_EQ(releaseOnClose(rig.ctx, flags).result, IoExchangeResult::NotSent);
    EXPECT_EQ(rig.port.written, "");
    EXPECT_EQ(rig.log.events, std::vector<std::string>{"uncheck"});
    EXPECT_FALSE(flags.stopFlag);
}

TEST(IoExchange, CloseWhileTheProgramClosesStillSendsTheReleaseButAwaitsNothing) {
    Rig rig;
    rig.pump.closing = true;
    IoCheckFlags flags;
    const std::int64_t start = rig.pump.nowMs();
    EXPECT_EQ(releaseOnClose(rig.ctx, flags).result, IoExchangeResult::ShuttingDown);
    EXPECT_EQ(rig.port.written, "$IW0000\n$IT2\n");
    EXPECT_TRUE(rig.dialogs.shown.empty());
    // The release is written but no echo is awaited, so far less than the one-second wait passes.
    // The reader is still resumed last.
    EXPECT_LT(rig.pump.nowMs() - start, 200);
    EXPECT_EQ(rig.log.events.back(), "resume");

    // An override asked for while closing sends nothing.
    Rig other;
    other.pump.closing = true;
    EXPECT_EQ(sendOverride(other.ctx, {C, G, G, G, G, G, G, G}).result, IoExchangeResult::ShuttingDown);
    EXPECT_EQ(other.port.written, "");
    // Refused before suspending, so the reader keeps running.
    EXPECT_FALSE(other.reader.suspended);
}

TEST(IoExchange, ClosingDuringTheOverridesWaitEndsItWithoutAMessage) {
    Rig rig;
    rig.hooks.push_back([&] {
        // The size guard keeps timeOf from returning -1 before the write, which would set closing
        // at 99 ms regardless of the write.
        if (rig.port.written.size() > 0 && rig.pump.nowMs() >= rig.log.timeOf("write $IW0100\n") + 100)
            rig.pump.closing = true;
    });
    rig.sensor.setSilentCommand("$IW", 0);
    EXPECT_EQ(sendOverride(rig.ctx, {C, G, G, G, G, G, G, G}).result, IoExchangeResult::ShuttingDown);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    EXPECT_FALSE(rig.reader.suspended);
    // Ending early on shutdown still restores the reader's flag and resumes it.
    EXPECT_TRUE(rig.reader.ready);
}

TEST(IoExchange, ASecondExchangeIsRefusedWhileOneHoldsThePort) {
    Rig rig;
    {
        // While another holder has the lock, all three exchanges return Busy before logging,
        // writing or setting the stop flag.
        const ExchangeLock::Hold other(rig.lock);
        EXPECT_EQ(sendOverride(rig.ctx, {C, G, G, G, G, G, G, G}).result, IoExchangeResult::Busy);
        EXPECT_EQ(sendMalfunction(rig.ctx, C).result, IoExchangeResult::Busy);
        IoCheckFlags flags;
        EXPECT_EQ(releaseOnClose(rig.ctx, flags).result, IoExchangeResult::Busy);
        EXPECT_FALSE(flags.stopFlag);
    }
    EXPECT_EQ(rig.port.written, "");
    EXPECT_TRUE(rig.log.events.empty());

    // A click inside the override's wait: its malfunction command never reaches the port.
    std::vector<IoExchangeResult> inner;
    rig.hooks.push_back([&] {
        // Runs on pump events during the override's wait; the inner.empty() check makes the nested
        // attempt happen once. Only the override's command reaches the port.
        if (rig.lock.busy() && inner.empty()) inner.push_back(sendMalfunction(rig.ctx, C).result);
    });
    EXPECT_EQ(sendOverride(rig.ctx, {C, G, G, G, G, G, G, G}).result, IoExchangeResult::Done);
    EXPECT_EQ(inner, std::vector<IoExchangeResult>{IoExchangeResult::Busy});
    EXPECT_EQ(rig.port.written, "$IW0100\n");
}

TEST(IoExchange, WithoutASensorTheReaderIsNotPausedButTheCommandGoesOut) {
    Rig rig;
    rig.host.connected = false;
    // The reader is not paused without a sensor, yet the command is written and the result is
    // still Done.
    EXPECT_EQ(sendMalfunction(rig.ctx, G).result, IoExchangeResult::Done);
    EXPECT_EQ(rig.log.indexOf("suspend"), -1);
    EXPECT_EQ(rig.port.written, "$IT2\n");
}

// The area transfer's host closes the I/O check window as the program does: through the release on close.
class ClosingAreaHost : public AreaTransferHost {
public:
    ClosingAreaHost(IoExchangeContext& io, IoCheckFlags& flags) : m_io(io), m_flags(flags) {}
    bool connected() const override { return true; }
    bool japanese() const override { return false; }
    void closeIoCheckWindow() override { release = releaseOnClose(m_io, m_flags).result; }
    bool setArea() override { return true; }
    void refreshCurrentArea() override {}
    void setWatchdogExpired() override {}
    void setProgressMax(int) override {}
    void setProgress(int) override {}
    IoExchangeResult release = IoExchangeResult::NotSent;

private:
    IoExchangeContext& m_io;
    IoCheckFlags& m_flags;
};

TEST(IoExchange, AreaReadWithTheWindowOpenSendsTheReleaseBeforeItsFirstBlock) {
    Rig rig;
    IoCheckFlags flags;
    ClosingAreaHost host(rig.ctx, flags);
    AreaTransferContext area{rig.port, rig.pump, rig.dialogs, rig.reader, rig.lock, host};
    AreaTable table;
    SensorModel model;
    model.name = "KVR-38PT";
    model.areaCount = 31;
    model.scanAngle = 180;
    table.count = 31;
    // Scripts an OK answer for a dialog the read may show.
    rig.dialogs.answer(Answer::Ok);
    EXPECT_EQ(areaRead(area, table, model), AreaTransferResult::Complete);
    EXPECT_EQ(host.release, IoExchangeResult::Done);
    // Ensures the prefix below covers all 19 bytes: 8 for "$IW0000\n", 5 for "$IT2\n" and 6 for
    // the first block request "$FR11\n".
    ASSERT_GE(rig.port.written.size(), 19u);
    EXPECT_EQ(rig.port.written.substr(0, 19), "$IW0000\n$IT2\n$FR11\n");
}

}  // namespace
}  // namespace avz
