// CorrectionWorkbench: the rules of the correction workbench without widgets: its choices and indicators,
// the Step field, the capture decoder with its filters and averages, the capture sequencer, the row action
// with its countdown, the position interval timer, and the exports to a workbook.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/pump.h"
#include "core/spreadsheet.h"
#include "sensor/sensor_model.h"
#include "tools/correction_capture.h"
#include "tools/correction_table.h"
#include "tools/pump_timer.h"
#include "tools/step_field.h"

namespace avz {

class CorrectionRecord;

// The data type radio buttons: DataType1 "Hosei", DataType2 "Seido ", DataType3 "IO-SYNC" and "RS232" (which
// chooses IO-SYNC too); none at start.
enum class CorrectionDataType { None, Hosei, Seido, IoSync, Rs232 };
// Wave1 "f0", Wave2 "f1", Wave3 "Both".
enum class CaptureWave { F0, F1, Both };
// Memo1's colours.
enum class StatusColour { Lime, Aqua, Yellow, Red };
// "Sensor Z-Axis": Low "Low", Med "Middle", Top1 "Top1".
enum class ZAxis { Low, Middle, Top1 };
// A "Reflector Position" column's choices, in order: HanshaBan 1-4 of M1, 5-8 of M2, 9-12 of M3.
enum class ReflectorChoice { Org, BlackSheet, WhiteSheet, WhiteReflector };
// "Position" > "Interval".
enum class PositionInterval { Sec5, Sec6, Sec7, Sec8, Sec9, Sec10, Sec15, Sec30 };

const char* captionOf(PositionInterval interval);     // "5sec" ... "30sec"
int timerMsOf(PositionInterval interval);             // the interval less one second
const char* captionOf(ReflectorChoice choice);        // "ORG", "Black Sheet", "White Sheet", "White Reflector"
const char* captionOf(ZAxis axis);                    // "Low", "Middle", "Top1"
// The captions of Items1..Items6 for "Hosei" and for "Seido ".
const std::array<const char*, 6>& hoseiItemCaptions();
const std::array<const char*, 6>& seidoItemCaptions();

// The "Motor Control" group: what the capture tells the operator to place where. Nothing is driven.
struct MotorIndicators {
    std::string currentPosition;  // "Current Position", read-only
    std::array<ReflectorChoice, 3> reflector{ReflectorChoice::Org, ReflectorChoice::Org, ReflectorChoice::Org};
    std::array<bool, 3> motor{true, true, true};  // CheckBox3..CheckBox5 "M1".."M3"
    ZAxis zAxis = ZAxis::Low;
    bool origin = true;  // CheckBox2 "Origin"
    bool operator==(const MotorIndicators&) const = default;
};

// What the workbench needs of the program.
class CorrectionWorkbenchHost {
public:
    virtual ~CorrectionWorkbenchHost() = default;
    // The main window's "Hosei" item, the switch of the correction requests.
    virtual void setHoseiChecked(bool checked) = 0;
    virtual SensorModel sensorModel() const = 0;
    // "Record": the record window shown (FormShow when it was hidden) and armed.
    virtual void armRecordWindow() = 0;
    // "Toggle": this window or the main window brought to the front.
    virtual void bringToFront(bool workbench) = 0;
    // The text an export hands the spreadsheet, also for the clipboard.
    virtual void putOnClipboard(const std::string& text) = 0;
};

inline constexpr const char* kOverwriteText = "File Name Already Exist \n\n Overwrite the current file?";
inline constexpr const char* kOverwriteCaption = "FILE SAVE";
inline constexpr const char* kTemplateTargetText = "The template cannot be saved over itself.\n\nChoose another file.";
inline constexpr const char* kWorkbookFilter = "Excel File(*.xlsx)|*.xlsx";
inline constexpr const char* kWorkbookExtension = "xlsx";

class CorrectionWorkbench {
public:
    static constexpr int kSamplesPerAverage = 10;
    static constexpr int kRows = 42;
    static constexpr int kItems = 6;
    static constexpr int kAccumulators = 25;
    static constexpr std::int32_t kMaxDist0 = 2818;
    static constexpr std::int32_t kMaxDist1 = 3220;
    static constexpr std::int32_t kSeidoMinFinal = 20;
    static constexpr std::int32_t kSeidoMaxFinal = 20000;
    static constexpr std::int32_t kLevelLow = 6000;
    static constexpr std::int32_t kLevelHigh = 8000;
    static constexpr std::int32_t kFirstAgc = 400;
    static constexpr int kCountdownFrom = 9;
    static constexpr int kCountdownStepMs = 1000;
    static constexpr int kCountdownTurnMs = 20;
    // The default sensor number: Edit1, Edit2, Edit3.
    static constexpr const char* kSensorLetter = "S";
    static constexpr const char* kSensorLot = "050";
    static constexpr const char* kSensorSerial = "0000";

    CorrectionWorkbench(Pump& pump, Dialogs& dialogs, const Clock& clock, CorrectionWorkbenchHost& host);

    // The record window whose rows the decoder writes; none when there is none.
    void setRecord(CorrectionRecord* record) { m_record = record; }
    CorrectionRecord* record() const { return m_record; }
    // Where the shipped templates are: the open dialog of "Create" starts there.
    void setTemplatesDir(std::string dir) { m_templatesDir = std::move(dir); }
    // Called after every change the window shows.
    void addListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }

    // ---- handlers
    // FormCreate (after the placement): headings, "Hosei" captions, Step = the front step.
    void FormCreate();
    // FormShow: the front step into Step and its leave action.
    void FormShow();
    // FormClose: unless the program closes: the upload's abort request, "Hosei" unchecked, "Toggle" cleared,
    // the averaging restarted.
    void FormClose();
    // LabeledEdit2Change with the field's new text: "Hosei" unchecked.
    void LabeledEdit2Change(std::string_view text);
    // LabeledEdit2Exit: the Step checked (a bad one reported and replaced by the default), "Hosei" checked.
    void LabeledEdit2Exit();
    // Items1Click .. Items6Click, RadioButton1Click .. RadioButton42Click, DataType1Click ... : the choice
    // made; its click action runs when it changes the choice, as for a radio button chosen from code.
    void chooseItem(int item);
    void chooseRow(int row);
    void chooseDataType(CorrectionDataType type);
    void chooseWave(CaptureWave wave);
    // CheckBox1Click with the box's new state.
    void CheckBox1Click(bool checked);
    // Button5Click, Button6Click: the indicators' start state.
    void Button5Click();
    void Button6Click();
    // CheckBox6Click with the box's new state ("Toggle (View <>Hosei)").
    void CheckBox6Click(bool checked);
    void StringGrid1Click();
    void ClearReset1Click();
    // Record1Click: the record window armed, the item's mark toggled.
    void Record1Click();
    // Show1Click with the item's new state: the big position display shown or hidden.
    void Show1Click(bool checked);
    void chooseInterval(PositionInterval interval);
    // "Data" > "Mode": "Origin Data" (true) or "Hosei Data".
    void chooseOriginData(bool origin);
    // The group "SENSOR NUM".
    void setSensorNumber(std::string letter, std::string lot, std::string serial);
    // Button1Click: asks for the template and the target, then pastes the table into the template and saves
    // it. Saveas1Click: asks for the target, then pastes the whole table into a new workbook. True when
    // saved.
    bool Button1Click(Spreadsheet& sheet);
    bool Saveas1Click(Spreadsheet& sheet);

    // The main window's "Hosei" item click (Hosei1Click) with the item's new state: "Toggle" follows it.
    void hoseiItemClicked(bool checked);

    // ---- the dispatcher's side
    // The position interval timer armed before each reply: a new interval applies at once, the same one
    // leaves a running period alone; enabled stops or starts it.
    void setRepeatTimer(int intervalMs, bool enabled);
    const std::string& intervalCaption() const;
    // The capture decoder, one call per received text.
    void decode(std::string_view text);
    // Runs the position interval timer (Timer1Timer when due). The window's poll and wait loops call it.
    void tick();
    void Timer1Timer();

    // ---- the reader's request
    const std::string& stepText() const { return m_stepText; }
    bool originData() const { return m_originData; }

    // ---- state the window shows
    const CorrectionTable& table() const { return m_table; }
    CorrectionTable& table() { return m_table; }
    int row() const { return m_row; }
    std::optional<int> item() const { return m_item; }
    int block() const { return m_block; }
    CorrectionDataType dataType() const { return m_dataType; }
    CaptureWave wave() const { return m_wave; }
    bool autoCapture() const { return m_autoCapture; }
    bool toggle() const { return m_toggle; }
    const std::array<const char*, 6>& itemCaptions() const { return *m_captions; }
    const std::string& statusText() const { return m_statusText; }
    StatusColour statusColour() const { return m_statusColour; }
    const MotorIndicators& indicators() const { return m_indicators; }
    bool showPosition() const { return m_showPosition; }
    const std::string& positionText() const { return m_positionText; }
    // The countdown's "WAIT::" label; empty when hidden.
    const std::string& waitText() const { return m_waitText; }
    bool countingDown() const { return m_countingDown; }
    PositionInterval interval() const { return m_interval; }
    const PumpTimer& positionTimer() const { return m_timer; }
    bool intervalElapsed() const { return m_intervalElapsed; }
    std::optional<int> distance() const { return m_distance; }
    bool recordChecked() const;
    const std::string& sensorLetter() const { return m_sensorLetter; }
    const std::string& sensorLot() const { return m_sensorLot; }
    const std::string& sensorSerial() const { return m_sensorSerial; }
    std::string sensorNumber() const { return m_sensorLetter + m_sensorLot + m_sensorSerial; }

    // ---- averaging
    int sampleCount() const { return m_count; }
    // The samples in the running sums.
    int samplesSummed() const { return m_summed; }
    const std::array<std::int32_t, kAccumulators>& sums() const { return m_sums; }
    std::int32_t previousAgc() const { return m_previousAgc; }
    // The averages written since the start; capture replies the filters kept out of the sums; received texts
    // that were no capture reply.
    long averages() const { return m_averages; }
    long rejected() const { return m_rejected; }
    long ignored() const { return m_ignored; }
    // The averaging starts again, count and sums together: count 1, sums cleared. On close, and with every
    // new connection (whose reader starts with zero sums).
    void restartAveraging();
    // The upload's abort request, raised by closing the window.
    bool abortRequested() const { return m_abortRequested; }
    void clearAbortRequest() { m_abortRequested = false; }

    // The default step: the step count / 2, + 43 for "LDM" and "KVR-17HC-D".
    int defaultStep() const;
    // The Step leave action's result for a text: the field's new text, and whether it was refused.
    struct StepCheck {
        std::string text;
        bool refused = false;
    };
    static StepCheck checkStep(std::string_view text, int stepCount, int defaultStep);

private:
    void changed();
    void setStatus(std::string text, StatusColour colour);
    void setHosei(bool checked);
    void setToggle(bool checked);
    void itemClicked(int item);
    void rowClicked();
    void dataTypeClicked();
    void seidoIndicators(int item);
    void countdown();
    void writeAverage();
    void runSequencer();
    bool isLastRow() const { return m_row >= CorrectionTable::kLastDistanceRow; }
    void nextRow();
    void stopTimer();
    // The save dialog and the question about a file that exists: the target and how to treat it, or nothing.
    // A target that is the template is refused.
    std::optional<std::pair<std::string, ExistingFile>> askTarget(const std::string* templatePath = nullptr);
    bool isSeido() const { return m_dataType == CorrectionDataType::Seido; }
    bool isIoSync() const {
        return m_dataType == CorrectionDataType::IoSync || m_dataType == CorrectionDataType::Rs232;
    }

    Pump& m_pump;
    Dialogs& m_dialogs;
    const Clock& m_clock;
    CorrectionWorkbenchHost& m_host;
    CorrectionRecord* m_record = nullptr;
    std::string m_templatesDir;
    std::vector<std::function<void()>> m_listeners;

    CorrectionTable m_table;
    int m_row = kRows;
    std::optional<int> m_item;
    int m_block = 1;
    CorrectionDataType m_dataType = CorrectionDataType::None;
    CaptureWave m_wave = CaptureWave::Both;
    bool m_autoCapture = false;
    bool m_toggle = false;
    bool m_originData = false;
    bool m_showPosition = false;
    const std::array<const char*, 6>* m_captions;
    std::string m_stepText;
    std::string m_statusText = "HOSEI DATA";
    StatusColour m_statusColour = StatusColour::Lime;
    MotorIndicators m_indicators;
    std::string m_positionText;
    std::string m_waitText;
    bool m_countingDown = false;
    PositionInterval m_interval = PositionInterval::Sec5;
    PumpTimer m_timer;
    bool m_intervalElapsed = false;
    std::optional<int> m_distance;
    std::string m_sensorLetter = kSensorLetter;
    std::string m_sensorLot = kSensorLot;
    std::string m_sensorSerial = kSensorSerial;

    std::array<std::int32_t, kAccumulators> m_sums{};
    int m_count = 1;
    int m_summed = 0;
    CaptureValues m_lastAverage{};
    // The AGC of the last accepted "AGC補正" average, kept for the program's life.
    std::int32_t m_previousAgc = kFirstAgc;
    long m_averages = 0;
    long m_rejected = 0;
    long m_ignored = 0;
    bool m_abortRequested = false;
};

}  // namespace avz
