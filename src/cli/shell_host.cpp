/*
 * Fires the host's two timers when their deadlines on the pump's clock are due, and turns a
 * command's reader loop, with those timers between turns, until its rules report done, a lost link
 * or quiet.
 */
#include "cli/shell_host.h"

namespace avz::cli {

// Timer1 is not rearmed here, so once due it fires on every call until watchdogExpiry or another
// caller stops or restarts it; Timer4 repeats by moving its deadline.
void ShellReaderHost::runTimers() {
    const std::int64_t now = m_pump.nowMs();
    if (m_timer1At && now >= *m_timer1At) watchdogExpiry(m_flags, *this);
    if (m_timer4At && now >= *m_timer4At) {
        m_flags.versionRequested = true;
        m_timer4At = now + kVersionRefreshMs;
    }
}

PollEnd pollReader(ReaderLoop& loop, ShellReaderHost& host, Pump& pump, const PollRules& rules) {
    std::int64_t lastProgressAt = pump.nowMs();
    long progressBefore = rules.progress();
    for (;;) {
        host.runTimers();
        // Checked before the turn so a satisfied command turns no more; checked again after it so
        // a reply from that turn ends as Done, not Quiet.
        if (rules.done()) return PollEnd::Done;
        if (loop.step() == ReaderLoop::Turn::Ended || (rules.lost && rules.lost())) return PollEnd::LinkLost;
        if (rules.done()) return PollEnd::Done;
        const std::int64_t now = pump.nowMs();
        const long progress = rules.progress();
        if (progress != progressBefore) {
            progressBefore = progress;
            lastProgressAt = now;
        }
        // Quiet counts from the last change of progress: quietMs 500 and no change since 1000 ends
        // the wait at 1501.
        if ((rules.gaveUp && rules.gaveUp()) || now - lastProgressAt > rules.quietMs) return PollEnd::Quiet;
    }
}

}  // namespace avz::cli
