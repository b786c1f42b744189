// The program around the waveform window for its tests: a model, a FRAM editor, dialogs, a spreadsheet fake
// and the clipboard, each recording what the window asked of it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "support/fake_spreadsheet.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"
#include "tools/fram_editor.h"
#include "tools/waveform.h"

namespace avz::test {

// The program around the window, recording what the window asks of it.
class WaveformTestHost : public WaveformHost {
public:
    // The window is held by reference so showWaveformWindow can call its FormShow; the window must
    // outlive the host. In the test rig the window is declared first so it exists when the host is
    // built.
    explicit WaveformTestHost(WaveformWindow& w) : window(w) {}

    bool waveFormChecked() const override { return checked; }
    // Counts every call, even one that sets the same value, so tests can tell how often the window
    // touched the menu mark.
    void setWaveFormChecked(bool c) override {
        checked = c;
        ++checkChanges;
    }
    void inspectionInputsChanged() override { ++inputChanges; }
    bool ioCheckChecked() const override { return ioCheck; }
    bool shuttingDown() const override { return closing; }
    bool pollingEnabled() const override { return polling; }
    void setPollingEnabled(bool enabled) override { polling = enabled; }
    const SensorModel& waveformModel() const override { return model; }
    void setFrontStep(int step) override { model.frontStep = step; }
    bool fiveMeter() const override { return fiveMeterBox; }
    FramEditor* framEditor() override { return &fram; }
    bool framEditorOpen() const override { return framOpen; }
    void showFramEditor() override { framOpen = true; }
    // FormShow runs only on the first call; later calls return at once until a test clears
    // visible.
    void showWaveformWindow() override {
        if (visible) return;
        visible = true;
        window.FormShow();
    }
    void raiseWaveformWindow() override { ++raises; }
    void armRecord() override { ++arms; }
    Dialogs& waveformDialogs() override { return dialogs; }
    const Pump* waveformPump() const override { return &pump; }
    // Each export gets a new Forward over the same sheet, so calls from every export pile up in
    // one place for the tests to read.
    std::unique_ptr<Spreadsheet> makeSpreadsheet() override { return std::make_unique<Forward>(sheet); }
    void putOnClipboard(const std::string& text) override { clipboard.push_back(text); }

    // The one fake every export of a test talks to.
    class Forward : public Spreadsheet {
    public:
        // Passes every call through to the shared fake unchanged, and holds only a reference to
        // it. The host must therefore outlive any Forward it handed out.
        explicit Forward(FakeSpreadsheet& s) : m_s(s) {}
        SheetStatus create() override { return m_s.create(); }
        SheetStatus setVisible(bool v) override { return m_s.setVisible(v); }
        SheetStatus addWorkbook() override { return m_s.addWorkbook(); }
        SheetStatus openWorkbook(const std::string& p) override { return m_s.openWorkbook(p); }
        SheetStatus paste(const std::string& t) override { return m_s.paste(t); }
        SheetCell cell(int r, int c) override { return m_s.cell(r, c); }
        SheetStatus saveAs(const std::string& p, ExistingFile e) override { return m_s.saveAs(p, e); }
        void quit() override { m_s.quit(); }

    private:
        FakeSpreadsheet& m_s;
    };

    // The public fields are what the overrides read and write; tests set them to stage a case and
    // read the counters afterwards.
    WaveformWindow& window;
    bool checked = false;
    int checkChanges = 0;
    int inputChanges = 0;
    bool ioCheck = false;
    bool closing = false;
    bool polling = true;
    // setFrontStep writes into this model, so a step stored by Set is read back through
    // waveformModel().
    SensorModel model;
    bool fiveMeterBox = false;
    FramEditor fram;
    bool framOpen = false;
    bool visible = false;
    int raises = 0;
    int arms = 0;
    ScriptedDialogs dialogs;
    // Reached by the window only through waveformPump(), as a const pointer.
    VirtualPump pump;
    FakeSpreadsheet sheet;
    std::vector<std::string> clipboard;
};

}  // namespace avz::test
