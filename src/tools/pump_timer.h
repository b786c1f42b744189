// PumpTimer: a repeating GUI timer standing on a pump's clock, so the windows' sampling and total-time timers
// run on virtual time in tests. Whoever owns it asks fire() often enough (the window's poll, a wait loop).
#pragma once

#include <cstdint>

#include "core/pump.h"

namespace avz {

class PumpTimer {
public:
    PumpTimer(const Pump& pump, int intervalMs)
        : m_pump(&pump), m_intervalMs(intervalMs > 0 ? intervalMs : 1) {}

    int intervalMs() const { return m_intervalMs; }
    // A new interval applies from now on: a running timer starts a fresh period.
    void setIntervalMs(int ms) {
        m_intervalMs = ms > 0 ? ms : 1;
        if (m_enabled) m_dueMs = m_pump->nowMs() + m_intervalMs;
    }
    // Enabling a stopped timer starts a full period; enabling a running one leaves its period alone.
    void setEnabled(bool on) {
        if (on && !m_enabled) m_dueMs = m_pump->nowMs() + m_intervalMs;
        m_enabled = on;
    }
    bool enabled() const { return m_enabled; }
    // True when a period ended since the last call; periods missed meanwhile count once, as queued timer
    // messages do.
    bool fire() {
        if (!m_enabled) return false;
        const std::int64_t now = m_pump->nowMs();
        if (now < m_dueMs) return false;
        m_dueMs += ((now - m_dueMs) / m_intervalMs + 1) * m_intervalMs;
        return true;
    }
    // Milliseconds to the end of the running period; 0 when stopped or due.
    std::int64_t remainingMs() const {
        if (!m_enabled) return 0;
        const std::int64_t left = m_dueMs - m_pump->nowMs();
        return left > 0 ? left : 0;
    }

private:
    const Pump* m_pump;
    int m_intervalMs;
    bool m_enabled = false;
    std::int64_t m_dueMs = 0;
};

}  // namespace avz
