// The FRAM editor and the mode select window's core against the simulated sensor on virtual time: the real
// reader loop, stepped whenever the pump turns while it is not parked, hands every reply to the real
// dispatcher, whose FRAM reply handler is the editor's decoder.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "link/dispatcher.h"
#include "link/reader_loop.h"
#include "sim/simulated_port.h"
#include "sim/simulated_sensor.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"
#include "tools/fram_editor.h"
#include "tools/mode_select.h"

namespace avz::test {

// Every write with the time it went out; reads can have zero bytes put between the bytes that arrive.
class TapPort : public Port {
public:
    TapPort(Port& inner, const Pump& pump) : m_inner(inner), m_pump(pump) {}
    bool isOpen() const override { return m_inner.isOpen(); }
    void write(std::string_view bytes) override {
        writes.push_back({m_pump.nowMs(), std::string(bytes)});
        m_inner.write(bytes);
    }
    int available() override {
        const int n = m_inner.available();
        return n > 0 && zeros ? 2 * n : n;
    }
    int read(char* buf, int n) override {
        if (!zeros) return m_inner.read(buf, n);
        std::string got(static_cast<std::size_t>(n / 2 + 1), '\0');
        const int k = m_inner.read(got.data(), n / 2);
        if (k <= 0) return k;
        for (int i = 0; i < k; ++i) {
            buf[2 * i] = '\0';
            buf[2 * i + 1] = got[static_cast<std::size_t>(i)];
        }
        return 2 * k;
    }
    void purgeInput() override { m_inner.purgeInput(); }
    void purgeOutput() override { m_inner.purgeOutput(); }

    struct Write {
        std::int64_t atMs;
        std::string bytes;
    };
    std::vector<Write> writes;
    bool zeros = false;
    // The writes that start with prefix.
    std::vector<Write> sent(const std::string& prefix) const {
        std::vector<Write> out;
        for (const auto& w : writes)
            if (w.bytes.rfind(prefix, 0) == 0) out.push_back(w);
        return out;
    }

private:
    Port& m_inner;
    const Pump& m_pump;
};

// Dialogs that also note the time each message was shown.
class TimedDialogs : public ScriptedDialogs {
public:
    explicit TimedDialogs(const Pump& pump) : m_pump(pump) {}
    Answer message(const std::string& text, const std::string& caption, Buttons b, Icon i) override {
        shownAtMs.push_back(m_pump.nowMs());
        return ScriptedDialogs::message(text, caption, b, i);
    }
    std::vector<std::int64_t> shownAtMs;

private:
    const Pump& m_pump;
};

// A virtual-time pump whose program can be told to start closing.
struct ClosingPump : VirtualPump {
    bool closing = false;
    bool shuttingDown() const override { return closing; }
};

struct FramRig : FramEditorHost, ReaderHost, DispatchTarget, ReaderGate, ModeSelectHost {
    explicit FramRig(sim::SimOptions options = {}) : sensor(std::move(options)) {
        port.attach("/dev/sim0", &sensor);
        port.open("/dev/sim0", 19200);
        flags.connected = true;
        flags.pollingEnabled = true;
        editor.attach(this);
        modeSelect.attach(this);
        pump.onEvents([this] { turn(); });
    }

    ClosingPump pump;
    sim::SimulatedSensor sensor;
    sim::SimulatedPort port{[this] { return pump.nowMs(); }};
    TapPort tap{port, pump};
    TimedDialogs dialogs{pump};
    ExchangeLock lock;
    LinkFlags flags;
    ReaderLoop loop{tap, pump, flags, *this};
    Dispatcher dispatcher{flags, *this};
    FramEditor editor;
    ModeSelect modeSelect;

    // The editor the replies go to: the rig's own, or a window's.
    FramEditor& target() { return *m_target; }
    void useEditor(FramEditor& e) {
        m_target = &e;
        e.attach(this);
    }
    void useModeSelect(ModeSelect& m) {
        m_mode = &m;
        m.attach(this);
    }

    // The main window as the editor sees it.
    bool linkConnected = true;
    std::string model = "KVR-38PT";
    int scanAngle = 180;
    bool fiveMeter = false;
    bool modeSelectVisible = false;
    int multiChannelClears = 0, pollingEnables = 0, progressResets = 0, waveformResets = 0, areaReads = 0;
    int suspends = 0, resumes = 0;
    bool suspended = false;
    std::vector<std::vector<std::string>> handedToModeSelect;
    std::vector<FramReadReply> reads;
    // What the block looked like when "Area Read" ran.
    std::vector<FramTextColour> colourAtAreaRead;

    // The reader runs between the exchange's turns unless it is parked.
    void turn() {
        if (m_inStep) return;
        if (m_timer1At && pump.nowMs() >= *m_timer1At) {
            m_timer1At.reset();
            watchdogExpiry(flags, *this);
        }
        if (suspended) return;
        m_inStep = true;
        loop.step();
        m_inStep = false;
    }
    // Turns the pump until done() or the time is up; returns done().
    bool runUntil(const std::function<bool()>& done, int limitMs = 10000) {
        const std::int64_t end = pump.nowMs() + limitMs;
        while (!done() && pump.nowMs() < end) {
            pump.processEvents();
            pump.sleepMs(1);
        }
        return done();
    }
    // A block read through the reader, as "Read" does it.
    bool readBlock() {
        const std::size_t before = reads.size();
        target().Button1Click();
        return runUntil([&] { return reads.size() > before; });
    }
    // Turns the pump until the reader's next FRAM reply was handled.
    bool awaitRead(int limitMs = 10000) {
        const std::size_t before = reads.size();
        return runUntil([&] { return reads.size() > before; }, limitMs);
    }
    FramImage sensorImage() {
        FramImage image;
        const auto& b = sensor.fram().block(sensor.options().model);
        for (std::size_t w = 0; w < image.words.size(); ++w) image.words[w] = b[w];
        return image;
    }
    // The words of the last "$FW00" sent.
    std::optional<FramImage> lastWritten() const {
        const auto w = tap.sent("$FW00");
        if (w.empty()) return std::nullopt;
        FramImage image;
        for (int i = 0; i < kFramWords; ++i) {
            const auto v = decodeFramWord(w.back().bytes, 5 + 3 * static_cast<std::size_t>(i));
            if (!v) return std::nullopt;
            image.words[static_cast<std::size_t>(i)] = *v;
        }
        return image;
    }

    // FramEditorHost
    Port& framPort() override { return tap; }
    Pump& framPump() override { return pump; }
    Dialogs& framDialogs() override { return dialogs; }
    ReaderGate& framReader() override { return *this; }
    ExchangeLock& framLock() override { return lock; }
    bool framLinkConnected() const override { return linkConnected; }
    std::string framModel() const override { return model; }
    bool framFiveMeter() const override { return fiveMeter; }
    void framClearMultiChannelView() override { ++multiChannelClears; }
    void framRequestRead() override { flags.framReadRequested = true; }
    void framEnablePolling() override {
        ++pollingEnables;
        flags.pollingEnabled = true;
    }
    void framResetProgress() override { ++progressResets; }
    void framSetWatchdogExpired() override { flags.watchdogExpired = true; }
    void framWaveformReset() override { ++waveformResets; }
    void framBlockRead(const std::vector<std::string>& cells) override {
        if (!modeSelectVisible) return;
        handedToModeSelect.push_back(cells);
        m_mode->ApplyFramToModeSelect(cells);
    }

    // ReaderGate: the loop runs in this thread, so parking it means not stepping it.
    bool pollReady() const override { return flags.pollReady; }
    void setPollReady(bool ready) override { flags.pollReady = ready; }
    bool running() const override { return !suspended; }
    void suspend() override {
        ++suspends;
        suspended = true;
    }
    void resume() override {
        ++resumes;
        suspended = false;
    }

    // ModeSelectHost
    FramEditor& modeFramEditor() override { return target(); }
    Pump& modePump() override { return pump; }
    std::string modeModel() const override { return model; }
    int modeScanAngle() const override { return scanAngle; }
    void modeRequestFramRead() override { flags.framReadRequested = true; }
    void modeAreaRead() override {
        ++areaReads;
        colourAtAreaRead.push_back(target().textColour());
    }

    // ReaderHost
    ReaderInputs inputs() override { return ReaderInputs{}; }
    void setLamp(Lamp) override {}
    void showConnectionPicture(ConnectionPicture) override {}
    void startTimer1(int ms) override { m_timer1At = pump.nowMs() + ms; }
    void stopTimer1() override { m_timer1At.reset(); }
    void startTimer4() override {}
    void stopTimer4() override {}
    void resetAfterWatchdog() override { target().setReadEnabled(true); }
    void clearVersionTree() override {}
    void showBufferExceed(int) override {}
    void handOver(const ReplyEnvelope& reply) override { dispatcher.dispatch(reply); }

    // DispatchTarget
    bool bufferEchoChecked() const override { return false; }
    bool hoseiChecked() const override { return false; }
    bool ioCheckChecked() const override { return false; }
    void clearDebugMemo() override {}
    void appendDebugMemo(const std::string&) override {}
    void showDebugLength(int) override {}
    void showDebugCommand(std::string_view) override {}
    void setFramWriteButtonEnabled(bool enabled) override {
        if (!enabled) target().noBlock();
    }
    void setFramReadButtonEnabled(bool enabled) override { target().setReadEnabled(enabled); }
    void enableSensorVersionButton() override {}
    void setAreaComboBoxesEnabled(bool) override {}
    std::string hoseiIntervalCaption() const override { return "5sec"; }
    bool hoseiRepeatChecked() const override { return false; }
    void setHoseiRepeatTimer(int, bool) override {}
    void versionReply(std::string_view) override {}
    void correctionReply(std::string_view) override {}
    void framReply(std::string_view text) override { reads.push_back(target().framReply(text)); }
    void inspectionReply(std::string_view) override {}
    void ioReply(std::string_view) override {}
    void scanReply(std::string_view) override {}

private:
    FramEditor* m_target = &editor;
    ModeSelect* m_mode = &modeSelect;
    bool m_inStep = false;
    std::optional<std::int64_t> m_timer1At;
};

}  // namespace avz::test
