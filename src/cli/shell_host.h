// What the commands of the command-line tool share when they run the reader loop in their own thread: the
// windows' side of the loop and of the dispatcher, reduced to what a shell needs.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/pump.h"
#include "core/whole_number.h"
#include "link/dispatcher.h"
#include "link/reader_loop.h"

namespace avz::cli {

// The windows' side of the reader loop and the dispatcher for a shell: Timer1 and Timer4 run between the
// loop's turns (runTimers), every reply goes to the dispatcher, nothing is checked and nothing is shown. A
// command overrides what its loop reads and the handlers of the replies it wants.
class ShellReaderHost : public ReaderHost, public DispatchTarget {
public:
    ShellReaderHost(Pump& pump, LinkFlags& flags)
        : m_pump(pump), m_flags(flags), m_dispatcher(flags, *this) {}

    // The GUI thread's timers, due or not.
    virtual void runTimers();

    // ReaderHost
    ReaderInputs inputs() override { return ReaderInputs{}; }
    void setLamp(Lamp) override {}
    void showConnectionPicture(ConnectionPicture) override {}
    void startTimer1(int intervalMs) override { m_timer1At = m_pump.nowMs() + intervalMs; }
    void stopTimer1() override { m_timer1At.reset(); }
    void startTimer4() override { m_timer4At = m_pump.nowMs() + kVersionRefreshMs; }
    void stopTimer4() override { m_timer4At.reset(); }
    void resetAfterWatchdog() override {}
    void clearVersionTree() override {}
    void showBufferExceed(int) override {}
    void handOver(const ReplyEnvelope& reply) override { m_dispatcher.dispatch(reply); }

    // DispatchTarget
    bool bufferEchoChecked() const override { return false; }
    bool hoseiChecked() const override { return false; }
    bool ioCheckChecked() const override { return false; }
    void clearDebugMemo() override {}
    void appendDebugMemo(const std::string&) override {}
    void showDebugLength(int) override {}
    void showDebugCommand(std::string_view) override {}
    void setFramWriteButtonEnabled(bool) override {}
    void setFramReadButtonEnabled(bool) override {}
    void enableSensorVersionButton() override {}
    void setAreaComboBoxesEnabled(bool) override {}
    std::string hoseiIntervalCaption() const override { return {}; }
    bool hoseiRepeatChecked() const override { return false; }
    void setHoseiRepeatTimer(int, bool) override {}
    void versionReply(std::string_view) override {}
    void correctionReply(std::string_view) override {}
    void framReply(std::string_view) override {}
    void inspectionReply(std::string_view) override {}
    void ioReply(std::string_view) override {}
    void scanReply(std::string_view) override {}

protected:
    Pump& pump() const { return m_pump; }

private:
    Pump& m_pump;
    LinkFlags& m_flags;
    Dispatcher m_dispatcher;
    std::optional<std::int64_t> m_timer1At;
    std::optional<std::int64_t> m_timer4At;
};

// How a command's turns of the reader loop ended.
enum class PollEnd { Done, Quiet, LinkLost };

struct PollRules {
    // The command has what it waited for.
    std::function<bool()> done;
    // Changes whenever the sensor gave something the command counts; no change for quietMs ends the wait.
    std::function<long()> progress;
    int quietMs = 0;
    // Optional: true when the command gives up waiting before its quiet time.
    std::function<bool()> gaveUp;
    // Optional: true when the port noticed the link is gone though the loop goes on.
    std::function<bool()> lost;
};

// Turns the reader loop in this thread, the host's timers between turns, until the rules end it.
PollEnd pollReader(ReaderLoop& loop, ShellReaderHost& host, Pump& pump, const PollRules& rules);

}  // namespace avz::cli
