// The reader loop against the in-process simulated sensor on virtual time: batches, hand-over, watchdog.
#include <gtest/gtest.h>

#include <algorithm>

#include "link/reader_loop.h"
#include "sim/simulated_port.h"
#include "support/virtual_pump.h"

namespace avz {
namespace {

// The windows as the reader sees them, with Timer1 and Timer4 running on the pump's clock.
class FakeHost : public ReaderHost {
public:
    // Every pump event runs tick, so the two timers fire as virtual time passes.
    FakeHost(test::VirtualPump& pump, LinkFlags& flags) : m_pump(pump), m_flags(flags) {
        pump.onEvents([this] { tick(); });
    }

    // Returns the public in by value on each call, so a test can change the controls between
    // steps.
    ReaderInputs inputs() override { return in; }
    void setLamp(Lamp lamp) override { lamps.push_back(lamp); }
    void showConnectionPicture(ConnectionPicture p) override { pictures.push_back(p); }
    // The due time is on the pump's clock. Each interval is also kept, so a test can see the
    // watchdog armed first at 500 and then at 3000.
    void startTimer1(int intervalMs) override {
        timer1 = true;
        timer1Due = m_pump.nowMs() + intervalMs;
        timer1Intervals.push_back(intervalMs);
    }
    void stopTimer1() override { timer1 = false; }
    void startTimer4() override {
        timer4 = true;
        timer4Due = m_pump.nowMs() + kVersionRefreshMs;
    }
    void stopTimer4() override { timer4 = false; }
    void resetAfterWatchdog() override { ++watchdogResets; }
    void clearVersionTree() override { ++treeClears; }
    void showBufferExceed(int queued) override { exceeded.push_back(queued); }
    // Records each handed-over reply with the batch text it answered, the inspection request and
    // the virtual time.
    void handOver(const ReplyEnvelope& r) override {
        replies.emplace_back(r.text);
        commands.emplace_back(r.lastCommand);
        inspections.emplace_back(r.inspectionRequest);
        replyTimes.push_back(m_pump.nowMs());
    }

    // While parkWanted is set, each call returns true and advances the clock by 1 ms, so runUntil
    // keeps moving while the loop waits. On the first park of a round it records commands sent
    // minus non-empty replies; 0 means no reply was outstanding.
    bool parkBeforeBatch() override {
        ++parkQuestions;
        if (!parkWanted) return false;
        // A batch in flight is never interrupted: every command sent so far has had its reply.
        if (!parked) parkedWithRepliesOut.push_back(static_cast<int>(sentCommands()) - static_cast<int>(nonEmpty()));
        parked = true;
        // Parked: time goes by while the exchange has the port.
        m_pump.advance(1);
        return true;
    }
    // Each command ends with a line feed, so the line feeds in the written text count the commands
    // sent.
    std::size_t sentCommands() const {
        return written ? static_cast<std::size_t>(std::count(written->begin(), written->end(), '\n')) : 0;
    }
    // Empty replies come from the watchdog or idle turns rather than the sensor, so they do not
    // count as answers.
    std::size_t nonEmpty() const { return replies.size() - static_cast<std::size_t>(emptyReplies()); }

    void tick() {
        // tick leaves timer1Due as it is, so the watchdog fires again on later events unless
        // startTimer1 or stopTimer1 is called in between.
        if (timer1 && m_pump.nowMs() >= timer1Due) {
            ++watchdogFired;
            watchdogExpiry(m_flags, *this);
        }
        if (timer4 && m_pump.nowMs() >= timer4Due) {
            m_flags.versionRequested = true;
            // The next due time steps from the last one, not from now, so version requests stay on
            // a fixed grid.
            timer4Due += kVersionRefreshMs;
        }
    }
    long emptyReplies() const { return std::count(replies.begin(), replies.end(), std::string()); }

    ReaderInputs in;
    std::vector<Lamp> lamps;
    std::vector<ConnectionPicture> pictures;
    std::vector<std::string> replies, commands, inspections;
    std::vector<std::int64_t> replyTimes;
    std::vector<int> timer1Intervals;
    std::vector<int> exceeded;
    bool timer1 = false, timer4 = false;
    std::int64_t timer1Due = 0, timer4Due = 0;
    int watchdogResets = 0, treeClears = 0, watchdogFired = 0;
    bool parkWanted = false;
    bool parked = false;
    int parkQuestions = 0;
    std::vector<int> parkedWithRepliesOut;
    const std::string* written = nullptr;

private:
    test::VirtualPump& m_pump;
    LinkFlags& m_flags;
};

// Members are built in declaration order. The pump, sensor and port must exist before host and
// loop, which hold references to them.
struct Rig {
    test::VirtualPump pump;
    sim::SimulatedSensor sensor{sim::SimOptions{"KVR-38PT", false, 115200, 0, 0, 1}};
    // The port takes its time from the pump, so the sensor's replies arrive on virtual time.
    sim::SimulatedPort port{[this] { return pump.nowMs(); }};
    LinkFlags flags;
    FakeHost host{pump, flags};
    ReaderLoop loop{port, pump, flags, host};

    Rig() {
        host.written = &port.written();
        port.attach("/dev/sim0", &sensor);
        EXPECT_TRUE(port.open("/dev/sim0", 115200));
        flags.connected = true;
        flags.pollingEnabled = true;
    }
    void runUntil(std::int64_t ms) {
        // Returns at ms or once the loop ends. The steps themselves have to move the pump's clock,
        // since nothing else here does.
        while (pump.nowMs() < ms && loop.step() == ReaderLoop::Turn::Continue) {
        }
    }
    std::size_t sent(const std::string& command) const {
        std::size_t n = 0;
        // The search restarts one character after each hit.
        for (auto at = port.written().find(command); at != std::string::npos; at = port.written().find(command, at + 1))
            ++n;
        return n;
    }
};

// rfind from position 0 can match only at the start.
bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

TEST(ReaderLoop, StartArmsTheWatchdogAtHalfASecondThenEachBatchAtThree) {
    Rig rig;
    // One step arms the watchdog at 500 ms and then rearms it at 3000 ms as the first batch goes
    // out. versionRequested is still false, so only "$G\n" is sent.
    rig.loop.step();
    ASSERT_GE(rig.host.timer1Intervals.size(), 2u);
    EXPECT_EQ(rig.host.timer1Intervals[0], 500);
    EXPECT_EQ(rig.host.timer1Intervals[1], 3000);
    EXPECT_TRUE(rig.host.timer4);
    EXPECT_EQ(rig.port.written(), "$G\n");  // the version is not due yet
    EXPECT_EQ(rig.loop.expected(), 1);
    EXPECT_FALSE(rig.flags.pollReady);
}

TEST(ReaderLoop, CompleteBatchMarksLampLimeAndPictureConnected) {
    Rig rig;
    // Puts "V\n" into the first batch, so it waits for two replies.
    rig.flags.versionRequested = true;
    rig.runUntil(400);
    ASSERT_GE(rig.host.replies.size(), 2u);
    EXPECT_TRUE(startsWith(rig.host.replies[0], "$G")) << rig.host.replies[0];
    EXPECT_TRUE(startsWith(rig.host.replies[1], "V0VEND"));
    EXPECT_EQ(rig.host.replies[0].back(), '\n');
    // Each reply carries the whole batch text as its command.
    EXPECT_EQ(rig.host.commands[0], "$G\nV\n");
    ASSERT_FALSE(rig.host.lamps.empty());
    EXPECT_EQ(rig.host.lamps.front(), Lamp::Lime);
    EXPECT_EQ(rig.host.pictures.front(), ConnectionPicture::Connected);
    EXPECT_EQ(rig.host.watchdogFired, 0);
    EXPECT_GT(rig.sent("$G\n"), 1u);  // the next batches went out as soon as the previous one was in
}

TEST(ReaderLoop, VersionEveryFiveSeconds) {
    Rig rig;
    // Version requests come only from timer4, due at 5000 and 10000 ms, so two "V\n" go out by
    // 10.5 s.
    rig.runUntil(10'500);
    EXPECT_EQ(rig.sent("V\n"), 2u);
    EXPECT_EQ(rig.host.watchdogFired, 0);
    const auto versions = std::count_if(rig.host.replies.begin(), rig.host.replies.end(),
                                        [](const std::string& r) { return startsWith(r, "V0VEND"); });
    EXPECT_EQ(versions, 2);
}

TEST(ReaderLoop, MissingReplyLeavesTheBatchOpenUntilTheWatchdog) {
    Rig rig;
    rig.flags.versionRequested = true;
    rig.sensor.dropNext(1);  // the scan of the first batch is lost; its version reply arrives
    rig.runUntil(2990);
    EXPECT_EQ(rig.port.written(), "$G\nV\n");
    EXPECT_EQ(rig.host.replies.size(), 1u);
    EXPECT_EQ(rig.loop.received(), 1);
    EXPECT_EQ(rig.loop.expected(), 2);
    EXPECT_TRUE(rig.host.lamps.empty());
    EXPECT_FALSE(rig.flags.pollReady);

    // The watchdog armed at 3000 ms with the first batch fires. It sets the red lamp and the
    // disconnected picture, makes one reset and hands over an empty reply; then a new batch goes
    // out, again with "V\n".
    rig.runUntil(3010);
    EXPECT_EQ(rig.host.watchdogFired, 1);
    ASSERT_FALSE(rig.host.lamps.empty());
    EXPECT_EQ(rig.host.lamps.front(), Lamp::Red);
    EXPECT_EQ(rig.host.pictures.back(), ConnectionPicture::Disconnected);
    EXPECT_EQ(rig.host.watchdogResets, 1);
    EXPECT_EQ(rig.host.replies.back(), "");  // the empty reply of the overdue batch
    EXPECT_FALSE(rig.host.timer4 && rig.host.timer4Due < 3000);
    // A fresh batch with the version request went out at once.
    EXPECT_EQ(rig.port.written(), "$G\nV\n$G\nV\n");

    rig.runUntil(3500);
    EXPECT_EQ(rig.host.lamps.back(), Lamp::Lime);
    EXPECT_EQ(rig.host.pictures.back(), ConnectionPicture::Connected);
    EXPECT_GT(rig.sent("$G\n"), 3u);  // polling runs again
}

TEST(ReaderLoop, SilentSensorKeepsRestartingEveryThreeSeconds) {
    Rig rig;
    // With the sensor detached nothing arrives. The watchdog fires at 3000, 6000 and 9000 ms, each
    // time handing over one empty reply, and the lamp never turns lime.
    rig.port.detach("/dev/sim0");  // reads fail: a lost link, never data
    rig.runUntil(9100);
    EXPECT_EQ(rig.host.watchdogFired, 3);
    EXPECT_EQ(rig.host.emptyReplies(), 3);
    EXPECT_EQ(std::count(rig.host.lamps.begin(), rig.host.lamps.end(), Lamp::Lime), 0);
}

TEST(ReaderLoop, BatchCompositionFollowsTheMarks) {
    struct Case {
        const char* name;
        bool ioCheck;
        int areaCount;
        bool versionDue;
        bool waveForm;
        int waveKind;
        const char* batch;
    };
    const Case cases[] = {
        {"plain poll", false, 31, false, false, 0, "$G\n"},
        {"version due", false, 31, true, false, 0, "$G\nV\n"},
        {"I/O check", true, 31, false, false, 0, "$G\n$IR\n"},
        {"I/O check with version", true, 31, true, false, 0, "$G\nV\n$IR\n"},
        {"I/O check without areas", true, 0, false, false, 0, "$G\n"},
        {"waveform, first kind", false, 31, false, true, 0, "$G\nH0420000\n"},
        {"waveform, second kind", false, 31, false, true, 1, "$G\nH0424000\n"},
        {"waveform, other kind", false, 31, false, true, 2, "$G\nH0421000\n"},
    };
    // Each case gets a fresh rig and one step. "$IR\n" goes out only with the I/O check and a
    // non-zero area count. The waveform request is built from the step text "42" and ends in 0000,
    // 4000 or 1000 for kind 0, 1 and any other. expected equals the number of line feeds, and
    // lastCommand is the whole batch.
    for (const Case& c : cases) {
        Rig rig;
        rig.host.in.ioCheckChecked = c.ioCheck;
        rig.host.in.areaCount = c.areaCount;
        rig.host.in.waveFormChecked = c.waveForm;
        rig.host.in.waveFormKind = c.waveKind;
        rig.host.in.waveFormStepText = "42";
        rig.flags.versionRequested = c.versionDue;
        rig.loop.step();
        const std::string batch = c.batch;
        EXPECT_EQ(rig.port.written(), batch) << c.name;
        EXPECT_EQ(rig.loop.expected(), std::count(batch.begin(), batch.end(), '\n')) << c.name;
        EXPECT_EQ(rig.loop.lastCommand(), batch) << c.name;
    }
}

TEST(ReaderLoop, IoCheckBatchesExpectThreeRepliesWhenTheVersionIsDue) {
    Rig rig;
    rig.host.in.ioCheckChecked = true;
    // By 5300 ms the version has become due at 5000 ms, so one batch carried "$G", "V" and "$IR".
    rig.runUntil(5300);
    // The batch that carried "V\n" expected three replies and completed.
    const auto at = rig.port.written().find("V\n");
    ASSERT_NE(at, std::string::npos);
    // at - 3 steps back over "$G\n", and nine characters span the whole three-command batch.
    EXPECT_EQ(rig.port.written().substr(at - 3, 9), "$G\nV\n$IR\n");
    EXPECT_EQ(rig.host.watchdogFired, 0);
    // More scans than versions plus one shows that batches without "V\n" kept going.
    EXPECT_GT(rig.sent("$G\n"), rig.sent("V\n") + 1);
}

TEST(ReaderLoop, CorrectionRequestLeadsTheBatch) {
    Rig rig;
    rig.host.in.hoseiChecked = true;
    rig.host.in.hoseiStepText = "7";
    rig.host.in.hoseiOriginData = true;
    rig.loop.step();
    // The correction request goes before "$G\n" and counts toward the two expected replies.
    // lastCommand holds only "$G\n"; the request text reaches the host as the inspection request
    // instead.
    EXPECT_EQ(rig.port.written(), "H0075000\n$G\n");
    EXPECT_EQ(rig.loop.expected(), 2);
    EXPECT_EQ(rig.loop.lastCommand(), "$G\n");
    rig.runUntil(500);
    ASSERT_FALSE(rig.host.inspections.empty());
    EXPECT_EQ(rig.host.inspections.back(), "H0075000\n");
}

TEST(ReaderLoop, PendingFramReadSendsNoScan) {
    Rig rig;
    rig.flags.framReadRequested = true;
    rig.flags.versionRequested = true;
    // A pending FRAM read replaces the whole batch, scan and version included. The step waits at
    // least 200 ms, long enough for the reply to arrive and end the one-reply batch.
    rig.loop.step();
    EXPECT_EQ(rig.port.written(), "$FR00\n");
    EXPECT_GE(rig.pump.nowMs(), 200);
    // The reply came in during the 200 ms wait and ended the one-reply batch.
    ASSERT_EQ(rig.host.replies.size(), 1u);
    EXPECT_TRUE(startsWith(rig.host.replies[0], "$FR00"));
    EXPECT_TRUE(rig.flags.pollReady);
    rig.runUntil(1500);  // nobody clears the request here: every batch is the FRAM read alone
    EXPECT_EQ(rig.sent("$G\n"), 0u);
    EXPECT_GT(rig.sent("$FR00\n"), 1u);
    // The version request stays pending, since no batch carried "V\n".
    EXPECT_TRUE(rig.flags.versionRequested);
}

TEST(ReaderLoop, PlayBackWithoutPollingSpinsWithoutSending) {
    Rig rig;
    rig.flags.pollingEnabled = false;
    rig.host.in.playBackChecked = true;
    // Each turn returns Continue without writing or handing anything over.
    for (int i = 0; i < 200; ++i) ASSERT_EQ(rig.loop.step(), ReaderLoop::Turn::Continue);
    EXPECT_EQ(rig.port.written(), "");
    EXPECT_TRUE(rig.host.replies.empty());
    EXPECT_GE(rig.pump.sleptMs(), 200);  // it waits a little each turn instead of burning a core
}

TEST(ReaderLoop, IdleHandsOverEmptyRepliesAndSendsNothing) {
    Rig rig;
    rig.flags.pollingEnabled = false;
    // Unlike playback, each idle turn hands over one empty reply and sleeps exactly 1 ms: five
    // turns give five empty replies and 5 ms.
    for (int i = 0; i < 5; ++i) rig.loop.step();
    EXPECT_EQ(rig.port.written(), "");
    EXPECT_EQ(rig.host.emptyReplies(), 5);
    EXPECT_EQ(rig.pump.sleptMs(), 5);
}

TEST(ReaderLoop, RecordingSkipsTheMillisecondWait) {
    for (const bool recording : {false, true}) {
        Rig rig;
        rig.host.in.recordingActive = recording;
        rig.loop.step();  // the batch goes out
        const auto slept = rig.pump.sleptMs();
        rig.loop.step();  // nothing has arrived yet
        // While waiting for replies, a turn sleeps 1 ms, or 0 ms when recording is active.
        EXPECT_EQ(rig.pump.sleptMs() - slept, recording ? 0 : 1) << recording;
    }
}

TEST(ReaderLoop, VersionRequestClearsTheTreeOnlyUnderTheSensorCaption) {
    for (const char* caption : {"Sensor Version", "Graphics Version"}) {
        Rig rig;
        rig.host.in.versionWindowCaption = caption;
        rig.flags.versionRequested = true;
        rig.loop.step();
        // The tree is cleared only under the caption "Sensor Version", while the request flag is
        // cleared under either caption.
        EXPECT_EQ(rig.host.treeClears, std::string(caption) == "Sensor Version" ? 1 : 0) << caption;
        EXPECT_FALSE(rig.flags.versionRequested);
    }
}

TEST(ReaderLoop, EndsOnShutdownOrDisconnect) {
    {
        Rig rig;
        rig.loop.step();
        // Shutdown after one batch: the step ends and sets pollReady, and later steps keep
        // returning Ended.
        rig.flags.shuttingDown = true;
        EXPECT_EQ(rig.loop.step(), ReaderLoop::Turn::Ended);
        EXPECT_TRUE(rig.flags.pollReady);
        EXPECT_EQ(rig.loop.step(), ReaderLoop::Turn::Ended);
    }
    {
        Rig rig;
        // Not connected: the first step ends without writing anything.
        rig.flags.connected = false;
        EXPECT_EQ(rig.loop.step(), ReaderLoop::Turn::Ended);
        EXPECT_EQ(rig.port.written(), "");
    }
}

// A port that hands out a fixed text in one read.
class ChunkPort : public Port {
public:
    explicit ChunkPort(std::string data) : m_data(std::move(data)) {}
    bool isOpen() const override { return true; }
    void write(std::string_view) override {}
    // Reports all remaining data as available, and read hands out as much as fits, so the whole
    // text arrives in one read.
    int available() override { return static_cast<int>(m_data.size()); }
    int read(char* buf, int n) override {
        const int got = std::min(n, static_cast<int>(m_data.size()));
        std::copy_n(m_data.data(), got, buf);
        m_data.erase(0, static_cast<std::size_t>(got));
        return got;
    }
    void purgeInput() override {}
    void purgeOutput() override {}

private:
    std::string m_data;
};

TEST(ReaderLoop, OversizedChunkReportsBufferExceedOnlyWithDevelopVisible) {
    for (const bool develop : {false, true}) {
        test::VirtualPump pump;
        LinkFlags flags;
        flags.connected = true;
        flags.pollingEnabled = true;
        FakeHost host(pump, flags);
        host.in.developVisible = develop;
        // A short reply, then a run with no line feeds far past the 6400 limit.
        ChunkPort port("$G\n00\n\n" + std::string(6490, 'A'));
        ReaderLoop loop(port, pump, flags, host);
        loop.step();
        ASSERT_EQ(host.replies.size(), 2u);
        EXPECT_EQ(host.replies[0], "$G00\n");
        // The long run completed once past position 5000; the rest beyond 6400 was dropped.
        EXPECT_EQ(host.replies[1], std::string(4995, 'A') + "\n");
        // showBufferExceed is called with 6497 only when developVisible is set, and not at all
        // otherwise.
        EXPECT_EQ(host.exceeded, develop ? std::vector<int>{6497} : std::vector<int>{}) << develop;
    }
}

TEST(ReaderLoop, AnExchangeTakesThePortOnlyBetweenBatches) {
    Rig rig;
    rig.host.in.ioCheckChecked = true;  // "$G", "V" when due and "$IR": three replies to wait for
    // Polling already runs with the I/O check before the first park request.
    rig.runUntil(300);
    for (int round = 0; round < 20; ++round) {
        // The request may come at any moment of a batch; the loop sends nothing more once it is honoured.
        rig.host.parkWanted = true;
        const std::string before = rig.port.written();
        // The park request lands 3 + 7 × round ms in, at a different point of each batch, and the
        // next 500 ms must send nothing.
        const std::int64_t until = rig.pump.nowMs() + 3 + round * 7;
        rig.runUntil(until + 500);
        EXPECT_EQ(rig.port.written(), before) << "nothing sent once parking was asked";
        EXPECT_TRUE(rig.host.parked) << round;
        rig.host.parkWanted = false;
        rig.host.parked = false;
        // Once released, the loop runs 3 + 5 × round ms before the next request, which shifts
        // where that request falls.
        rig.runUntil(rig.pump.nowMs() + 3 + round * 5);
    }
    ASSERT_FALSE(rig.host.parkedWithRepliesOut.empty());
    // Every first park of a round found all sent commands answered.
    for (const int out : rig.host.parkedWithRepliesOut) EXPECT_EQ(out, 0) << "a reply was still on its way";
}

}  // namespace
}  // namespace avz
