// The angle-correction export: the sensor's two series of angle records read into the record table, and the
// table pasted into the angle template and saved as a workbook the user names.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/dialogs.h"
#include "core/port.h"
#include "core/pump.h"
#include "core/spreadsheet.h"
#include "core/text_grid.h"
#include "link/reader_gate.h"

namespace avz {

// The two "LDM Angle-Hosei " actions; they differ only in the record length.
enum class AngleAction { Ldm38PT, Ldm17HC };

// A record's data characters (without the 4 leading characters) and the words they carry.
struct AngleRecordSpec {
    int chars = 0;
    int words = 0;
};
AngleRecordSpec angleRecordSpec(AngleAction action);  // 2310 / 770 and 2181 / 727

inline constexpr int kAngleLeadChars = 4;  // echo and status before the words; not examined
inline constexpr int kAngleRecordsPerSeries = 100;
inline constexpr int kAngleFirstSeriesRow = 1;  // record r of the first series: column r from this row
inline constexpr int kAngleSecondSeriesRow = 781;
inline constexpr int kAngleTableRows = 1600;        // rows 0-1599 are pasted
inline constexpr int kAngleTableColumns = 101;      // columns 0-100 are pasted
inline constexpr int kAngleRecordTimeoutMs = 3000;  // Timer7
inline constexpr int kAngleProgressReadMax = 200;
inline constexpr int kAngleProgressPasteMax = 1600;

inline constexpr const char* kAngleEnterCommand = "$A1\n";
inline constexpr const char* kAngleFirstCommand = "$A2\n";
inline constexpr const char* kAngleSecondCommand = "$A3\n";
inline constexpr const char* kAngleLeaveCommand = "$A0\n";

inline constexpr const char* kAngleTimeoutText = "TIMEOUT ERROR";
inline constexpr const char* kAngleTimeoutCaption = "FRAM READ";
inline constexpr const char* kAngleNotConnectedText = "SENSOR IS NOT CONNECTED";
inline constexpr const char* kAngleNotConnectedCaption = "CONNECTION ERROR";
inline constexpr const char* kAngleOverwriteText = "File Name Already Exist \n\n Overwrite the current file?";
inline constexpr const char* kAngleOverwriteCaption = "FILE SAVE";
inline constexpr const char* kAngleTemplateTargetText =
    "The template cannot be saved over itself.\n\nChoose another file.";
inline constexpr const char* kAngleWorkbookFilter = "Excel File(*.xlsx)|*.xlsx";

// One word: (c1 - 0x30) * 4096 + (c2 - 0x30) * 64 + (c3 - 0x30), less 0x10000 above 0x7FFF ("?oo" is -1).
std::int32_t angleWord(char c1, char c2, char c3);

enum class AngleRecordError { None, WrongLength, BadCharacter };
struct AngleRecord {
    AngleRecordError error = AngleRecordError::None;
    std::vector<std::int32_t> words;  // spec.words of them when error is None, else none
};
// A joined reply as a record: used only when it is exactly spec.chars + 4 long and every word's characters
// carry 16 bits ("0" .. "?" first, then "0" .. "o"); anything else gives no words.
AngleRecord decodeAngleRecord(std::string_view reply, const AngleRecordSpec& spec);

// What the spreadsheet is handed: three LF, then rows 0-1599 of columns 0-100, each cell followed by TAB and
// each row by LF.
std::string anglePasteText(const TextGrid& table);

// The name the workbook is saved under: a chosen name without an extension gets ".xlsx".
std::string angleWorkbookName(const std::string& chosen);

// What a record ended as.
enum class AngleRecordState { NotAsked, Read, Late, WrongLength, BadCharacter };

struct AngleRecordOutcome {
    AngleRecordState state = AngleRecordState::NotAsked;
    std::size_t length = 0;  // the reply's length when one came
};

enum class AngleExportEnd {
    Busy,          // another exchange holds the port: nothing done
    NotConnected,  // "SENSOR IS NOT CONNECTED": nothing sent
    Closing,       // the program began closing: ended where it was, quietly
    NotSaved,      // the records were read; the save dialog or the overwrite question was declined
    SaveFailed,    // the spreadsheet failed (its error dialog was shown) or the target was refused
    Saved,
};

struct AngleExportResult {
    AngleExportEnd end = AngleExportEnd::Busy;
    std::array<AngleRecordOutcome, kAngleRecordsPerSeries> first{};
    std::array<AngleRecordOutcome, kAngleRecordsPerSeries> second{};
    std::string workbook;  // the file saved, when Saved

    int read(const std::array<AngleRecordOutcome, kAngleRecordsPerSeries>& series) const;
    int firstRead() const { return read(first); }
    int secondRead() const { return read(second); }
};

// What the export needs of the main window.
class AngleExportHost {
public:
    virtual ~AngleExportHost() = default;
    // False while the port menu's "Disconnect" carries the check mark.
    virtual bool connected() const = 0;
    virtual void setProgressMax(int max) = 0;
    virtual void setProgress(int position) = 0;
    // The data record window shown, its table grown to at least rows rows: the table the records go into.
    virtual TextGrid& showRecordTable(int rows) = 0;
    // The record window repaints the table.
    virtual void refreshRecordTable() = 0;
    virtual void putOnClipboard(const std::string& text) = 0;
    // The angle template, or the reason there is none.
    virtual std::optional<std::string> angleTemplate(std::string& whyNot) = 0;
    virtual std::unique_ptr<Spreadsheet> newSpreadsheet() = 0;
};

// The exchange's view of the program: the port, the clock it waits on, the dialogs, the reader it pauses, the
// lock that keeps a second exchange off the port, and the one-shot time-out of each record (Timer7).
struct AngleExportContext {
    Port& port;
    Pump& pump;
    Dialogs& dialogs;
    ReaderGate& reader;
    ExchangeLock& lock;
    AngleExportHost& host;
    Deadline* timer7 = nullptr;  // none: a deadline of the export's own
};

// LDM38PT1Click / LDM17HC1Click with a record length of spec.
AngleExportResult exportAngles(AngleExportContext& ctx, const AngleRecordSpec& spec);
inline AngleExportResult exportAngles(AngleExportContext& ctx, AngleAction action) {
    return exportAngles(ctx, angleRecordSpec(action));
}

}  // namespace avz
