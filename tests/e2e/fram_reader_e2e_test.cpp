// The FRAM editor's read and write with the real reader thread polling avuzevi-sim (paced) through the real
// serial link: the read is a batch of the thread handed over to the dispatcher, and the write parks the
// thread for its exchange (no reply is handed over meanwhile) and lets it poll again afterwards.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <filesystem>
#include <memory>

#include "link/dispatcher.h"
#include "link/serial_link.h"
#include "link/tread.h"
#include "support/scripted_dialogs.h"
#include "support/sim_process.h"
#include "tools/fram_editor.h"

namespace avz {
namespace {

// The GUI thread's pump, with a look at the reader on every turn of a wait.
class GuiPump : public Pump {
public:
    // The clock starts at construction, so nowMs counts from the pump's creation.
    GuiPump() { m_clock.start(); }
    // Runs the GUI thread's events for at most 5 ms and then calls onTurn, so a test can look at
    // the reader's state on every turn of any wait that pumps.
    void processEvents() override {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (onTurn) onTurn();
    }
    // Zero and negative waits return at once.
    void sleepMs(int ms) override {
        if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
    }
    std::int64_t nowMs() const override { return m_clock.elapsed(); }
    // Empty by default; a test sets it only around the exchange it observes and clears it
    // afterwards.
    std::function<void()> onTurn;

private:
    QElapsedTimer m_clock;
};

// What the program's main window is to the reader thread, the dispatcher and the editor.
class Gui : public QObject, public ReaderOutputs, public DispatchTarget, public FramEditorHost {
public:
    // Timer 1 is single-shot, so each startTimer1 arms one watchdog expiry, which runs
    // watchdogExpiry on the shared flags with this object as its outputs.
    Gui(Link& link, LinkFlags& flags, FramEditor& editor) : m_link(link), m_flags(flags), m_editor(editor) {
        m_timer1.setSingleShot(true);
        QObject::connect(&m_timer1, &QTimer::timeout, this, [this] { watchdogExpiry(m_flags, *this); });
        m_editor.attach(this);
    }
    // Set by Rig right after the reader is created; framReader dereferences it, so the editor must
    // not reach the reader before then.
    TRead* reader = nullptr;
    GuiPump pump;
    test::ScriptedDialogs dialogs;
    ExchangeLock lock;
    // Each FRAM read result, in arrival order, as parsed by the editor.
    std::vector<FramReadReply> reads;
    int scans = 0;
    // Counts only envelopes that carry text, although every envelope is dispatched.
    int handOvers = 0;

    // ReaderOutputs
    void setLamp(Lamp) override {}
    void showConnectionPicture(ConnectionPicture) override {}
    void startTimer1(int ms) override { m_timer1.start(ms); }
    void stopTimer1() override { m_timer1.stop(); }
    void startTimer4() override {}
    void stopTimer4() override {}
    // After a watchdog expiry the editor's read is enabled again.
    void resetAfterWatchdog() override { m_editor.setReadEnabled(true); }
    void clearVersionTree() override {}
    void showBufferExceed(int) override {}
    void handOver(const ReplyEnvelope& r) override {
        if (!r.text.empty()) ++handOvers;
        m_dispatcher.dispatch(r);
    }

    // DispatchTarget
    bool bufferEchoChecked() const override { return false; }
    bool hoseiChecked() const override { return false; }
    bool ioCheckChecked() const override { return false; }
    void clearDebugMemo() override {}
    void appendDebugMemo(const std::string&) override {}
    void showDebugLength(int) override {}
    void showDebugCommand(std::string_view) override {}
    // Only disabling has an effect: it tells the editor there is no block.
    void setFramWriteButtonEnabled(bool enabled) override {
        if (!enabled) m_editor.noBlock();
    }
    void setFramReadButtonEnabled(bool enabled) override { m_editor.setReadEnabled(enabled); }
    void enableSensorVersionButton() override {}
    void setAreaComboBoxesEnabled(bool) override {}
    std::string hoseiIntervalCaption() const override { return "5sec"; }
    bool hoseiRepeatChecked() const override { return false; }
    void setHoseiRepeatTimer(int, bool) override {}
    void versionReply(std::string_view) override {}
    void correctionReply(std::string_view) override {}
    void framReply(std::string_view text) override { reads.push_back(m_editor.framReply(text)); }
    void inspectionReply(std::string_view) override {}
    void ioReply(std::string_view) override {}
    // A count of scan replies, which the tests use as evidence that the reader is polling.
    void scanReply(std::string_view) override { ++scans; }

    // FramEditorHost
    Port& framPort() override { return m_link; }
    Pump& framPump() override { return pump; }
    Dialogs& framDialogs() override { return dialogs; }
    ReaderGate& framReader() override { return *reader; }
    ExchangeLock& framLock() override { return lock; }
    // The host always reports a connected link and the KVR-38PT model.
    bool framLinkConnected() const override { return true; }
    std::string framModel() const override { return "KVR-38PT"; }
    bool framFiveMeter() const override { return false; }
    void framClearMultiChannelView() override {}
    void framRequestRead() override { m_flags.framReadRequested = true; }
    void framEnablePolling() override { m_flags.pollingEnabled = true; }
    void framResetProgress() override {}
    void framSetWatchdogExpired() override { m_flags.watchdogExpired = true; }
    void framWaveformReset() override {}
    void framBlockRead(const std::vector<std::string>&) override {}

private:
    Link& m_link;
    LinkFlags& m_flags;
    FramEditor& m_editor;
    // Declared after m_flags, so the flags reference is bound before the dispatcher is built from
    // it.
    Dispatcher m_dispatcher{m_flags, *this};
    QTimer m_timer1;
};

// The members are declared in dependency order: gui takes link, flags and editor by reference, and
// reader comes last because it needs all of them.
struct Rig {
    std::unique_ptr<test::SimProcess> sim;
    SerialLink link;
    LinkFlags flags;
    SharedReaderInputs inputs;
    FramEditor editor;
    Gui gui{link, flags, editor};
    std::unique_ptr<TRead> reader;

    // The simulator and the link both run at 115200, and the connected and polling flags are set
    // before the reader thread starts, so it polls from its first turn.
    explicit Rig(std::vector<std::string> options) {
        options.insert(options.end(), {"--baud", "115200", "--pace"});
        sim = std::make_unique<test::SimProcess>(options);
        EXPECT_TRUE(sim->ok());
        EXPECT_TRUE(link.open(sim->path(), 115200)) << link.lastError();
        flags.connected = true;
        flags.pollingEnabled = true;
        reader = std::make_unique<TRead>(link, flags, inputs, gui);
        gui.reader = reader.get();
        reader->start();
    }
    // shuttingDown is set before the reader is destroyed, and the reader goes before the link and
    // flags it refers to.
    ~Rig() {
        flags.shuttingDown = true;
        reader.reset();
    }
    // Presses the editor's read and waits up to 20 s for one more read result; returns false on
    // timeout.
    bool read() {
        const std::size_t before = gui.reads.size();
        editor.Button1Click();
        return QTest::qWaitFor([&] { return gui.reads.size() > before; }, 20000);
    }
};

TEST(FramReaderE2E, WriteParksTheReaderThreadAndItPollsAgainAfterwards) {
    Rig rig({});
    // Three scans show that the reader polls before the editor takes part.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.gui.scans >= 3; }, 20000));
    ASSERT_TRUE(rig.read());
    ASSERT_EQ(rig.gui.reads.back().error, FramReadError::None);
    EXPECT_EQ(rig.editor.word(41), "33cd");
    ASSERT_TRUE(rig.editor.blockLoaded());

    rig.editor.setWord(3, "abcd");
    int turns = 0, turnsParked = 0;
    int handOversDuring = -1;
    // Counts every wait turn and those with the reader suspended, and notes the hand-over count at
    // the first suspended turn.
    rig.gui.pump.onTurn = [&] {
        ++turns;
        if (!rig.reader->suspended()) return;
        ++turnsParked;
        if (handOversDuring < 0) handOversDuring = rig.gui.handOvers;
    };
    // The write runs to completion on this thread, pumping through the GuiPump, so onTurn sees
    // each of its waits.
    const FramWriteResult result = rig.editor.Button2Click();
    rig.gui.pump.onTurn = nullptr;
    EXPECT_EQ(result, FramWriteResult::Confirmed);
    EXPECT_TRUE(rig.gui.dialogs.shown.empty());
    // The exchange's waits ran with the reader parked (all but those of the hand-over at the batch's end),
    // and nothing was handed over meanwhile.
    EXPECT_GE(turnsParked, 2);  // at least the waits for the echo and for the confirm
    EXPECT_LE(turnsParked, turns);
    // No reply with text was handed over from the first suspended turn to the end of the write.
    EXPECT_EQ(rig.gui.handOvers, handOversDuring);
    EXPECT_FALSE(rig.reader->suspended());

    // The thread reads the block back, and then polls scans again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.gui.reads.size() >= 2; }, 20000));
    EXPECT_EQ(rig.gui.reads.back().error, FramReadError::None);
    EXPECT_EQ(rig.editor.word(3), "abcd");
    const int scans = rig.gui.scans;
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.gui.scans >= scans + 3; }, 20000));
}

TEST(FramReaderE2E, AFailedWriteLetsTheReaderGoOn) {
    // --fram-confirm-fail makes the simulator fail the write's confirmation, so Button2Click
    // reports Failed.
    Rig rig({"--fram-confirm-fail"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.gui.scans >= 2; }, 20000));
    ASSERT_TRUE(rig.read());
    rig.editor.setWord(0, "0bad");
    EXPECT_EQ(rig.editor.Button2Click(), FramWriteResult::Failed);
    EXPECT_EQ(rig.gui.dialogs.shown, (std::vector<test::Shown>{{"FRAM UPDATE FAILED.TRY AGAIN.", "FRAM WRITE",
                                                                Buttons::Ok, Icon::Error}}));
    EXPECT_FALSE(rig.reader->suspended());
    const int scans = rig.gui.scans;
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.gui.scans >= scans + 3; }, 20000));
    ASSERT_TRUE(rig.read());
    // The read after the failed write shows word 0 unchanged, so "0bad" never reached the
    // simulated FRAM.
    EXPECT_EQ(rig.editor.word(0), "0000");
}

}  // namespace
}  // namespace avz
