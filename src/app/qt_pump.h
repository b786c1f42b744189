// The GUI's Pump: processes window messages and sleeps for real.
#pragma once

#include <QElapsedTimer>
#include <atomic>

#include "core/pump.h"

namespace avz {

class QtPump : public Pump {
public:
    QtPump() { m_clock.start(); }
    void processEvents() override;
    void sleepMs(int ms) override;
    std::int64_t nowMs() const override { return m_clock.elapsed(); }
    // The program's closing flag (set once when the main window closes), as every wait loop sees it.
    bool shuttingDown() const override { return m_closing && m_closing->load(); }
    void watch(const std::atomic<bool>& closing) { m_closing = &closing; }

private:
    QElapsedTimer m_clock;
    const std::atomic<bool>* m_closing = nullptr;
};

}  // namespace avz
