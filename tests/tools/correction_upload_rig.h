// What the correction upload tests run on: the simulated sensor behind a simulated port on virtual time,
// scripted dialogs, a recording spreadsheet holding a computed workbook, and the program's and the window's
// side of the upload kept as plain state.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "firmware/firmware_rig.h"
#include "support/fake_spreadsheet.h"
#include "tools/correction_upload.h"

namespace avz::test {

// The program's side: the port, the reader, the lock and the link actions, recorded.
class UploadLinkRig : public CorrectionUploadLink {
public:
    UploadLinkRig(Port& port, sim::SimulatedPort& sim, RecordingReader& reader, ExchangeLock& lock,
                  Pump& pump)
        : m_port(port), m_sim(sim), m_reader(reader), m_lock(lock), m_pump(pump) {}

    Port& port() override { return m_port; }
    ReaderGate& reader() override { return m_reader; }
    ExchangeLock& lock() override { return m_lock; }
    std::string modelName() const override { return model; }
    bool disconnectChecked() const override { return disconnect; }
    int checkedBaud() const override { return baud; }
    void selectSpeed(int newBaud) override {
        requestSpeedChange(m_sim, m_pump, CommandCatalogue{}, newBaud);
        baud = newBaud;
        m_sim.configure(newBaud);
        speedChanges.push_back(newBaud);
    }
    void comClose() override {
        actions.push_back("Com Close");
        m_sim.close();
        disconnect = true;
    }
    void reconnect() override {
        actions.push_back("Reconnect");
        if (m_sim.open("/dev/sim0", baud)) disconnect = false;
    }
    void enablePolling() override { actions.push_back("pollingEnabled"); }
    void leaveReaderPaused() override { leftPaused = true; }

    std::string model = "LDM";
    bool disconnect = false;
    int baud = 19200;
    std::vector<int> speedChanges;
    std::vector<std::string> actions;
    bool leftPaused = false;

private:
    Port& m_port;
    sim::SimulatedPort& m_sim;
    RecordingReader& m_reader;
    ExchangeLock& m_lock;
    Pump& m_pump;
};

// The workbench window's side: Label6, ProgressBar1, "Deg.", "Upload ", the abort request and "SENSOR NUM".
class UploadWindowRig : public CorrectionUploadWindow {
public:
    void setStatusLabel(const std::string& text) override {
        label = text;
        if (labels.empty() || labels.back() != text) labels.push_back(text);
    }
    void setProgressMax(int max) override { progressMaxima.push_back(max); }
    void setProgress(int position) override {
        progress = position;
        ++progressSteps;
        if (abortAtProgress > 0 && position == abortAtProgress) abort = true;
        if (onProgress) onProgress(position);
    }
    void setDegree(int d) override { degree = d; }
    void setUploadEnabled(bool enabled) override { uploadEnabled.push_back(enabled); }
    void bringToFront() override { ++raised; }
    void focusGrid() override { ++gridFocused; }
    bool abortRequested() const override { return abort; }
    void clearAbortRequest() override {
        abort = false;
        ++abortsCleared;
    }
    std::string sensorLetter() const override { return letter; }
    std::string sensorLot() const override { return lot; }
    std::string sensorSerial() const override { return serial; }

    std::string label = kUploadLabelStart;
    std::vector<std::string> labels;
    std::vector<int> progressMaxima;
    int progress = 0;
    long progressSteps = 0;
    int abortAtProgress = 0;
    std::function<void(int)> onProgress;  // a click while the upload runs, as its waits let one through
    int degree = 0;
    std::vector<bool> uploadEnabled;
    int raised = 0;
    int gridFocused = 0;
    bool abort = false;
    int abortsCleared = 0;
    std::string letter = "S", lot = "050", serial = "0000";
};

// A computed correction workbook: every candidate's residuals, and tables whose values say where they are.
struct UploadWorkbook {
    // The residual every row of candidate k holds; candidates not listed hold 25 (no fit).
    std::map<int, int> residuals;
    static std::int32_t distValue(int row, int column) { return (row * 7 + column * 131) % 60000 - 20000; }

    void fill(FakeSpreadsheet& sheet) const {
        using L = CorrectionWorkbookLayout;
        for (int k = 0; k < L::kFits; ++k) {
            const auto it = residuals.find(k);
            for (int row = L::kResidualFirstRow; row <= L::kResidualLastRow; ++row)
                sheet.cells[{row, L::fitColumn(k)}] = it == residuals.end() ? 25 : it->second;
            for (int w = 0; w < L::kTableRows; ++w) {
                const int row = L::kTableFirstRow + w;
                for (const int column : {L::fitColumn(k) - 1, L::fitColumn(k), L::finalColumn(k)})
                    sheet.cells[{row, column}] = distValue(row, column);
            }
        }
        for (int w = 0; w < L::kAgcRows; ++w) {
            const int row = L::kTableFirstRow + w;
            sheet.cells[{row, L::kAgcF0Column}] = distValue(row, L::kAgcF0Column);
            sheet.cells[{row, L::kAgcF1Column}] = distValue(row, L::kAgcF1Column);
        }
    }
};

struct UploadRig {
    explicit UploadRig(sim::SimOptions options = {}) : sensor(std::move(options)) {
        port.attach("/dev/sim0", &sensor);
        port.open("/dev/sim0", sensor.baud());
        link.baud = sensor.baud();
        dialogs.nextOpen(std::string("computed.xlsx"));
    }

    ClosingPump pump;
    sim::SimulatedSensor sensor;
    sim::SimulatedPort port{[this] { return pump.nowMs(); }};
    ScriptedDialogs dialogs;
    RecordingReader reader;
    ExchangeLock lock;
    TapPort tap{port, pump};
    UploadLinkRig link{tap, port, reader, lock, pump};
    UploadWindowRig window;
    FakeSpreadsheet sheet;
    CorrectionUpload upload{pump, dialogs, link, window};

    std::vector<std::string> sent() const { return sentCommands(tap.written); }
    // The 16-bit word the flash holds at address.
    std::uint16_t flashWord(std::uint32_t address) {
        return static_cast<std::uint16_t>(sensor.flash().at(address) | (sensor.flash().at(address + 1) << 8));
    }
};

}  // namespace avz::test
