// The waveform window's actions over the inspection state, the FRAM editor and the spreadsheet.
#include "tools/waveform.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "sensor/sensor_catalogue.h"
#include "tools/fram_editor.h"

namespace avz {

WaveformWindow::WaveformWindow() = default;

// The inputs are read from the state current so far (the detached one on the first call) before
// switching, so texts set earlier, such as FormCreate's APD fields, carry into the program's
// state; the grid's step display then follows those inputs and the statistics are reset.
void WaveformWindow::attach(WaveformHost* host, InspectionState& state) {
    const InspectionInputs fields = m_state->inputs;
    m_host = host;
    m_state = &state;
    m_state->inputs = fields;
    writeInspectionStaticTexts(m_state->grid);
    showInspectionStep(m_state->grid, fields.stepText);
    Reset(m_state->stats);
    inputsChanged();
    changed();
}

// Every handler that changes what is shown ends here; without a handler set, the changes are
// silent.
void WaveformWindow::changed() {
    if (m_changed) m_changed();
}

void WaveformWindow::focus(WaveformFocus f) {
    if (m_focus) m_focus(f);
}

void WaveformWindow::inputsChanged() {
    if (m_host) m_host->inspectionInputsChanged();
}

void WaveformWindow::setChecked(bool checked) {
    if (m_host) m_host->setWaveFormChecked(checked);
}

// Without a host the step falls back to 256, the same front step FormShow uses then.
int WaveformWindow::defaultStep() const {
    if (!m_host) return 256;
    const SensorModel& m = m_host->waveformModel();
    return frontStepFor(m.name, m.stepCount);
}

void WaveformWindow::FormCreate(const std::string& stdApdText, const std::string& magRateText) {
    m_state->inputs.stdApdText = stdApdText;
    m_state->inputs.magRateText = magRateText;
    writeInspectionStaticTexts(m_state->grid);
    Reset(m_state->stats);
    inputsChanged();
    changed();
}

void WaveformWindow::WaveForm1Click() {
    if (!m_host) return;
    // The menu item is a check item: the click has toggled its mark already.
    const bool checkedByClick = m_host->waveFormChecked();
    m_host->showWaveformWindow();
    // Here the click cleared the mark, yet the window is shown anyway and the mark set back, so
    // this click never leaves WaveForm unchecked.
    if (!checkedByClick) {
        setChecked(true);
        m_host->raiseWaveformWindow();
        return;
    }
    const std::string& model = m_host->waveformModel().name;
    // With the mark newly set, a model picks its distance through the radio handler, e.g.
    // "KVR-W61" picks 1.4m, which also selects RETRO and resets the statistics.
    if (model == "KVR-W61")
        selectDistance(Distance::M1_4);
    else if (model == "KVR-38PT" || model == "KVR-38PTD-62" || model == "KVR-38PT-62")
        selectDistance(Distance::M3_4);
}

void WaveformWindow::FormShow() {
    // Both buttons start disabled; the step field is set to the model's frontStep and then passed
    // through the leave handler, so a refused front step gets the same error box and fallback as a
    // typed one.
    m_stopEnabled = false;
    m_transmitEnabled = false;
    const int front = m_host ? m_host->waveformModel().frontStep : 256;
    if (stepText() != std::to_string(front)) LabeledEdit1Change(std::to_string(front));
    LabeledEdit1Exit();
    applyModelLabels(false);
    changed();
    focus(WaveformFocus::Set);
}

void WaveformWindow::FormClose() {
    // While shutting down nothing runs, leaving the menu mark and polling as they are.
    if (!m_host || m_host->shuttingDown()) return;
    setChecked(false);
    // An APD field that had the focus when the window closed gets no leave action: polling would stay off.
    if (m_apdPaused) {
        m_apdPaused = false;
        m_host->setPollingEnabled(true);
    }
    changed();
}

void WaveformWindow::LabeledEdit1Change(const std::string& text) {
    m_state->inputs.stepText = text;
    showInspectionStep(m_state->grid, text);
    // Any change of step unchecks WaveForm; only an accepted leave of the field checks it again.
    setChecked(false);
    inputsChanged();
    changed();
}

void WaveformWindow::LabeledEdit1Exit() {
    const int fallback = defaultStep();
    const auto text = stepFieldText(stepText(), fallback);
    if (!text) {
        if (m_host && !m_host->shuttingDown())
            m_host->waveformDialogs().message(kInvalidStepText, kInvalidStepCaption, Buttons::Ok,
                                              Icon::Error);
        // A refused step is replaced by what stepFieldText gives for an empty field with the same
        // fallback, and polling is turned back on.
        const std::string step = *stepFieldText("", fallback);
        if (stepText() != step) LabeledEdit1Change(step);
        if (m_host) m_host->setPollingEnabled(true);
        changed();
        return;
    }
    // The accepted text can differ from what was typed; it is written back only when different,
    // avoiding a needless change notice.
    if (stepText() != *text) LabeledEdit1Change(*text);
    setChecked(true);
    changed();
}

void WaveformWindow::putStep(int step) {
    const std::string text = std::to_string(step);
    if (stepText() != text) LabeledEdit1Change(text);
    focus(WaveformFocus::Set);
}

void WaveformWindow::Button1Click() {
    clearInspectionValues(m_state->grid);
    startInspection(m_state->stats);
    const std::string& step = stepText();
    // At most nine digits and digits only, so std::stoi cannot throw or overflow: 999999999 fits
    // in int. Leading zeros pass, e.g. "0256" stores 256.
    if (m_host && !step.empty() && step.size() <= 9 &&
        step.find_first_not_of("0123456789") == std::string::npos)
        m_host->setFrontStep(std::stoi(step));
    // With "I/0 Check" on, Set leaves the WaveForm mark as it was.
    if (m_host && !m_host->ioCheckChecked()) setChecked(true);
    changed();
}

void WaveformWindow::Button2Click() {
    startInspection(m_state->stats);
    setChecked(true);
    m_stopEnabled = true;
    changed();
}

void WaveformWindow::Button3Click() {
    setChecked(false);
    m_transmitEnabled = true;
    changed();
}

void WaveformWindow::Button4Click() {
    FramEditor* editor = m_host ? m_host->framEditor() : nullptr;
    if (editor && m_host->framEditorOpen()) {
        std::string text = m_state->grid.cell(5, 15);
        // Before any sample the cell is empty, which the editor would write as 0000: the word stays.
        if (!text.empty()) {
            // The cell's text is lowercased for word 28, e.g. "1A2F" becomes "1a2f"; nothing is
            // written unless an editor exists and its window is open.
            std::transform(text.begin(), text.end(), text.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
            editor->setWord(28, text);
        }
    }
    // Both buttons are disabled whether or not a word was written.
    m_stopEnabled = false;
    m_transmitEnabled = false;
    changed();
}

void WaveformWindow::Button9Click() {
    if (m_host) m_host->armRecord();
}

void WaveformWindow::Button7Click() {
    Reset(m_state->stats);
    m_stopEnabled = true;
    changed();
}

void WaveformWindow::Button8Click() {
    setChecked(false);
    m_transmitEnabled = true;
    changed();
}

void WaveformWindow::RadioButton4Click() {
    m_state->sheet.reflector = Reflector::Retro;
    changed();
}

void WaveformWindow::RadioButton5Click() {
    m_state->sheet.reflector = Reflector::Oht;
    changed();
}

void WaveformWindow::RadioButton13Click() {
    m_state->sheet.reflector = Reflector::WhiteSheet;
    // White Sheet has a group only at 6.2m, so it forces that distance, whose click resets the
    // statistics.
    selectDistance(Distance::M6_2);
}

void WaveformWindow::RadioButton6Click() {
    m_state->sheet.distance = Distance::M1_4;
    // The 1.4m and 6.0m groups exist only for RETRO and 5.0m only for OHT, so those distances also
    // pick their reflector; the others keep the current one.
    RadioButton4Click();
    Button7Click();
}

void WaveformWindow::RadioButton7Click() {
    m_state->sheet.distance = Distance::M3_2;
    Button7Click();
}

void WaveformWindow::RadioButton8Click() {
    m_state->sheet.distance = Distance::M6_0;
    RadioButton4Click();
    Button7Click();
}

void WaveformWindow::RadioButton9Click() {
    m_state->sheet.distance = Distance::M5_0;
    RadioButton5Click();
    Button7Click();
}

void WaveformWindow::RadioButton10Click() {
    m_state->sheet.distance = Distance::M3_4;
    Button7Click();
}

void WaveformWindow::RadioButton11Click() {
    m_state->sheet.distance = Distance::M6_2;
    Button7Click();
}

void WaveformWindow::RadioButton12Click() {
    m_state->sheet.distance = Distance::M8_0;
    Button7Click();
}

void WaveformWindow::RadioButton14Click() {
    m_state->inputs.hoseiData = false;
    inputsChanged();
    // Switching between origin and hosei data reruns Set, clearing the grid and restarting the
    // inspection with the new kind.
    Button1Click();
}

void WaveformWindow::RadioButton15Click() {
    m_state->inputs.hoseiData = true;
    inputsChanged();
    Button1Click();
}

void WaveformWindow::RadioButton1Click(bool checked) {
    m_state->inputs.oldVersion = checked;
    inputsChanged();
    changed();
}

void WaveformWindow::selectReflector(Reflector reflector) {
    switch (reflector) {
        case Reflector::Retro:
            return RadioButton4Click();
        case Reflector::Oht:
            return RadioButton5Click();
        case Reflector::WhiteSheet:
            return RadioButton13Click();
    }
}

void WaveformWindow::selectDistance(Distance distance) {
    switch (distance) {
        case Distance::M1_4:
            return RadioButton6Click();
        case Distance::M3_2:
            return RadioButton7Click();
        case Distance::M6_0:
            return RadioButton8Click();
        case Distance::M5_0:
            return RadioButton9Click();
        case Distance::M3_4:
            return RadioButton10Click();
        case Distance::M6_2:
            return RadioButton11Click();
        case Distance::M8_0:
            return RadioButton12Click();
    }
}

void WaveformWindow::setApdEnter() {
    if (!m_host) return;
    // Only a pause this field made is undone when it is left (or the window closes while it has the focus).
    if (m_host->pollingEnabled()) m_apdPaused = true;
    m_host->setPollingEnabled(false);
}

void WaveformWindow::setApdExit() {
    if (m_host && m_apdPaused) m_host->setPollingEnabled(true);
    m_apdPaused = false;
    inputsChanged();
    changed();
}

void WaveformWindow::LabeledEdit10Enter() {
    setApdEnter();
}

void WaveformWindow::LabeledEdit11Enter() {
    setApdEnter();
}

void WaveformWindow::LabeledEdit10Exit() {
    // The leave handler normalizes the field's text before polling is restored.
    m_state->inputs.stdApdText = stdApdFieldText(m_state->inputs.stdApdText);
    setApdExit();
}

void WaveformWindow::LabeledEdit11Exit() {
    m_state->inputs.magRateText = magRateFieldText(m_state->inputs.magRateText);
    setApdExit();
}

void WaveformWindow::setStdApdText(const std::string& text) {
    m_state->inputs.stdApdText = text;
    inputsChanged();
    changed();
}

void WaveformWindow::setMagRateText(const std::string& text) {
    m_state->inputs.magRateText = text;
    inputsChanged();
    changed();
}

void WaveformWindow::setSheetText(int k, const std::string& text) {
    m_state->sheet.setText(k, text);
    changed();
}

void WaveformWindow::Button10Click() {
    // Calculate forces polling on and drops the pause flag, so a later leave of an APD field has
    // nothing to restore.
    if (m_host && !m_host->pollingEnabled()) m_host->setPollingEnabled(true);
    m_apdPaused = false;
    startInspection(m_state->stats);
    if (m_host) m_host->showFramEditor();
    changed();
}

void WaveformWindow::PageControl1Change(int page) {
    // The page is clamped to 0..1; page 0 focuses Set, any other the reflector Start.
    m_page = std::clamp(page, 0, kPages - 1);
    changed();
    focus(m_page == 0 ? WaveformFocus::Set : WaveformFocus::ReflectorStart);
}

void WaveformWindow::applyModelLabels(bool fiveMeterSetFram) {
    if (!m_host) return;
    const ModelLabels labels = modelLabels(m_host->waveformModel().name, fiveMeterSetFram);
    // Only the labels modelLabels supplies overwrite; the rest keep their previous texts.
    if (labels.secondReflector) m_secondCaption = *labels.secondReflector;
    for (std::size_t i = 0; i < labels.labels.size(); ++i)
        if (labels.labels[i]) m_labels[i] = *labels.labels[i];
    changed();
}

SetFramOutcome WaveformWindow::Button5Click() {
    // Stopping runs first, even without a host: WaveForm is unchecked and Transmit enabled.
    Button8Click();
    if (!m_host) return {};
    m_host->showFramEditor();
    const std::string model = m_host->waveformModel().name;
    const bool fiveMeter = m_host->fiveMeter();
    // The five-meter labels apply only to "KVR-38PT" with the hidden box checked.
    applyModelLabels(model == "KVR-38PT" && fiveMeter);
    const SetFramValues values = computeSetFram(m_state->sheet, model, fiveMeter);
    if (!values.errorText.empty()) {
        if (!m_host->shuttingDown())
            m_host->waveformDialogs().message(values.errorText, kSetFramErrorCaption, Buttons::Ok,
                                              Icon::None);
        // An error leaves the result fields and FRAM words untouched and reports no words.
        return SetFramOutcome{true, {}};
    }
    if (!values.computed) return {};
    for (std::size_t i = 0; i < values.fields.size(); ++i)
        if (values.fields[i]) m_texts[i] = *values.fields[i];
    if (FramEditor* editor = m_host->framEditor())
        for (const FramWordText& w : values.words) editor->setWord(w.word, w.text);
    changed();
    return SetFramOutcome{false, values.words};
}

std::string WaveformWindow::saveText() const {
    // The first reflector's caption is always "RETRO"; the second follows the model's labels.
    return reflectorSaveText(m_state->sheet, captionOf(Reflector::Retro), m_secondCaption, m_labels, m_texts);
}

WaveformSaveResult WaveformWindow::Button6Click() {
    if (!m_host) return WaveformSaveResult::Cancelled;
    const std::string text = saveText();
    // The text is on the clipboard before the dialog, so it stays there even when the save is
    // cancelled or fails.
    m_host->putOnClipboard(text);
    Dialogs& dialogs = m_host->waveformDialogs();
    FileDialogSpec spec;
    spec.defaultExt = kWaveformSaveExtension;
    const auto path = dialogs.saveFile(spec);
    if (!path || path->empty()) return WaveformSaveResult::Cancelled;
    ExistingFile existing = ExistingFile::Refuse;
    std::error_code ec;
    // symlink_status counts a dangling link as existing; a status error gives a status that does
    // not exist, so the save goes on without asking.
    if (std::filesystem::exists(std::filesystem::symlink_status(*path, ec))) {
        if (dialogs.message(kWaveformReplaceText, kWaveformReplaceCaption, Buttons::YesNo, Icon::Warning) !=
            Answer::Yes)
            return WaveformSaveResult::NotReplaced;
        existing = ExistingFile::Replace;
    }
    const std::unique_ptr<Spreadsheet> sheet = m_host->makeSpreadsheet();
    if (!sheet) return WaveformSaveResult::Failed;
    return pasteIntoWorkbook(*sheet, dialogs, text, std::nullopt, *path, existing, m_host->waveformPump())
               ? WaveformSaveResult::Saved
               : WaveformSaveResult::Failed;
}

std::optional<int> wheelScrollPosition(bool down, int pointerScreenY, int windowTop, int windowHeight,
                                       int position, int maximum) {
    // Both bounds are inclusive: with top 100 and height 400, y = 500 still scrolls. A position 3
    // scrolled up gives clamp(-2, 0, max) = 0, and a negative maximum is treated as 0.
    if (pointerScreenY < windowTop || pointerScreenY > windowTop + windowHeight) return std::nullopt;
    return std::clamp(position + (down ? kWheelStepPixels : -kWheelStepPixels), 0, std::max(maximum, 0));
}

}  // namespace avz
