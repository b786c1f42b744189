// The correction data record window's rules: timers, headings, the start/stop toggle, the record hook and
// "Save as..".
#include "tools/correction_record.h"

#include "tools/new_file.h"

namespace avz {

namespace {
// Maps a menu item to the sample period in milliseconds. Real Time gives kRealTimeIntervalMs
// (100), which the progress and row bookkeeping use; chooseInterval runs the timer itself at
// kRealTimeTimerMs (10). The 1000 after the switch is reached only for a value outside the five
// items.
int intervalMsOf(SampleInterval item) {
    switch (item) {
        case SampleInterval::RealTime:
            return CorrectionRecord::kRealTimeIntervalMs;
        case SampleInterval::Sec1:
            return 1000;
        case SampleInterval::Sec5:
            return 5000;
        case SampleInterval::Sec10:
            return 10000;
        case SampleInterval::Sec60:
            return 60000;
    }
    return 1000;
}

// Minutes become milliseconds, e.g. Min30 gives 30 × 60000 = 1800000. The same value is the
// fallback for a value outside the five items.
int totalMsOf(TotalTime item) {
    switch (item) {
        case TotalTime::Min10:
            return 600000;
        case TotalTime::Min30:
            return 1800000;
        case TotalTime::Min60:
            return 3600000;
        case TotalTime::Min120:
            return 7200000;
        case TotalTime::Min180:
            return 10800000;
    }
    return 1800000;
}
}  // namespace

// Returns string literals, so the pointers stay valid for the whole program. An unknown value
// gives an empty caption.
const char* captionOf(SampleInterval item) {
    switch (item) {
        case SampleInterval::RealTime:
            return "Real Time";
        case SampleInterval::Sec1:
            return "1 sec";
        case SampleInterval::Sec5:
            return "5 sec";
        case SampleInterval::Sec10:
            return "10 sec";
        case SampleInterval::Sec60:
            return "60 sec";
    }
    return "";
}

const char* captionOf(TotalTime item) {
    switch (item) {
        case TotalTime::Min10:
            return "10min";
        case TotalTime::Min30:
            return "30min";
        case TotalTime::Min60:
            return "60min";
        case TotalTime::Min120:
            return "120min";
        case TotalTime::Min180:
            return "180min";
    }
    return "";
}

// The starting periods of 1000 and 1800000 ms match the Sec1 and Min30 defaults of the menu items
// and of the state's intervalMs and totalMs.
CorrectionRecord::CorrectionRecord(const Pump& pump, Dialogs& dialogs, const Clock& clock)
    : m_pump(pump), m_dialogs(dialogs), m_clock(clock), m_timer1(pump, 1000), m_timer2(pump, 1800000) {}

// Built once on the first call. The returned reference lives for the rest of the program.
// writeHeadings puts these 16 headings in columns 1 to 16.
const std::vector<std::string>& CorrectionRecord::shortHeadings() {
    static const std::vector<std::string> kHeadings{
        "Final",    "Dist0",    "Dist1",   "Lvl0",    "Lvl1",    "Agc0",    "Agc1",   "Apd",
        "OR_Dist0", "OR_Dist1", "OR_Lvl0", "OR_Lvl1", "OR_Agc0", "OR_Agc1", "OR_Apd", "Time"};
    return kHeadings;
}

// The 24 headings fill columns 1 to 24, leaving column 0 for the row number that recordHook
// writes; the grid's 25 columns hold exactly that.
const std::vector<std::string>& CorrectionRecord::longHeadings() {
    static const std::vector<std::string> kHeadings{
        "Final",    "Dist0",    "Dist1",   "Lvl0",    "Lvl1",    "Agc0",    "Agc1",   "Apd",
        "OR_Dist0", "OR_Dist1", "OR_Lvl0", "OR_Lvl1", "OR_Agc0", "OR_Agc1", "OR_Apd", "FMax",
        "BMax",     "PWM",      "DA",      "Temp",    "AD",      "Apd-mV",  "TempC",  "Time"};
    return kHeadings;
}

// Calls every listener in the order it was added. Each method that changes state, grid or progress
// ends here.
void CorrectionRecord::changed() {
    for (const auto& l : m_listeners) l();
}

// Writes row 0 from column 1 and touches only as many cells as there are headings. After the long
// headings, a switch to the short ones leaves columns 17 to 24 holding their old text.
void CorrectionRecord::writeHeadings(const std::vector<std::string>& headings) {
    int column = 1;
    for (const auto& h : headings) m_grid.setCell(column++, 0, h);
}

void CorrectionRecord::formCreate() {
    writeHeadings(shortHeadings());
    m_state.recordCounter = 1;
    changed();
}

void CorrectionRecord::formShow(bool hoseiChecked) {
    writeHeadings(hoseiChecked ? shortHeadings() : longHeadings());
    m_state.recordCounter = 1;
    // The progress maximum is totalMs / intervalMs, e.g. 1800000 / 1000 = 1800 samples. A zero
    // interval gives 0 instead of dividing.
    m_progressMax = m_state.intervalMs > 0 ? m_state.totalMs / m_state.intervalMs : 0;
    changed();
}

// The toggle's caption and glyph are left as they are. Only the timers, the "Record" switch and
// the counter change.
void CorrectionRecord::formClose() {
    m_timer1.setEnabled(false);
    m_timer2.setEnabled(false);
    m_state.record1Checked = false;
    m_state.recordCounter = 1;
    changed();
}

void CorrectionRecord::chooseInterval(SampleInterval item) {
    m_sampleItem = item;
    // Real Time samples on a 10 ms timer but counts 100 ms per row. For 30 minutes the maximum is
    // (1800000 / 1000) × 10 = 18000. The other items leave rowLimit and the progress maximum
    // untouched until formShow or recordHook recomputes them.
    if (item == SampleInterval::RealTime) {
        m_timer1.setIntervalMs(kRealTimeTimerMs);
        m_state.rowLimit = 10800;
        m_state.intervalMs = kRealTimeIntervalMs;
        m_progressMax = (m_state.totalMs / 1000) * 10;
    } else {
        m_state.intervalMs = intervalMsOf(item);
        m_timer1.setIntervalMs(m_state.intervalMs);
    }
    changed();
}

void CorrectionRecord::chooseTotal(TotalTime item) {
    m_totalItem = item;
    // The total timer's period is the whole recording time, so its first firing ends the recording
    // through Timer2Timer.
    m_state.totalMs = totalMsOf(item);
    m_timer2.setIntervalMs(m_state.totalMs);
    changed();
}

// Row 0 keeps the headings, while column 0's row numbers are cleared with the values. Only
// non-empty cells are written. The timers are not touched.
void CorrectionRecord::reset() {
    for (int r = 1; r < m_grid.rows(); ++r)
        for (int c = 0; c < m_grid.columns(); ++c)
            if (!m_grid.cell(c, r).empty()) m_grid.setCell(c, r, std::string());
    m_state.recordCounter = 1;
    changed();
}

void CorrectionRecord::toggle() {
    // The action is chosen by comparing the caption. The window starts with kStopCaption, so the
    // first toggle unchecks "Record" and shows the start caption with the red dot. The timers keep
    // running either way.
    if (m_toggleCaption == kStopCaption) {
        m_state.record1Checked = false;
        m_toggleCaption = kStartCaption;
        m_glyph = RecordGlyph::Image2;
    } else {
        m_state.record1Checked = true;
        m_toggleCaption = kStopCaption;
        m_glyph = RecordGlyph::Image1;
    }
    changed();
}

void CorrectionRecord::Timer1Timer() {
    // This only raises a request. The row is written when the next decoded reply reaches
    // recordHook.
    m_state.sampleRequested = true;
    changed();
}

void CorrectionRecord::Timer2Timer() {
    // The stop flag takes effect in the next recordHook, which returns the counter to 1 and
    // unchecks "Record". changed runs before the message, so the windows already show the ended
    // state while it is open.
    m_state.stopped = true;
    m_timer2.setEnabled(false);
    m_timer1.setEnabled(false);
    m_progressPosition = 0;
    changed();
    if (!m_pump.shuttingDown())
        m_dialogs.message(kCompleteText, kCompleteCaption, Buttons::Ok, Icon::Information);
}

void CorrectionRecord::tick() {
    // The total timer first: a sample due at the same moment belongs to a finished recording.
    if (m_timer2.fire()) Timer2Timer();
    if (m_timer1.fire()) Timer1Timer();
}

// The periods are fixed at 1000 and 1800000 ms whatever is checked under "Select Time". intervalMs
// and totalMs in the state keep the chosen values. Plain arm leaves record1Checked as it was.
void CorrectionRecord::arm() {
    m_state.recordCounter = 1;
    m_timer1.setIntervalMs(kArmSampleMs);
    m_timer2.setIntervalMs(kArmTotalMs);
    m_timer1.setEnabled(true);
    m_timer2.setEnabled(true);
    m_state.sampleRequested = false;
    m_state.stopped = false;
    changed();
}

void CorrectionRecord::armAndCheck() {
    arm();
    m_state.record1Checked = true;
    changed();
}

void CorrectionRecord::recordHook(std::span<const std::int32_t> values,
                                  std::span<const std::string> extraCells) {
    CorrectionRecordState& s = m_state;
    // The row written is recordCounter, which starts at 1 so that row 0's headings stay. With 15
    // values and no extra cells the time lands in column 16, under the short "Time" heading. With
    // 8 extra cells it lands in column 24, under the long one.
    if (s.record1Checked && s.sampleRequested && !s.stopped && s.recordCounter < s.rowLimit) {
        const int row = s.recordCounter;
        int column = 0;
        m_grid.setCell(column++, row, std::to_string(row));
        for (const std::int32_t v : values) m_grid.setCell(column++, row, std::to_string(v));
        for (const std::string& e : extraCells) m_grid.setCell(column++, row, e);
        m_grid.setCell(column, row, m_clock.longTime());
        // Whichever branch runs, the position is then set to the row just written, e.g. 5 after
        // row 5.
        const int max = s.intervalMs > 0 ? s.totalMs / s.intervalMs : 0;
        if (m_progressMax != max)
            m_progressMax = max;
        else
            ++m_progressPosition;
        m_progressPosition = s.recordCounter;
    }
    // The counter advances for each pending request while "Record" is checked, even when no row
    // was written. While "Record" is unchecked, the request stays pending.
    if (s.sampleRequested && s.record1Checked) {
        ++s.recordCounter;
        s.sampleRequested = false;
    }
    if (s.stopped) {
        s.recordCounter = 1;
        s.record1Checked = false;
    } else if (s.recordCounter > s.rowLimit) {
        s.recordCounter = 1;
        s.record1Checked = false;
    }
    changed();
}

int CorrectionRecord::lastSavedRow() const {
    // Returns the first row from 1 whose column 0 is empty, at most rows() - 1. Rows 1 to 3 filled
    // give 4; an empty grid gives 1.
    int i = 1;
    // The search ends at the grid's last row even when every row holds a sample.
    while (i < m_grid.rows() - 1 && !m_grid.cell(0, i).empty()) ++i;
    return i;
}

RecordSaveResult CorrectionRecord::writeTo(const std::string& path, std::string* why) const {
    // NewFile's Exists result leaves the existing file alone and reports it. Only Created goes on
    // to write.
    NewFile file;
    std::string reason;
    switch (file.create(path, &reason)) {
        case NewFile::Create::Created:
            break;
        case NewFile::Create::Exists:
            if (why) *why = reason;
            return RecordSaveResult::Exists;
        case NewFile::Create::Failed:
            if (why) *why = reason;
            return RecordSaveResult::CreateFailed;
    }
    const int last = lastSavedRow();
    std::string line;
    // Each line holds all 25 cells, each followed by a tab, then CRLF. The range includes the one
    // empty row after the samples.
    for (int r = 0; r <= last; ++r) {
        line.clear();
        for (int c = 0; c < kColumns; ++c) {
            line += m_grid.cell(c, r);
            line += '\t';
        }
        line += "\r\n";
        if (!file.write(line)) {
            // Half a record is worse than none: the partial file goes.
            file.discard();
            if (why) *why = "the write of row " + std::to_string(r) + " failed";
            return RecordSaveResult::WriteFailed;
        }
    }
    if (!file.close()) {
        file.discard();
        if (why) *why = "the file could not be closed";
        return RecordSaveResult::WriteFailed;
    }
    return RecordSaveResult::Saved;
}

RecordSaveResult CorrectionRecord::save() {
    FileDialogSpec spec;
    spec.defaultExt = "xls";
    spec.filter = ".xls|*.xls";
    // A cancelled dialog returns without a message. Only CreateFailed shows NewFile's reason, and
    // Saved shows nothing.
    const auto path = m_dialogs.saveFile(spec);
    if (!path) return RecordSaveResult::Cancelled;
    std::string why;
    const RecordSaveResult result = writeTo(*path, &why);
    switch (result) {
        case RecordSaveResult::Exists:
            m_dialogs.message(kExistsText, kPlainCaption, Buttons::Ok, Icon::None);
            break;
        case RecordSaveResult::CreateFailed:
            m_dialogs.message(std::string(kCreateFailedText) + "\n\n" + why, kPlainCaption, Buttons::Ok,
                              Icon::None);
            break;
        case RecordSaveResult::WriteFailed:
            m_dialogs.message(kWriteFailedText, kPlainCaption, Buttons::Ok, Icon::None);
            break;
        default:
            break;
    }
    return result;
}

}  // namespace avz
