// The spreadsheet the maintenance tools hand tables to and read computed tables from, and the one way they
// run it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace avz {

class Dialogs;
class Pump;

// The outcome of one spreadsheet operation: ok, or failed with an English reason.
class SheetStatus {
public:
    static SheetStatus success() { return SheetStatus(); }
    static SheetStatus failure(std::string reason) {
        SheetStatus s;
        s.m_ok = false;
        s.m_reason = reason.empty() ? std::string("The spreadsheet operation failed") : std::move(reason);
        return s;
    }
    bool ok() const { return m_ok; }
    explicit operator bool() const { return m_ok; }
    const std::string& reason() const { return m_reason; }

private:
    bool m_ok = true;
    std::string m_reason;
};

// A cell read as a signed integer, or the reason it cannot be.
struct SheetCell {
    SheetStatus status;
    std::int32_t value = 0;
    explicit operator bool() const { return status.ok(); }
};

// What saveAs does with a file that already has the name: only a save dialog that asked may replace it.
enum class ExistingFile { Refuse, Replace };

// One call per operation the tools need, in the order they use them: create, setVisible(false), addWorkbook
// or openWorkbook, paste, cell, saveAs, quit. Rows and columns count from 1.
class Spreadsheet {
public:
    virtual ~Spreadsheet() = default;

    // A running spreadsheet with no workbook.
    virtual SheetStatus create() = 0;
    virtual SheetStatus setVisible(bool visible) = 0;
    // A new, empty workbook with one sheet; its current cell is A1.
    virtual SheetStatus addWorkbook() = 0;
    // The workbook at path with its active sheet; the current cell is the one the sheet was saved with.
    virtual SheetStatus openWorkbook(const std::string& path) = 0;
    // The TAB/LF table placed from the current cell of the active sheet. (Windows also put it on the
    // clipboard.)
    virtual SheetStatus paste(const std::string& text) = 0;
    // The cell's value as an integer; a formula's computed value. Never a made-up 0.
    virtual SheetCell cell(int row, int column) = 0;
    virtual SheetStatus saveAs(const std::string& path, ExistingFile existing = ExistingFile::Refuse) = 0;
    // Ends the spreadsheet: the workbook and every temporary file go. Safe to call at any time, twice too.
    virtual void quit() = 0;
};

// The error dialog of a failed sequence: this text, "\n\n" and the reason; caption "Error", error icon, OK.
inline constexpr const char* kSpreadsheetErrorText =
    "表計算ソフトの自動操作で例外が発生しました。表計算ソフトがないか、種類が異なります。";
inline constexpr const char* kSpreadsheetErrorCaption = "Error";

// Runs a caller's sequence of operations: steps returns the first failure, or success. A failure shows the
// error dialog (not while the program is closing); quit() is called in any case. True when all succeeded.
bool runSpreadsheet(Spreadsheet& sheet, Dialogs& dialogs,
                    const std::function<SheetStatus(Spreadsheet&)>& steps, const Pump* pump = nullptr);

// The export every tool makes: create, invisible, Add (or Open templatePath), Paste text, SaveAs target,
// Quit, with the error dialog on failure. existing says whether the save dialog asked about an existing
// target.
bool pasteIntoWorkbook(Spreadsheet& sheet, Dialogs& dialogs, const std::string& text,
                       const std::optional<std::string>& templatePath, const std::string& target,
                       ExistingFile existing, const Pump* pump = nullptr);

}  // namespace avz
