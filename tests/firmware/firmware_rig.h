// What the update exchange and upload tests run on: the simulated sensor behind a simulated port on virtual
// time, scripted dialogs, a reader gate that records its pauses and a host that keeps the window's state.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "firmware/firmware_upload.h"
#include "link/command_catalogue.h"
#include "link/speed_change.h"
#include "sim/simulated_port.h"
#include "sim/simulated_sensor.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"

namespace avz::test {

// A virtual pump that can be told the program is closing.
class ClosingPump : public VirtualPump {
public:
    bool shuttingDown() const override { return closing; }
    bool closing = false;
};

// The reader thread as the upload sees it: running until suspended, with its ready flag.
class RecordingReader : public ReaderGate {
public:
    bool pollReady() const override { return m_ready; }
    void setPollReady(bool ready) override { m_ready = ready; }
    bool running() const override { return !m_suspended; }
    void suspend() override {
        m_suspended = true;
        ++suspends;
    }
    void resume() override {
        m_suspended = false;
        ++resumes;
    }
    bool suspended() const { return m_suspended; }
    int suspends = 0;
    int resumes = 0;

private:
    bool m_ready = true;
    bool m_suspended = false;
};

// The main window's side of the upload, kept as plain state; the speed change is the real exchange over the
// simulated line.
class RecordingHost : public FirmwareUpdateHost {
public:
    RecordingHost(sim::SimulatedPort& port, Pump& pump) : m_port(port), m_pump(pump) {}

    bool disconnectChecked() const override {
        ++m_disconnectChecks;
        return disconnect || (disconnectFromCheck > 0 && m_disconnectChecks >= disconnectFromCheck);
    }
    bool standardUpdateChecked() const override { return checked; }
    void setStandardUpdateChecked(bool c) override { checked = c; }
    bool japanese() const override { return japaneseSelected; }
    std::string modelName() const override { return model; }
    int updateDelayMs() const override { return delayMs; }
    UpdateOptionsState updateOptions() const override { return options; }
    void selectStandardInOptions() override {
        options.advanced = false;
        ++standardSelected;
    }
    int checkedBaud() const override { return baud; }
    void selectSpeed(int newBaud) override {
        requestSpeedChange(m_port, m_pump, CommandCatalogue{}, newBaud);
        baud = newBaud;
        m_port.configure(newBaud);
        speedChanges.push_back(newBaud);
    }
    std::string checkedPort() const override { return "/dev/sim0"; }
    void closePort() override {
        ++portCloses;
        m_port.close();
    }
    void reopenPort(const std::string& name) override {
        ++portReopens;
        m_port.open(name, baud);
    }
    void comClose() override {
        ++comCloses;
        disconnect = true;
        m_port.close();
    }
    void reconnect() override { ++reconnects; }
    void clearConnected() override { connected = false; }
    void leaveReaderPaused() override { leftPaused = true; }
    void setProgressMax(int max) override { progressMax = max; }
    void setProgress(int position) override {
        progress = position;
        progressSeen.push_back(position);
    }
    void setStatusText(const std::string& text) override {
        if (statusTexts.empty() || statusTexts.back() != text) statusTexts.push_back(text);
    }
    void showUpdatingPicture() override { updatingPicture = true; }
    void checkFiveMeterBox() override { fiveMeterBox = true; }
    void setWindowsEnabled(bool enabled) override { windowsEnabled.push_back(enabled); }
    bool receiveLogShown() const override { return receiveShown; }
    void receiveLog(const std::string& reply) override { received.push_back(reply); }
    void errorLog(const std::string& title, const std::string& command, const std::string& reply) override {
        errors.push_back(title);
        errorTexts.push_back(errorLogText(title, command, reply));
    }

    bool disconnect = false;
    int disconnectFromCheck = 0;  // "Disconnect" is found checked from this look at it on
    bool checked = true;          // the click put the check mark
    bool japaneseSelected = false;
    std::string model = "KVR-38PT";
    int delayMs = 0;
    UpdateOptionsState options;
    int baud = 19200;
    std::vector<int> speedChanges;
    int standardSelected = 0;
    int portCloses = 0;
    int portReopens = 0;
    int comCloses = 0;
    int reconnects = 0;
    bool connected = true;
    bool leftPaused = false;
    int progressMax = 0;
    int progress = 0;
    std::vector<int> progressSeen;
    std::vector<std::string> statusTexts;
    bool updatingPicture = false;
    bool fiveMeterBox = false;
    std::vector<bool> windowsEnabled;
    bool receiveShown = false;
    std::vector<std::string> received;
    std::vector<std::string> errors;
    std::vector<std::string> errorTexts;

private:
    sim::SimulatedPort& m_port;
    Pump& m_pump;
    mutable int m_disconnectChecks = 0;
};

// The commands the sensor was sent, one an entry, a write shortened to "$W" and its address.
inline std::vector<std::string> sentCommands(const std::string& written) {
    std::vector<std::string> out;
    std::string line;
    for (const char c : written) {
        if (c != '\n') {
            line += c;
            continue;
        }
        out.push_back(line.rfind("$W", 0) == 0 ? line.substr(0, 7) : line);
        line.clear();
    }
    return out;
}

// The port as the exchanges use it, keeping what was written across reopens and how long after each write the
// line was first looked at.
class TapPort : public Port {
public:
    TapPort(Port& inner, const Pump& pump) : m_inner(inner), m_pump(pump) {}
    bool isOpen() const override { return m_inner.isOpen(); }
    void write(std::string_view bytes) override {
        written.append(bytes);
        m_writeAt = m_pump.nowMs();
        m_looked = false;
        m_inner.write(bytes);
    }
    int available() override {
        if (!m_looked) {
            m_looked = true;
            firstLookMs.push_back(m_pump.nowMs() - m_writeAt);
        }
        return m_inner.available();
    }
    int read(char* buf, int n) override { return m_inner.read(buf, n); }
    void purgeInput() override { m_inner.purgeInput(); }
    void purgeOutput() override { m_inner.purgeOutput(); }

    std::string written;
    std::vector<std::int64_t> firstLookMs;

private:
    Port& m_inner;
    const Pump& m_pump;
    std::int64_t m_writeAt = 0;
    bool m_looked = true;
};

struct FirmwareRig {
    explicit FirmwareRig(sim::SimOptions options = {}) : sensor(std::move(options)) {
        port.attach("/dev/sim0", &sensor);
        port.open("/dev/sim0", sensor.baud());
        host.baud = sensor.baud();
    }

    ClosingPump pump;
    sim::SimulatedSensor sensor;
    sim::SimulatedPort port{[this] { return pump.nowMs(); }};
    ScriptedDialogs dialogs;
    RecordingReader reader;
    ExchangeLock lock;
    TapPort tap{port, pump};
    RecordingHost host{port, pump};
    FirmwareUpdateContext ctx{tap, pump, dialogs, reader, lock, host};

    UpdateExchangeContext exchangeContext() { return {tap, pump, dialogs, host, host.model, host.delayMs}; }
    // Everything the exchanges wrote, as commands.
    std::vector<std::string> sent() const { return sentCommands(tap.written); }
};

}  // namespace avz::test
