// TForm1: the FRAM editor and the mode select window wired to the link, the reader, the dispatcher and the
// area read, and the editor's channel boxes to the scan decoder and the view.
#include <QAction>
#include <QCheckBox>
#include <QProgressBar>

#include "app/main_window.h"
#include "app/tool_seams.h"
#include "tools/fram_editor_window.h"
#include "tools/mode_select_window.h"

// What the FRAM editor and the mode select window ask of the main window.
class TForm1::FramBridge : public avz::FramEditorHost, public avz::ModeSelectHost {
public:
    // One ClosingPump over the shared pump and link flags serves both the FRAM editor and the mode
    // select window.
    explicit FramBridge(TForm1& form) : m_form(form), m_pump(form.m_services.pump, form.m_link.flags) {}

    avz::Port& framPort() override { return m_form.m_services.link; }
    avz::Pump& framPump() override { return m_pump; }
    avz::Dialogs& framDialogs() override { return m_form.m_services.dialogs; }
    avz::ReaderGate& framReader() override {
        // With no reader thread the editor gets m_noReader, so it always has a gate to call.
        return m_form.m_services.reader ? *m_form.m_services.reader : m_noReader;
    }
    avz::ExchangeLock& framLock() override { return m_form.m_exchangeLock; }
    bool framLinkConnected() const override { return m_form.connected(); }
    std::string framModel() const override { return m_form.m_sensor.model.name; }
    bool framFiveMeter() const override {
        // False when the five-meter box does not exist.
        return m_form.m_fiveMeterBox && m_form.m_fiveMeterBox->isChecked();
    }
    void framClearMultiChannelView() override { m_form.m_scanRepaint.multiChannelView = false; }
    // Only raises framReadRequested; nothing is read here.
    void framRequestRead() override { m_form.m_link.flags.framReadRequested = true; }
    void framEnablePolling() override {
        if (!m_form.m_link.flags.pollingEnabled) m_form.m_link.flags.pollingEnabled = true;
    }
    void framResetProgress() override { m_form.m_progress->setValue(0); }
    void framSetWatchdogExpired() override { m_form.setWatchdogExpired(); }
    // An open waveform window starts its statistics afresh ("Start" of its reflector tab).
    void framWaveformReset() override { m_form.waveformFramWriteReset(); }
    void framBlockRead(const std::vector<std::string>& cells) override {
        TForm12* modeSelect = m_form.m_windows.form12;
        // The read cells reach the mode select window only while it is shown.
        if (modeSelect && modeSelect->isVisible()) modeSelect->ApplyFramToModeSelect(cells);
    }

    // form6 is used without a check; the bridge is only created by attachFramWindows after it has
    // made sure form6 exists.
    avz::FramEditor& modeFramEditor() override { return m_form.m_windows.form6->editor(); }
    avz::Pump& modePump() override { return m_pump; }
    std::string modeModel() const override { return m_form.m_sensor.model.name; }
    int modeScanAngle() const override { return m_form.m_sensor.model.scanAngle; }
    void modeRequestFramRead() override { m_form.m_link.flags.framReadRequested = true; }
    // Runs the same action as the "Area Read" menu item.
    void modeAreaRead() override { m_form.AreaRead1Click(); }

private:
    TForm1& m_form;
    avz::ClosingPump m_pump;
    avz::NoReader m_noReader;
};

// Without the FRAM editor window no bridge is made and no entry is connected; each call builds a
// new bridge and attaches it to both windows.
void TForm1::attachFramWindows() {
    if (!m_windows.form6) return;
    m_framBridge = std::make_shared<FramBridge>(*this);
    m_windows.form6->editor().attach(m_framBridge.get());
    if (m_windows.form12) m_windows.form12->modeSelect().attach(m_framBridge.get());
    if (QAction* a = entry("FRAMEditor1")) connect(a, &QAction::triggered, this, &TForm1::FRAMEditor1Click);
    if (QAction* a = entry("NModeSelect")) connect(a, &QAction::triggered, this, &TForm1::NModeSelectClick);
    if (QAction* a = entry("ErrorCheck1")) connect(a, &QAction::triggered, this, &TForm1::ErrorCheck1Click);
}

avz::FramEditor* TForm1::framEditor() const {
    return m_windows.form6 ? &m_windows.form6->editor() : nullptr;
}

TForm1::FramChannels TForm1::framChannels() const {
    const avz::FramEditor* editor = framEditor();
    if (!editor) return {};
    // The three channel values come from the editor; with no editor the result is a default
    // FramChannels.
    return FramChannels{editor->dist(), editor->level(), editor->agc()};
}

void TForm1::FRAMEditor1Click() {
    if (!m_windows.form6) return;
    m_windows.form6->show();
    m_windows.form6->raise();
    // After showing the editor, its Button1 action runs as a click on it would.
    m_windows.form6->Button1Click();
}

void TForm1::NModeSelectClick() {
    // Both windows are required, since the mode select window works through the FRAM editor given
    // by modeFramEditor.
    if (m_windows.form12 && m_windows.form6) m_windows.form12->NModeSelectClick();
}

void TForm1::ErrorCheck1Click() {
    if (m_windows.form12 && m_windows.form6) m_windows.form12->ErrorCheck1Click();
}

void TForm1::framReply(std::string_view text) {
    // Dropped when there is no FRAM editor.
    if (avz::FramEditor* editor = framEditor()) editor->framReply(text);
}
