// TForm1: the waveform window wired to the inspection state, the "WaveForm" item that switches its requests,
// the reader's inputs, the FRAM editor, the record window, the clipboard and the spreadsheet.
#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>

#include "app/main_window.h"
#include "app/tool_seams.h"
#include "sheet/xlsx_spreadsheet.h"
#include "tools/fram_editor_window.h"
#include "tools/waveform_window.h"

// What the waveform window asks of the main window.
class TForm1::WaveformBridge : public avz::WaveformHost {
public:
    // The bridge keeps a reference to the form, so it must not outlive it; attachWaveform stores
    // it in the form's own m_waveformBridge, which holds it for the form's lifetime.
    explicit WaveformBridge(TForm1& form) : m_form(form) {}

    bool waveFormChecked() const override { return m_form.m_menu.waveForm; }
    // Goes through the form rather than setting m_menu directly, so the menu mark, m_menu.waveForm
    // and the reader's inputs all change together.
    void setWaveFormChecked(bool checked) override { m_form.setWaveFormChecked(checked); }
    void inspectionInputsChanged() override { m_form.pushReaderInputs(); }
    bool ioCheckChecked() const override { return m_form.m_menu.ioCheck; }
    bool shuttingDown() const override { return m_form.m_link.flags.shuttingDown; }
    bool pollingEnabled() const override { return m_form.m_link.flags.pollingEnabled; }
    void setPollingEnabled(bool enabled) override { m_form.m_link.flags.pollingEnabled = enabled; }
    const avz::SensorModel& waveformModel() const override { return m_form.m_sensor.model; }
    void setFrontStep(int step) override { m_form.m_sensor.model.frontStep = step; }
    // Reads false both when the five-meter box was never created and when it exists but is
    // unchecked.
    bool fiveMeter() const override { return m_form.m_fiveMeterBox && m_form.m_fiveMeterBox->isChecked(); }
    avz::FramEditor* framEditor() override { return m_form.framEditor(); }
    bool framEditorOpen() const override {
        return m_form.m_windows.form6 && m_form.m_windows.form6->isVisible();
    }
    void showFramEditor() override {
        if (TForm6* fram = m_form.m_windows.form6) {
            fram->show();
            fram->raise();
        }
    }
    void showWaveformWindow() override {
        if (TForm7* w = m_form.m_windows.form7) w->show();
    }
    void raiseWaveformWindow() override {
        if (TForm7* w = m_form.m_windows.form7) {
            w->raise();
            w->activateWindow();
        }
    }
    void armRecord() override { m_form.armInspectionRecord(); }
    avz::Dialogs& waveformDialogs() override { return m_form.m_services.dialogs; }
    const avz::Pump* waveformPump() const override { return &m_pump; }
    // A spreadsheet factory set in the services takes precedence; without one, a new
    // XlsxSpreadsheet is made for each call.
    std::unique_ptr<avz::Spreadsheet> makeSpreadsheet() override {
        if (m_form.m_services.spreadsheets) return m_form.m_services.spreadsheets();
        return std::make_unique<avz::XlsxSpreadsheet>();
    }
    void putOnClipboard(const std::string& text) override {
        if (QClipboard* c = QGuiApplication::clipboard()) c->setText(QString::fromStdString(text));
    }

private:
    TForm1& m_form;
    // Wraps the program's pump with the link flags, so every wait started from the waveform window
    // also ends once shuttingDown is set. It is initialised from m_form, which works only because
    // m_form is declared first and so is initialised first.
    avz::ClosingPump m_pump{m_form.m_services.pump, m_form.m_link.flags};
};

// Without a waveform window nothing is wired here: no bridge is made and the "WaveForm1" item gets
// no click handler from this method.
void TForm1::attachWaveform() {
    TForm7* w = m_windows.form7;
    if (!w) return;
    m_waveformBridge = std::make_shared<WaveformBridge>(*this);
    // The window gets the raw pointer, while ownership stays with the form's shared pointer.
    w->attach(m_waveformBridge.get(), m_inspection);
    if (QAction* a = entry("WaveForm1")) connect(a, &QAction::triggered, this, &TForm1::WaveForm1Click);
    // Each decoded inspection redraws the window, but only while it is visible, so a hidden window
    // costs nothing.
    connect(this, &TForm1::inspectionDecoded, w, [w] {
        if (w->isVisible()) w->refresh();
    });
}

void TForm1::setWaveFormChecked(bool checked) {
    if (QAction* a = entry("WaveForm1")) a->setChecked(checked);
    m_menu.waveForm = checked;
    pushReaderInputs();
}

std::optional<int> TForm1::waveformStep() const {
    const std::string& step = m_inspection.inputs.stepText;
    // Only one to four decimal digits pass, so std::stoi cannot throw or overflow: "0123" gives
    // 123, while "", "12a" and "12345" give nullopt.
    if (step.empty() || step.size() > 4 || step.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::stoi(step);
}

void TForm1::waveformFramWriteReset() {
    // The reset reaches the waveform only while its window is shown; otherwise the call does
    // nothing.
    if (m_windows.form7 && m_windows.form7->isVisible()) m_windows.form7->waveform().Button7Click();
}

void TForm1::WaveForm1Click() {
    // The item's mark has been toggled by the click; the window decides what follows from it.
    m_menu.waveForm = entry("WaveForm1") && entry("WaveForm1")->isChecked();
    // The menu state and the reader's inputs are updated before the window's handler runs, so the
    // window sees the new mark.
    pushReaderInputs();
    if (m_windows.form7) m_windows.form7->waveform().WaveForm1Click();
}
