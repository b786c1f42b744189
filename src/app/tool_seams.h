// What the main window's tool glue hands the tools' cores besides itself: the program's pump with the main
// window's closing as the end of every wait, and the reader thread as it is at each call.
#pragma once

#include <cstdint>

#include "core/pump.h"
#include "link/reader_gate.h"
#include "link/reader_loop.h"

namespace avz {

// The program's pump, which also counts the main window's closing (shuttingDown) as the end of every wait: no
// message is shown and nothing more is sent after it.
class ClosingPump : public Pump {
public:
    ClosingPump(Pump& inner, const LinkFlags& flags) : m_inner(inner), m_flags(flags) {}
    void processEvents() override { m_inner.processEvents(); }
    void sleepMs(int ms) override { m_inner.sleepMs(ms); }
    std::int64_t nowMs() const override { return m_inner.nowMs(); }
    bool shuttingDown() const override { return m_flags.shuttingDown || m_inner.shuttingDown(); }

private:
    Pump& m_inner;
    const LinkFlags& m_flags;
};

// The reader thread as it is at each call (detection or "Reconnect" may put a new one in place of the old
// while a tool runs), or none.
class CurrentReaderGate : public ReaderGate {
public:
    explicit CurrentReaderGate(ReaderGate* const& reader) : m_reader(reader) {}
    bool pollReady() const override { return gate().pollReady(); }
    void setPollReady(bool ready) override { gate().setPollReady(ready); }
    bool running() const override { return gate().running(); }
    void suspend() override { gate().suspend(); }
    void resume() override { gate().resume(); }
    bool parkAtBatchEnd(Pump& pump, int timeoutMs) override { return gate().parkAtBatchEnd(pump, timeoutMs); }

private:
    ReaderGate& gate() const { return m_reader ? *m_reader : m_none; }
    ReaderGate* const& m_reader;
    mutable NoReader m_none;
};

}  // namespace avz
