// WaveformWindow: the waveform inspection window's state and actions without widgets — the Step, kind and APD
// fields, the buttons' states, the reflector and distance choices, the result fields and their labels, Set
// FRAM, Save and the window's part in the inspection requests. TForm7 shows it; the command-line tool drives
// it the same way.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dialogs.h"
#include "core/pump.h"
#include "core/spreadsheet.h"
#include "sensor/sensor_model.h"
#include "tools/inspection_decoder.h"
#include "tools/step_field.h"
#include "tools/waveform_results.h"

namespace avz {

class FramEditor;

// Asked when the name chosen for "Save" is taken.
inline constexpr const char* kWaveformReplaceText =
    "File Name Already Exist \n\n Overwrite the current file?";
inline constexpr const char* kWaveformReplaceCaption = "FILE SAVE";
inline constexpr const char* kWaveformSaveExtension = "xlsx";
inline constexpr int kWheelStepPixels = 5;

// What the window needs of the program around it.
class WaveformHost {
public:
    virtual ~WaveformHost() = default;

    // The "WaveForm" menu item: while it is checked the reader sends the inspection request.
    virtual bool waveFormChecked() const = 0;
    virtual void setWaveFormChecked(bool checked) = 0;
    // The window's fields changed what the reader requests or the decoder reads.
    virtual void inspectionInputsChanged() = 0;
    virtual bool ioCheckChecked() const = 0;  // "I/0 Check"
    virtual bool shuttingDown() const = 0;
    // The reader's pollingEnabled.
    virtual bool pollingEnabled() const = 0;
    virtual void setPollingEnabled(bool enabled) = 0;
    // The current model (its frontStep is the inspection step) and the hidden "KVR-38PT-5m" box.
    virtual const SensorModel& waveformModel() const = 0;
    virtual void setFrontStep(int step) = 0;
    virtual bool fiveMeter() const = 0;
    // The FRAM editor's core (none without an editor), whether its window is open, and showing it.
    virtual FramEditor* framEditor() = 0;
    virtual bool framEditorOpen() const = 0;
    virtual void showFramEditor() = 0;
    // Shows this window (its FormShow runs when it was hidden) and brings it to the front.
    virtual void showWaveformWindow() = 0;
    virtual void raiseWaveformWindow() = 0;
    // The correction data record window shown and armed, its "Record" checked.
    virtual void armRecord() = 0;
    virtual Dialogs& waveformDialogs() = 0;
    // Nothing is shown once the program is closing; none where that cannot happen.
    virtual const Pump* waveformPump() const = 0;
    virtual std::unique_ptr<Spreadsheet> makeSpreadsheet() = 0;
    virtual void putOnClipboard(const std::string& text) = 0;
};

// The control a handler gives the focus to.
enum class WaveformFocus { None, Set, ReflectorStart };

enum class WaveformSaveResult { Saved, Cancelled, NotReplaced, Failed };

// What "Set FRAM " did: the FRAM words it put into the editor's grid, in the order of the model's table.
struct SetFramOutcome {
    bool error = false;
    std::vector<FramWordText> words;
};

class WaveformWindow {
public:
    static constexpr int kPages = 2;

    WaveformWindow();

    // The program's inspection state is this window's from now on: the window's fields become its inputs, the
    // grid gets its static texts and the statistics the standard reset (what the window's creation does).
    void attach(WaveformHost* host, InspectionState& state);
    WaveformHost* host() const { return m_host; }
    InspectionState& state() { return *m_state; }
    const InspectionState& state() const { return *m_state; }
    // Called whenever what the window shows changed, and when a handler moves the focus.
    void setChangedHandler(std::function<void()> changed) { m_changed = std::move(changed); }
    void setFocusHandler(std::function<void(WaveformFocus)> focus) { m_focus = std::move(focus); }

    // Fields and choices.
    const std::string& stepText() const { return m_state->inputs.stepText; }
    const std::string& stdApdText() const { return m_state->inputs.stdApdText; }
    const std::string& magRateText() const { return m_state->inputs.magRateText; }
    bool oldVersion() const { return m_state->inputs.oldVersion; }
    bool hoseiData() const { return m_state->inputs.hoseiData; }
    Reflector reflector() const { return m_state->sheet.reflector; }
    Distance distance() const { return m_state->sheet.distance; }
    bool stopEnabled() const { return m_stopEnabled; }
    bool transmitEnabled() const { return m_transmitEnabled; }
    const std::string& secondReflectorCaption() const { return m_secondCaption; }
    // LabeledEdit2 .. LabeledEdit9 (index 0 .. 7).
    const ResultTexts& resultLabels() const { return m_labels; }
    const ResultTexts& resultTexts() const { return m_texts; }
    int page() const { return m_page; }
    // An APD field cleared pollingEnabled on entry and was not left since.
    bool apdPaused() const { return m_apdPaused; }

    // The window's creation: the APD fields as the settings stored them.
    void FormCreate(const std::string& stdApdText, const std::string& magRateText);
    // Main WaveForm1Click, after the menu's check mark was toggled by the click.
    void WaveForm1Click();
    void FormShow();
    void FormClose();
    // The step field's text changed (typed, or put there by a handler).
    void LabeledEdit1Change(const std::string& text);
    void LabeledEdit1Exit();
    // A new sensor's front step put into the Step field, "Set" focused.
    void putStep(int step);
    void Button1Click();  // Set
    void Button2Click();  // Start
    void Button3Click();  // Stop
    void Button4Click();  // Transmit
    void Button9Click();  // Record
    void Button7Click();  // reflector Start
    void Button8Click();  // reflector Stop
    SetFramOutcome Button5Click();
    WaveformSaveResult Button6Click();
    void Button10Click();  // Calculate
    // Reflector choices: RETRO, the second reflector, White Sheet.
    void RadioButton4Click();
    void RadioButton5Click();
    void RadioButton13Click();
    // Distance choices "1.4m" .. "8.0m".
    void RadioButton6Click();
    void RadioButton7Click();
    void RadioButton8Click();
    void RadioButton9Click();
    void RadioButton10Click();
    void RadioButton11Click();
    void RadioButton12Click();
    // "Origin Data", "Hosei Data" and the separate "Old Version" check.
    void RadioButton14Click();
    void RadioButton15Click();
    void RadioButton1Click(bool checked);
    // Choosing from code runs the choice's click, also when it is chosen already.
    void selectReflector(Reflector reflector);
    void selectDistance(Distance distance);
    void LabeledEdit10Enter();
    void LabeledEdit11Enter();
    void LabeledEdit10Exit();
    void LabeledEdit11Exit();
    // Typing into the APD fields and the sheet's cells.
    void setStdApdText(const std::string& text);
    void setMagRateText(const std::string& text);
    void setSheetText(int k, const std::string& text);
    void PageControl1Change(int page);

    // The model's labels and the second reflector's caption (show, Set FRAM).
    void applyModelLabels(bool fiveMeterSetFram);
    // The text Save puts on the clipboard.
    std::string saveText() const;
    // The model's default inspection step: stepCount / 2, plus 43 for "LDM" and "KVR-17HC-D".
    int defaultStep() const;

private:
    void changed();
    void focus(WaveformFocus f);
    void inputsChanged();
    void setChecked(bool checked);
    void setApdEnter();
    void setApdExit();

    WaveformHost* m_host = nullptr;
    InspectionState m_detached;
    InspectionState* m_state = &m_detached;
    std::function<void()> m_changed;
    std::function<void(WaveformFocus)> m_focus;
    bool m_stopEnabled = false;
    bool m_transmitEnabled = false;
    std::string m_secondCaption = "OHT";
    ResultTexts m_labels = initialResultLabels();
    ResultTexts m_texts;
    int m_page = 0;
    bool m_apdPaused = false;
};

// FormMouseWheelDown / FormMouseWheelUp: the new vertical scroll position, or nothing when the pointer's
// vertical screen position lies outside the window (windowTop .. windowTop + windowHeight).
std::optional<int> wheelScrollPosition(bool down, int pointerScreenY, int windowTop, int windowHeight,
                                       int position, int maximum);

}  // namespace avz
