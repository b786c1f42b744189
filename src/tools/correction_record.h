// CorrectionRecord: the rules of the correction data record window without widgets. It paces (a sampling and
// a total-time timer on the pump's clock), keeps the rows the decoders write through its record hook, and
// saves them as tab text.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/pump.h"
#include "core/text_grid.h"
#include "tools/pump_timer.h"

namespace avz {

// "Select Time" > "Time Interval" and "Total Time" items.
enum class SampleInterval { RealTime, Sec1, Sec5, Sec10, Sec60 };
enum class TotalTime { Min10, Min30, Min60, Min120, Min180 };

const char* captionOf(SampleInterval item);  // "Real Time", "1 sec", ...
const char* captionOf(TotalTime item);       // "10min", ...

// The two pictures the start/stop toggle switches between: Image1 (a stop square) and Image2 (a red dot).
enum class RecordGlyph { Image1, Image2 };

// The window's state that the decoders read and write. recordCounter is the program's one record counter;
// record1Checked is the correction workbench's "Record" item, the switch the decoders obey.
struct CorrectionRecordState {
    int rowLimit = 10800;
    int intervalMs = 1000;
    int totalMs = 1800000;
    bool sampleRequested = false;
    bool stopped = false;
    int recordCounter = 1;
    bool record1Checked = false;
};

enum class RecordSaveResult { Saved, Cancelled, Exists, CreateFailed, WriteFailed };

class CorrectionRecord {
public:
    static constexpr int kColumns = 25;
    static constexpr int kRows = 10801;
    static constexpr int kInitialProgressMax = 1800;
    static constexpr int kRealTimeTimerMs = 10;
    static constexpr int kRealTimeIntervalMs = 100;
    static constexpr int kArmSampleMs = 1000;
    static constexpr int kArmTotalMs = 1800000;
    static constexpr const char* kStopCaption = "Stop Data Record";
    static constexpr const char* kStartCaption = "Start Data Record";
    static constexpr const char* kCompleteText = "DATA RECORD COMPLETE";
    static constexpr const char* kCompleteCaption = "DATA";
    static constexpr const char* kExistsText = "File Name Already Exist \n\n Could not save Area file";
    static constexpr const char* kCreateFailedText = "Could not save Area file";
    static constexpr const char* kWriteFailedText = "Could not DATA INTO FILE";

    // The state of the window as it is created: the initial values and a progress maximum of 1800.
    CorrectionRecord(const Pump& pump, Dialogs& dialogs, const Clock& clock);

    CorrectionRecordState& state() { return m_state; }
    const CorrectionRecordState& state() const { return m_state; }
    const TextGrid& grid() const { return m_grid; }
    TextGrid& grid() { return m_grid; }
    int progressMax() const { return m_progressMax; }
    int progressPosition() const { return m_progressPosition; }
    const std::string& toggleCaption() const { return m_toggleCaption; }
    RecordGlyph glyph() const { return m_glyph; }
    SampleInterval sampleInterval() const { return m_sampleItem; }
    TotalTime totalTime() const { return m_totalItem; }
    const PumpTimer& timer1() const { return m_timer1; }  // sampling
    const PumpTimer& timer2() const { return m_timer2; }  // total time

    // Called after every change of state, grid or progress, so the windows that show it follow.
    void addListener(std::function<void()> listener) { m_listeners.push_back(std::move(listener)); }

    // FormCreate: the short headings; recordCounter 1.
    void formCreate();
    // FormShow: the short headings while the main "Hosei" item is checked, else the long ones; recordCounter
    // 1; progress maximum totalMs / intervalMs.
    void formShow(bool hoseiChecked);
    // FormClose: both timers off, "Record" unchecked, recordCounter 1.
    void formClose();
    // The "Select Time" items.
    void chooseInterval(SampleInterval item);
    void chooseTotal(TotalTime item);
    // Reset1Click: rows 1 to the last emptied in every column; recordCounter 1.
    void reset();
    // StopDataRecord1Click and SpeedButton1Click, decided by the caption of the "Data" menu's second item.
    void toggle();
    void Timer1Timer();
    void Timer2Timer();
    // Runs the timers whose period ended. The window's poll and the command line's wait loop call it.
    void tick();
    // The arming of the waveform window's "Record" and the workbench's "Record" item (after showing the
    // window): recordCounter 1, sampling 1000 ms and total 1800000 ms, both timers on, request and stop
    // cleared. The waveform window's arming then checks "Record" (armAndCheck).
    void arm();
    void armAndCheck();
    // SaveAs1Click: asks for the name and writes rows 0 to the first empty row as tab text.
    RecordSaveResult save();
    // Writes rows 0 .. the first row from 1 whose column 0 is empty (the grid's last row at most) to a new
    // file; nothing is shown. why says what failed.
    RecordSaveResult writeTo(const std::string& path, std::string* why = nullptr) const;
    // The rows a save writes: 0 .. lastSavedRow().
    int lastSavedRow() const;

    // The record hook of the decoders, after each decoded reply: while "Record" is checked, a sample is
    // requested, the recording is not stopped and recordCounter is below rowLimit, write recordCounter, the
    // values, the extra cells and the time of day into row recordCounter; then advance the counter, or return
    // it to 1 and uncheck "Record" when the recording is stopped or the counter passed rowLimit.
    void recordHook(std::span<const std::int32_t> values, std::span<const std::string> extraCells);

    static const std::vector<std::string>& shortHeadings();  // columns 1..16
    static const std::vector<std::string>& longHeadings();   // columns 1..24

private:
    void writeHeadings(const std::vector<std::string>& headings);
    void changed();

    const Pump& m_pump;
    Dialogs& m_dialogs;
    const Clock& m_clock;
    CorrectionRecordState m_state;
    TextGrid m_grid{kColumns, kRows};
    PumpTimer m_timer1;
    PumpTimer m_timer2;
    int m_progressMax = kInitialProgressMax;
    int m_progressPosition = 0;
    std::string m_toggleCaption = kStopCaption;
    RecordGlyph m_glyph = RecordGlyph::Image1;
    SampleInterval m_sampleItem = SampleInterval::Sec1;
    TotalTime m_totalItem = TotalTime::Min30;
    std::vector<std::function<void()>> m_listeners;
};

}  // namespace avz
