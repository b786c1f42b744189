// The correction workbench's rules: choices, indicators, the capture decoder, the sequencer and the exports.
#include "tools/correction_workbench.h"

#include <algorithm>
#include <filesystem>
#include <span>

#include "tools/correction_record.h"

namespace avz {

namespace {
// Captions of the six item buttons for the Hosei data type. FormCreate and choosing Hosei point
// m_captions at this list; choosing Seido points it at the next one.
constexpr std::array<const char*, 6> kHoseiCaptions = {"距離補正",    "AGC補正",         "White Sheet",
                                                       "Black Sheet", "Retro Reflector", "Others"};
constexpr std::array<const char*, 6> kSeidoCaptions = {"White Sheet", "Black Sheet",     "Reflector",
                                                       "Aluminum",    "Retro Reflector", "Others"};

// The columns of a block an average fills for each wave (0 = "Final").
constexpr int kF0Columns[] = {0, 1, 3, 5, 8, 10, 12};
// Between them the two lists cover offsets 0 to 14, and offset 0 is written for either wave.
constexpr int kF1Columns[] = {0, 2, 4, 6, 7, 9, 11, 13, 14};

// Offsets into an average. kLvl0 (3) is an F0 column and kLvl1 (4) is an F1 column; each is the
// level the sequencer checks for item 1 on that wave. kAgc0 (5) is the AGC value it checks for
// item 2.
constexpr int kLvl0 = 3;
constexpr int kLvl1 = 4;
constexpr int kAgc0 = 5;
// For item 2, the AGC must rise by at least kAgcLowStep and at most kAgcHighStep from one accepted
// row to the next. While the previous value equals kAgcNoUpperLimit, only the lower bound applies.
constexpr std::int32_t kAgcLowStep = 15;
constexpr std::int32_t kAgcHighStep = 30;
constexpr std::int32_t kAgcNoUpperLimit = 500;

// Where the reflector goes for a distance.
constexpr int kWhiteSheetUpTo = 3400;
constexpr int kFirstColumnUpTo = 5500;
constexpr int kSecondColumnUpTo = 10500;
constexpr int kLastDistance = 15000;
// Rows at these distances start the countdown when the position display is on; the second distance
// counts only for one named model.
constexpr int kCountdownDistance = 3400;
constexpr int kCountdownDistance38 = 5400;

// Pads on the left with zeros to three characters: "7" becomes "007", and "1234" is returned
// unchanged.
std::string padded(std::string text) {
    if (text.size() < 3) text.insert(0, 3 - text.size(), '0');
    return text;
}

// equivalent answers true only when both paths exist. Otherwise the weakly canonical forms are
// compared, and if either cannot be formed, the raw strings are compared.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    const auto ca = std::filesystem::weakly_canonical(a, ec);
    if (ec) return a == b;
    const auto cb = std::filesystem::weakly_canonical(b, ec);
    if (ec) return a == b;
    return ca == cb;
}
}  // namespace

// The return after the switch covers a value outside the enumerators.
const char* captionOf(PositionInterval interval) {
    switch (interval) {
        case PositionInterval::Sec5: return "5sec";
        case PositionInterval::Sec6: return "6sec";
        case PositionInterval::Sec7: return "7sec";
        case PositionInterval::Sec8: return "8sec";
        case PositionInterval::Sec9: return "9sec";
        case PositionInterval::Sec10: return "10sec";
        case PositionInterval::Sec15: return "15sec";
        case PositionInterval::Sec30: return "30sec";
    }
    return "5sec";
}

// Each period is one second shorter than its caption: "5sec" gives 4000 ms and "30sec" gives 29000
// ms.
int timerMsOf(PositionInterval interval) {
    switch (interval) {
        case PositionInterval::Sec5: return 4000;
        case PositionInterval::Sec6: return 5000;
        case PositionInterval::Sec7: return 6000;
        case PositionInterval::Sec8: return 7000;
        case PositionInterval::Sec9: return 8000;
        case PositionInterval::Sec10: return 9000;
        case PositionInterval::Sec15: return 14000;
        case PositionInterval::Sec30: return 29000;
    }
    return 4000;
}

const char* captionOf(ReflectorChoice choice) {
    switch (choice) {
        case ReflectorChoice::Org: return "ORG";
        case ReflectorChoice::BlackSheet: return "Black Sheet";
        case ReflectorChoice::WhiteSheet: return "White Sheet";
        case ReflectorChoice::WhiteReflector: return "White Reflector";
    }
    return "ORG";
}

const char* captionOf(ZAxis axis) {
    switch (axis) {
        case ZAxis::Low: return "Low";
        case ZAxis::Middle: return "Middle";
        case ZAxis::Top1: return "Top1";
    }
    return "Low";
}

const std::array<const char*, 6>& hoseiItemCaptions() {
    return kHoseiCaptions;
}

const std::array<const char*, 6>& seidoItemCaptions() {
    return kSeidoCaptions;
}

// Starts on the Hosei captions, with the interval timer set to the 5sec period of 4000 ms.
CorrectionWorkbench::CorrectionWorkbench(Pump& pump, Dialogs& dialogs, const Clock& clock,
                                         CorrectionWorkbenchHost& host)
    : m_pump(pump),
      m_dialogs(dialogs),
      m_clock(clock),
      m_host(host),
      m_captions(&kHoseiCaptions),
      m_timer(pump, timerMsOf(PositionInterval::Sec5)) {}

// Each state change ends by calling this so every listener can update. setStatus does not call it
// itself.
void CorrectionWorkbench::changed() {
    for (auto& l : m_listeners) l();
}

void CorrectionWorkbench::setStatus(std::string text, StatusColour colour) {
    m_statusText = std::move(text);
    m_statusColour = colour;
}

void CorrectionWorkbench::setHosei(bool checked) {
    m_host.setHoseiChecked(checked);
}

// m_count is the 1-based number of the sample being taken, so a fresh average starts at 1 with
// nothing summed.
void CorrectionWorkbench::restartAveraging() {
    m_sums.fill(0);
    m_count = 1;
    m_summed = 0;
}

// Half the model's step count, plus 43 for two named models. With 400 steps this gives 200, or 243
// for those models.
int CorrectionWorkbench::defaultStep() const {
    const SensorModel model = m_host.sensorModel();
    return model.stepCount / 2 + (model.name == "LDM" || model.name == "KVR-17HC-D" ? 43 : 0);
}

// A refusal carries the padded default step and makes the caller show an error. "7" passes as
// "007". "0042" is in range but longer than three characters, so it quietly becomes the default
// step.
CorrectionWorkbench::StepCheck CorrectionWorkbench::checkStep(std::string_view text, int stepCount,
                                                              int defaultStep) {
    const StepCheck refused{padded(std::to_string(defaultStep)), true};
    // An empty field is as invalid as a letter: there is no step in it.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return refused;
    // Leading zeros are dropped before the digits are counted; for "000" nothing is left and the
    // value is 0.
    const std::string_view digits = text.substr(std::min(text.find_first_not_of('0'), text.size()));
    // More than nine digits is refused before stol runs, so the conversion fits even a 32-bit
    // long.
    if (digits.size() > 9) return refused;
    const long value = digits.empty() ? 0 : std::stol(std::string(digits));
    if (value > stepCount) return refused;
    if (text.size() > 3) return StepCheck{padded(std::to_string(defaultStep)), false};
    return StepCheck{padded(std::string(text)), false};
}

// ---- handlers ---------------------------------------------------------------------------------------------

void CorrectionWorkbench::FormCreate() {
    // Writes the table headings, chooses the Hosei captions and puts the model's front step into
    // the step field.
    m_table.writeHeadings();
    m_captions = &kHoseiCaptions;
    m_stepText = std::to_string(m_host.sensorModel().frontStep);
    changed();
}

void CorrectionWorkbench::FormShow() {
    // Each showing puts the front step back into the field and validates it, which also sets
    // Hosei.
    LabeledEdit2Change(std::to_string(m_host.sensorModel().frontStep));
    LabeledEdit2Exit();
}

void CorrectionWorkbench::FormClose() {
    // During shutdown nothing is touched. Otherwise the abort request is raised for a running
    // upload, Hosei and the toggle are cleared, and the averaging restarts.
    if (m_pump.shuttingDown()) return;
    m_abortRequested = true;
    setHosei(false);
    setToggle(false);
    restartAveraging();
    changed();
}

void CorrectionWorkbench::LabeledEdit2Change(std::string_view text) {
    // Any edit clears Hosei until the field is left and checked.
    m_stepText = std::string(text);
    setHosei(false);
    changed();
}

void CorrectionWorkbench::LabeledEdit2Exit() {
    // Refused text gets an error message. Changed text is written back through LabeledEdit2Change,
    // which clears Hosei, so setHosei(true) has to come after that call.
    const StepCheck check = checkStep(m_stepText, m_host.sensorModel().stepCount, defaultStep());
    if (check.refused) m_dialogs.message(kInvalidStepText, kInvalidStepCaption, Buttons::Ok, Icon::Error);
    if (check.text != m_stepText) LabeledEdit2Change(check.text);
    setHosei(true);
    changed();
}

void CorrectionWorkbench::chooseItem(int item) {
    // Out-of-range and repeated items are ignored, so choosing the current item does not repeat
    // its side effects.
    if (item < 1 || item > kItems || m_item == item) return;
    m_item = item;
    itemClicked(item);
    changed();
}

void CorrectionWorkbench::itemClicked(int item) {
    // Moves the capture to the item's block. Every item except 1 captures both waves, items 2 and
    // 3 light Origin, and items 1 to 4 set the reflector indicators for any data type except
    // Hosei.
    m_block = CorrectionTable::blockColumn(item);
    if (item != 1) chooseWave(CaptureWave::Both);
    if (item == 2 || item == 3) m_indicators.origin = true;
    if (item <= 4 && m_dataType != CorrectionDataType::Hosei) seidoIndicators(item);
}

// Item 1 sets all three columns to White Sheet, item 2 sets only the first to Black Sheet, and
// item 3 sets all to White Reflector; item 4 changes nothing.
void CorrectionWorkbench::seidoIndicators(int item) {
    auto& r = m_indicators.reflector;
    if (item == 1) r.fill(ReflectorChoice::WhiteSheet);
    if (item == 2) r[0] = ReflectorChoice::BlackSheet;
    if (item == 3) r.fill(ReflectorChoice::WhiteReflector);
}

void CorrectionWorkbench::chooseRow(int row) {
    // Ignores rows outside 1..kRows and the current row, so the countdown and the placement run
    // only on a change.
    if (row < 1 || row > kRows || row == m_row) return;
    m_row = row;
    rowClicked();
    changed();
}

void CorrectionWorkbench::rowClicked() {
    // Example for Hosei at 8000 mm: reflector[1] gets White Reflector, then motor[1] is cleared
    // and reflector[0] goes back to ORG.
    const std::optional<int> d = CorrectionTable::distanceOfRow(m_row);
    m_positionText = d ? std::to_string(*d) : std::string();
    const bool countdownAt =
        d && (*d == kCountdownDistance || (*d == kCountdownDistance38 && m_host.sensorModel().name == "KVR-38PT"));
    // The countdown blocks here until it ends, before the timer is stopped and the new position is
    // shown.
    if (m_showPosition && countdownAt) countdown();
    stopTimer();
    m_indicators.currentPosition = d ? std::to_string(*d) + " mm" : std::string();
    m_distance = d;
    if (!d) return;  // the live row has no target to place
    auto& reflector = m_indicators.reflector;
    auto& motor = m_indicators.motor;
    if (m_dataType == CorrectionDataType::Hosei) {
        if (*d <= kWhiteSheetUpTo)
            reflector[0] = ReflectorChoice::WhiteSheet;
        else if (*d <= kFirstColumnUpTo)
            reflector[0] = ReflectorChoice::WhiteReflector;
        else if (*d <= kSecondColumnUpTo)
            reflector[1] = ReflectorChoice::WhiteReflector;
        else if (*d <= kLastDistance)
            reflector[2] = ReflectorChoice::WhiteReflector;
    }
    // The motor of the target's band is cleared, and the reflectors of the nearer columns go back
    // to ORG.
    if (*d < kFirstColumnUpTo) {
        motor[0] = false;
    } else if (*d > kFirstColumnUpTo && *d <= kSecondColumnUpTo) {
        motor[1] = false;
        reflector[0] = ReflectorChoice::Org;
    } else if (*d > kSecondColumnUpTo && *d < kLastDistance) {
        motor[2] = false;
        reflector[0] = ReflectorChoice::Org;
        reflector[1] = ReflectorChoice::Org;
    }
}

void CorrectionWorkbench::countdown() {
    // A row chosen during a countdown (by the operator, as the window stays live) keeps the one running.
    if (m_countingDown) return;
    m_countingDown = true;
    // Counts from kCountdownFrom down to 0, one step per kCountdownStepMs, and stops early when
    // the pump shuts down.
    for (int n = kCountdownFrom; n >= 0 && !m_pump.shuttingDown(); --n) {
        m_waitText = "WAIT::" + std::to_string(n);
        changed();
        const std::int64_t end = m_pump.nowMs() + kCountdownStepMs;
        // Waits in turns of at most kCountdownTurnMs and processes events between them so the
        // window stays live.
        while (!m_pump.shuttingDown()) {
            const std::int64_t left = end - m_pump.nowMs();
            if (left <= 0) break;
            m_pump.processEvents();
            m_pump.sleepMs(static_cast<int>(std::min<std::int64_t>(left, kCountdownTurnMs)));
        }
    }
    m_waitText.clear();
    m_countingDown = false;
    changed();
}

void CorrectionWorkbench::chooseDataType(CorrectionDataType type) {
    // None and the current type are ignored.
    if (type == m_dataType || type == CorrectionDataType::None) return;
    m_dataType = type;
    dataTypeClicked();
    changed();
}

void CorrectionWorkbench::dataTypeClicked() {
    // Sets the Z-axis indicator, the captions and the status text and colour. IoSync and RS232
    // keep whichever captions they had.
    switch (m_dataType) {
        case CorrectionDataType::Hosei:
            m_indicators.zAxis = ZAxis::Low;
            m_captions = &kHoseiCaptions;
            setStatus("HOSEI DATA", StatusColour::Lime);
            break;
        case CorrectionDataType::Seido:
            m_indicators.zAxis = ZAxis::Low;
            m_captions = &kSeidoCaptions;
            setStatus("SEIDO DATA", StatusColour::Aqua);
            chooseWave(CaptureWave::Both);
            break;
        case CorrectionDataType::IoSync:
        case CorrectionDataType::Rs232:
            m_indicators.zAxis = ZAxis::Middle;
            setStatus("RS232-SYNC/IO CHECK", StatusColour::Yellow);
            break;
        case CorrectionDataType::None: break;
    }
}

void CorrectionWorkbench::chooseWave(CaptureWave wave) {
    if (wave == m_wave) return;
    m_wave = wave;
    changed();
}

// Switching on fills in what a run needs: row 1 if the row is kRows, Hosei if there is no data
// type, and item 1 if there is no item.
void CorrectionWorkbench::CheckBox1Click(bool checked) {
    m_autoCapture = checked;
    if (checked) {
        if (m_row == kRows) chooseRow(1);
        if (m_dataType == CorrectionDataType::None) chooseDataType(CorrectionDataType::Hosei);
        if (!m_item) chooseItem(1);
    }
    changed();
}

// Returns every indicator to origin: Origin lit, all motors on, Z axis Low and all reflectors ORG.
void CorrectionWorkbench::Button5Click() {
    m_indicators.origin = true;
    m_indicators.motor.fill(true);
    m_indicators.zAxis = ZAxis::Low;
    m_indicators.reflector.fill(ReflectorChoice::Org);
    changed();
}

void CorrectionWorkbench::Button6Click() {
    Button5Click();
}

void CorrectionWorkbench::CheckBox6Click(bool checked) {
    m_toggle = checked;
    setHosei(checked);
    m_host.bringToFront(checked);
    changed();
}

// Acts only on a change, so repeated calls do not bring the window forward again.
void CorrectionWorkbench::setToggle(bool checked) {
    if (checked != m_toggle) CheckBox6Click(checked);
}

void CorrectionWorkbench::hoseiItemClicked(bool checked) {
    setToggle(checked);
}

void CorrectionWorkbench::StringGrid1Click() {
    setHosei(true);
    setToggle(true);
}

// Moves to row kRows, forgets the item, stops auto capture and clears the table values.
void CorrectionWorkbench::ClearReset1Click() {
    chooseRow(kRows);
    m_item.reset();
    if (m_autoCapture) CheckBox1Click(false);
    m_table.clearValues();
    changed();
}

bool CorrectionWorkbench::recordChecked() const {
    return m_record && m_record->state().record1Checked;
}

// The record window is armed before record1Checked flips; without a record, nothing happens.
void CorrectionWorkbench::Record1Click() {
    if (!m_record) return;
    m_host.armRecordWindow();
    m_record->state().record1Checked = !m_record->state().record1Checked;
    changed();
}

void CorrectionWorkbench::Show1Click(bool checked) {
    m_showPosition = checked;
    changed();
}

void CorrectionWorkbench::chooseInterval(PositionInterval interval) {
    m_interval = interval;
    changed();
}

void CorrectionWorkbench::chooseOriginData(bool origin) {
    m_originData = origin;
    changed();
}

void CorrectionWorkbench::setSensorNumber(std::string letter, std::string lot, std::string serial) {
    m_sensorLetter = std::move(letter);
    m_sensorLot = std::move(lot);
    m_sensorSerial = std::move(serial);
    changed();
}

// ---- exports ------------------------------------------------------------------------------------------------

std::optional<std::pair<std::string, ExistingFile>> CorrectionWorkbench::askTarget(const std::string* templatePath) {
    // Returns the chosen path with ExistingFile::Refuse when nothing is there, or
    // ExistingFile::Replace once the operator agrees to overwrite. Returns nothing when the
    // operator cancels or the target is refused.
    const std::optional<std::string> path =
        m_dialogs.saveFile(FileDialogSpec{"Save As", kWorkbookFilter, kWorkbookExtension, {}, {}});
    if (!path || path->empty()) return std::nullopt;
    // Refused before the question about replacing it: the template is never the one replaced.
    if (templatePath && sameFile(*templatePath, *path)) {
        m_dialogs.message(kTemplateTargetText, "ERROR", Buttons::Ok, Icon::Error);
        return std::nullopt;
    }
    std::error_code ec;
    // symlink_status makes a link count as existing even when the file it points to is gone.
    if (!std::filesystem::exists(std::filesystem::symlink_status(*path, ec))) return {{*path, ExistingFile::Refuse}};
    if (m_dialogs.message(kOverwriteText, kOverwriteCaption, Buttons::YesNo, Icon::Warning) != Answer::Yes)
        return std::nullopt;
    return {{*path, ExistingFile::Replace}};
}

// Asks for the template, then the target, then builds the text; the text goes to the clipboard
// before pasteIntoWorkbook writes the workbook.
bool CorrectionWorkbench::Button1Click(Spreadsheet& sheet) {
    const std::optional<std::string> templatePath =
        m_dialogs.openFile(FileDialogSpec{"Open", kWorkbookFilter, kWorkbookExtension, m_templatesDir, {}});
    if (!templatePath || templatePath->empty()) return false;
    const auto target = askTarget(&*templatePath);
    if (!target) return false;
    const std::string text = m_table.createText(m_clock.shortDate(), sensorNumber());
    m_host.putOnClipboard(text);
    return pasteIntoWorkbook(sheet, m_dialogs, text, *templatePath, target->first, target->second, &m_pump);
}

// Works like Button1Click without a template: the table's save text is pasted with no template
// path.
bool CorrectionWorkbench::Saveas1Click(Spreadsheet& sheet) {
    const auto target = askTarget();
    if (!target) return false;
    const std::string text = m_table.saveText();
    m_host.putOnClipboard(text);
    return pasteIntoWorkbook(sheet, m_dialogs, text, std::nullopt, target->first, target->second, &m_pump);
}

// ---- the dispatcher's side --------------------------------------------------------------------------------

const std::string& CorrectionWorkbench::intervalCaption() const {
    // Indexed by m_interval's underlying value, so this list must stay in the enumerators' order.
    static const std::array<std::string, 8> kCaptions = {"5sec", "6sec", "7sec", "8sec",
                                                         "9sec", "10sec", "15sec", "30sec"};
    return kCaptions[static_cast<std::size_t>(m_interval)];
}

void CorrectionWorkbench::setRepeatTimer(int intervalMs, bool enabled) {
    // Setting a timer's interval to the one it has, or enabling a running one, leaves its period alone;
    // the dispatcher does both before every reply.
    if (m_timer.intervalMs() != intervalMs) m_timer.setIntervalMs(intervalMs);
    const bool was = m_timer.enabled();
    m_timer.setEnabled(enabled);
    if (was != enabled) changed();
}

// Fires Timer1Timer once each time the timer reports that its period has run out.
void CorrectionWorkbench::tick() {
    if (m_timer.fire()) Timer1Timer();
}

// Marks the interval as elapsed for the sequencer and stops the timer, so each period counts only
// once.
void CorrectionWorkbench::Timer1Timer() {
    m_intervalElapsed = true;
    m_timer.setEnabled(false);
    changed();
}

void CorrectionWorkbench::stopTimer() {
    m_timer.setEnabled(false);
}

void CorrectionWorkbench::decode(std::string_view text) {
    // The countdown tells the operator to move the target: what arrives meanwhile is no sample of a row.
    if (m_countingDown) return;
    // Replies that do not parse are counted in m_ignored and change nothing else.
    const std::optional<CaptureValues> parsed = parseCaptureReply(text);
    if (!parsed) {
        ++m_ignored;
        return;
    }
    const CaptureValues& v = *parsed;
    // Every parsed sample is shown in the live row and recorded before it is judged.
    for (int f = 0; f < kCorrectionFields; ++f)
        m_table.setCell(m_block + f, CorrectionTable::kLiveRow, std::to_string(v[static_cast<std::size_t>(f)]));
    if (m_record) m_record->recordHook(std::span<const std::int32_t>(v.data(), v.size()), {});

    auto& sums = m_sums;
    // A sample beyond either distance limit is rejected outright: it is counted as rejected, shown
    // red, and neither summed nor counted toward the average.
    if (v[1] > kMaxDist0 || v[2] > kMaxDist1) {
        setStatus(m_statusText, StatusColour::Red);
        ++m_rejected;
        changed();
        return;
    }
    // In Seido, a Final value outside its range is not summed. For item 1 the sample is dropped;
    // for other items m_count is forced to a full count, so what was summed is averaged now.
    const bool seidoOut = isSeido() && (v[0] < kSeidoMinFinal || v[0] > kSeidoMaxFinal);
    if (seidoOut) {
        setStatus(m_statusText, StatusColour::Red);
        ++m_rejected;
        if (m_item == 1) {
            changed();
            return;
        }
        // The target is out of reach: average what was summed so far.
        m_count = kSamplesPerAverage;
    } else {
        for (std::size_t f = 0; f < v.size(); ++f) sums[f] += v[f];
        ++m_summed;
        setStatus(m_statusText, StatusColour::Lime);
    }
    // In Seido, a Final value below the minimum stops here, except for item 2, which forces the
    // average. Otherwise the status colour is reset to the data type's colour.
    if (isSeido() && v[0] < kSeidoMinFinal) {
        setStatus(m_statusText, StatusColour::Red);
        if (m_item != 2) {
            changed();
            return;
        }
        m_count = kSamplesPerAverage;
    } else {
        setStatus(m_statusText, isIoSync() ? StatusColour::Yellow
                                : isSeido() ? StatusColour::Aqua
                                            : StatusColour::Lime);
    }
    // With N = kSamplesPerAverage, the Nth sample finds m_count == N: the average is written, the
    // sequencer runs and the counters restart. The increment below then makes the next sample
    // number 1.
    if (m_count == kSamplesPerAverage) {
        writeAverage();
        changed();
        runSequencer();
        m_count = 0;
        sums.fill(0);
        m_summed = 0;
    } else if (m_count > kSamplesPerAverage) {
        sums.fill(0);
        m_summed = 0;
        m_count = 0;
    }
    ++m_count;
    changed();
}

// Writes the average into the current row of the current block. F0 writes only its seven offsets,
// F1 its nine, and Both every field.
void CorrectionWorkbench::writeAverage() {
    const auto& sums = m_sums;
    std::array<std::int32_t, kCorrectionFields> avg{};
    // A forced average divides what was summed, not a full count; with nothing summed it is zero.
    if (m_summed > 0)
        for (std::size_t f = 0; f < avg.size(); ++f) avg[f] = sums[f] / m_summed;
    auto put = [&](int f) {
        m_table.setCell(m_block + f, m_row, std::to_string(avg[static_cast<std::size_t>(f)]));
    };
    if (m_wave == CaptureWave::F0)
        for (int f : kF0Columns) put(f);
    else if (m_wave == CaptureWave::F1)
        for (int f : kF1Columns) put(f);
    else
        for (int f = 0; f < kCorrectionFields; ++f) put(f);
    // Kept for the sequencer's level and AGC checks.
    m_lastAverage = avg;
    ++m_averages;
}

void CorrectionWorkbench::nextRow() {
    if (m_row < kRows) chooseRow(m_row + 1);
}

// Runs only with auto capture. It decides from the last average whether to stay, switch wave,
// advance a row or move on to the next item.
void CorrectionWorkbench::runSequencer() {
    if (!m_autoCapture) return;
    const auto& a = m_lastAverage;
    if (m_dataType == CorrectionDataType::Hosei) {
        if (m_item == 1) {
            // A level out of range: the operator changes the ND filter and the row is taken again.
            const std::int32_t level = m_wave == CaptureWave::F0   ? a[kLvl0]
                                       : m_wave == CaptureWave::F1 ? a[kLvl1]
                                                                   : kLevelLow;
            if (level < kLevelLow || level > kLevelHigh) return;
        } else if (m_item == 2) {
            chooseWave(CaptureWave::Both);
            const std::int32_t agc = a[kAgc0];
            // Example with a previous AGC of 100: 120 is taken, while 110 and 140 keep the row for
            // another try.
            if (agc < m_previousAgc + kAgcLowStep) return;
            if (m_previousAgc != kAgcNoUpperLimit && agc > m_previousAgc + kAgcHighStep) return;
            m_previousAgc = agc;
        } else if (m_item == 3) {
            chooseWave(CaptureWave::Both);
            m_indicators.origin = true;
        }
        // F0 waits for the interval, then switches to F1 on the same row. F1 advances at once and
        // goes back to F0. Both waits for the interval and then advances.
        switch (m_wave) {
            case CaptureWave::F0:
                if (!m_intervalElapsed) return;
                chooseWave(CaptureWave::F1);
                m_intervalElapsed = false;
                stopTimer();
                return;
            case CaptureWave::F1:
                // At the last row, item 1 moves on to item 2 from row 1, item 2 moves on to item 3
                // from row 1 with both waves, and other items start again at row 1.
                if (isLastRow()) {
                    if (m_item == 1) {
                        chooseItem(2);
                    } else if (m_item == 2) {
                        chooseItem(3);
                        chooseRow(1);
                        chooseWave(CaptureWave::Both);
                        return;
                    }
                    chooseRow(1);
                } else {
                    nextRow();
                }
                chooseWave(CaptureWave::F0);
                return;
            case CaptureWave::Both:
                if (!m_intervalElapsed) return;
                m_intervalElapsed = false;
                stopTimer();
                if (isLastRow()) {
                    if (m_item == 1) {
                        chooseItem(2);
                    } else if (m_item == 2) {
                        chooseItem(3);
                        chooseRow(1);
                        chooseWave(CaptureWave::Both);
                        return;
                    }
                    chooseRow(1);
                } else {
                    nextRow();
                }
                return;
        }
        return;
    }
    // Seido waits for the interval on each row. At the last row, item 1 moves on to item 2 from
    // row 1, item 2 stays where it is, and other items start again at row 1.
    if (isSeido()) {
        if (!m_intervalElapsed) return;
        m_intervalElapsed = false;
        stopTimer();
        if (isLastRow()) {
            if (m_item == 1) {
                chooseItem(2);
                chooseRow(1);
            } else if (m_item != 2) {
                chooseRow(1);
            }
        } else {
            nextRow();
        }
    }
}

}  // namespace avz
