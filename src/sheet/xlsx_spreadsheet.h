// The spreadsheet of the maintenance tools: Office Open XML workbooks read and written by the program itself,
// with an installed engine (soffice or ssconvert) asked only to compute formulas.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_set>

#include "core/spreadsheet.h"
#include "sheet/sheet_engine.h"
#include "sheet/xlsx_workbook.h"

namespace avz {

class Pump;

struct XlsxOptions {
    // The engine setting, as AVZ_SPREADSHEET_ENGINE would give it; unset: the environment's.
    std::optional<std::string> engineSetting;
    int engineTimeoutMs = kEngineTimeoutMs;
    // Turned while the engine runs, so windows repaint; its closing stops the engine.
    Pump* pump = nullptr;
};

// The most a workbook file may have, and the most a paste or a .xls text may carry.
inline constexpr std::uint64_t kMaxWorkbookFileBytes = 256ull * 1024 * 1024;
inline constexpr std::uint64_t kMaxTableTextBytes = 64ull * 1024 * 1024;

class XlsxSpreadsheet : public Spreadsheet {
public:
    explicit XlsxSpreadsheet(XlsxOptions options = {});
    ~XlsxSpreadsheet() override;

    SheetStatus create() override;
    SheetStatus setVisible(bool visible) override;
    SheetStatus addWorkbook() override;
    // An .xlsx workbook, or a TAB text as the program saves under ".xls" (which opens as a new workbook
    // holding it).
    SheetStatus openWorkbook(const std::string& path) override;
    SheetStatus paste(const std::string& text) override;
    SheetCell cell(int row, int column) override;
    // ".xls" (any case): the TAB text; any other name: an .xlsx workbook.
    SheetStatus saveAs(const std::string& path, ExistingFile existing = ExistingFile::Refuse) override;
    void quit() override;

    // The same as openWorkbook of a file holding these bytes (name only names it in messages).
    SheetStatus openBytes(std::string bytes, const std::string& name);
    // The bytes saveAs would write under this name, without running the engine.
    SheetStatus render(const std::string& name, std::string& bytes);
    // What the active sheet holds at a cell (a formula's last computed value), and where a paste starts.
    SheetValue value(int row, int column) const;
    bool isFormula(int row, int column) const;
    CellRef currentCell() const;
    // The engine this spreadsheet uses (after create()).
    const SheetEngine& engine() const { return m_engine; }

private:
    enum class Kind { None, New, Opened };

    SheetStatus ready() const;
    SheetStatus workDir(std::string& dir);
    SheetStatus recalculate();
    SheetStatus renderXlsx(std::string& bytes);
    SheetStatus renderNew(std::string& bytes);
    SheetStatus renderText(std::string& bytes) const;
    SheetStatus computedWorkbook(std::string& bytes);
    void dropWorkbook();

    XlsxOptions m_options;
    SheetEngine m_engine;
    bool m_running = false;
    Kind m_kind = Kind::None;
    std::string m_name;  // of the open workbook, for messages
    std::unique_ptr<XlsxPackage> m_package;
    WorkbookLayout m_layout;
    SheetModel m_sheet;
    std::unordered_set<std::uint64_t> m_changed;  // cells pasted since the workbook was opened
    bool m_resultsCurrent = true;                 // stored formula results belong to the cells as they are
    std::string m_workDir;                        // private temporary folder, made when first needed
    unsigned m_serial = 0;
};

// Reads a whole regular file of at most limit bytes; a folder, pipe or device is refused rather than waited
// on.
SheetStatus readFile(const std::string& path, std::uint64_t limit, std::string& bytes);

// Writes bytes to path through a temporary file in the same folder and a rename, so a failure leaves no
// partial file and, with Refuse, an existing file is never replaced (not even one made meanwhile).
SheetStatus writeFileAtomically(const std::string& path, const std::string& bytes, ExistingFile existing);

}  // namespace avz
