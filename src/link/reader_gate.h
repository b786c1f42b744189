// How a blocking exchange takes the port from the reader thread and gives it back, and how a second exchange
// is kept off the port while one runs.
#pragma once

#include "core/pump.h"

namespace avz {

// How long an exchange waits for the batch in flight before it parks the reader wherever it is.
inline constexpr int kReaderParkWaitMs = 4000;

// The reader thread as the blocking exchanges see it. Before writing: wait (pumping) until pollReady() where
// the exchange needs it, suspend() if running(), setPollReady(false). Afterwards: setPollReady(true), resume().
class ReaderGate {
public:
    virtual ~ReaderGate() = default;

    virtual bool pollReady() const = 0;
    virtual void setPollReady(bool ready) = 0;
    // A reader thread exists and is not suspended.
    virtual bool running() const = 0;
    // Returns once the reader loop has parked at its gate: the port then has one user.
    virtual void suspend() = 0;
    virtual void resume() = 0;

    // The blocking exchanges' hand-over: asks the reader to park at the end of the batch in flight (once its
    // replies are in, or when the watchdog frees it) before it sends another, and waits on pump until it has
    // parked, at most timeoutMs; then it parks it wherever it is. Returns false when the wait ended early
    // because the program is closing (the reader is then parked all the same).
    // The reader thread honours the request itself; this default serves gates with no thread of their own,
    // whose batch ends when pollReady() says so.
    virtual bool parkAtBatchEnd(Pump& pump, int timeoutMs = kReaderParkWaitMs) {
        Deadline ready(pump);
        ready.start(timeoutMs);
        while (!pollReady() && !ready.passed() && !pump.shuttingDown()) {
            pump.processEvents();
            pump.sleepMs(1);
        }
        suspend();
        return !pump.shuttingDown();
    }
};

// One exchange's hold on the reader. pause() parks a running reader (at the batch boundary, or at once when
// waitForBatch is false) and clears pollReady; resume() sets pollReady when asked and lets a reader this pause
// parked run again. A pause still holding the reader when it goes out of scope resumes it with pollReady set.
class ReaderPause {
public:
    explicit ReaderPause(ReaderGate& gate) : m_gate(gate) {}
    ~ReaderPause() {
        if (m_parked) resume(true);
    }
    ReaderPause(const ReaderPause&) = delete;
    ReaderPause& operator=(const ReaderPause&) = delete;

    // Returns false when the program began closing during the wait.
    bool pause(Pump& pump, bool waitForBatch = true) {
        bool open = true;
        if (m_gate.running()) {
            if (waitForBatch) {
                open = m_gate.parkAtBatchEnd(pump);
            } else {
                m_gate.suspend();
            }
            m_parked = true;
        }
        m_gate.setPollReady(false);
        return open && !pump.shuttingDown();
    }
    void resume(bool setReady = true) {
        if (setReady) m_gate.setPollReady(true);
        if (m_parked) {
            m_parked = false;
            m_gate.resume();
        }
    }
    bool parked() const { return m_parked; }
    // Leaves the reader parked for whoever resumes it later (the next port selection): this pause no longer
    // resumes it, also not when it goes out of scope.
    void release() { m_parked = false; }

private:
    ReaderGate& m_gate;
    bool m_parked = false;
};

// A reader gate for programs and tests that have no reader thread.
class NoReader : public ReaderGate {
public:
    bool pollReady() const override { return m_ready; }
    void setPollReady(bool ready) override { m_ready = ready; }
    bool running() const override { return false; }
    void suspend() override {}
    void resume() override {}

private:
    bool m_ready = true;
};

// One blocking exchange on the port at a time. An exchange started from inside another's wait loop (the loop
// pumps window messages, so the user can click) is refused, never interleaved.
class ExchangeLock {
public:
    bool busy() const { return m_busy; }

    class Hold {
    public:
        explicit Hold(ExchangeLock& lock) : m_lock(lock.m_busy ? nullptr : &lock) {
            if (m_lock) m_lock->m_busy = true;
        }
        ~Hold() {
            if (m_lock) m_lock->m_busy = false;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        // False when another exchange holds the port: the caller must not touch it.
        explicit operator bool() const { return m_lock != nullptr; }

    private:
        ExchangeLock* m_lock;
    };

private:
    bool m_busy = false;
};

}  // namespace avz
