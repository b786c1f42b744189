// Writing new workbooks with formulas through libxlsxwriter.
#include "sheet/formula_workbook.h"

#include <stdlib.h>
#include <xlsxwriter.h>

#include <filesystem>
#include <system_error>

#include "sheet/sheet_text.h"
#include "sheet/xlsx_spreadsheet.h"

namespace avz {

namespace fs = std::filesystem;

SheetStatus writeFormulaWorkbook(const std::string& path, const std::vector<WorkbookCell>& cells,
                                 ExistingFile existing) {
    std::error_code ec;
    // symlink_status makes a dangling link count as an existing file too.
    if (existing == ExistingFile::Refuse && fs::exists(fs::symlink_status(path, ec)))
        return SheetStatus::failure("The file " + path + " already exists");
    // Every cell is checked before anything is written; rows and columns are 1-based.
    for (const WorkbookCell& c : cells)
        if (c.row < 1 || c.row > kMaxSheetRows || c.column < 1 || c.column > kMaxSheetColumns)
            return SheetStatus::failure("A cell beyond the sheet: row " + std::to_string(c.row) + ", column " +
                                        std::to_string(c.column));
    // A private folder for libxlsxwriter's file and its own temporary files.
    std::string dir = (fs::temp_directory_path(ec) / "avz-workbook-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in dir's own buffer, so afterwards dir names the folder it
    // created.
    if (ec || ::mkdtemp(dir.data()) == nullptr)
        return SheetStatus::failure("No temporary folder for the workbook");
    // The folder is removed on every return after it was made, failures included.
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            std::error_code e;
            fs::remove_all(dir, e);
        }
    } cleanup{dir};
    const std::string file = dir + "/book.xlsx";
    lxw_workbook_options options{};
    // tmpdir points into dir, which lives until the function returns, longer than the workbook.
    options.tmpdir = dir.data();
    lxw_workbook* book = workbook_new_opt(file.c_str(), &options);
    if (book == nullptr) return SheetStatus::failure("The workbook cannot be written in " + dir);
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    // A missing sheet is turned into an error code, so the loop writes nothing and the book is
    // still closed.
    lxw_error error = sheet ? LXW_NO_ERROR : LXW_ERROR_MEMORY_MALLOC_FAILED;
    for (const WorkbookCell& c : cells) {
        if (error != LXW_NO_ERROR) break;
        // WorkbookCell is 1-based while libxlsxwriter counts from 0.
        const auto row = static_cast<lxw_row_t>(c.row - 1);
        const auto column = static_cast<lxw_col_t>(c.column - 1);
        error = c.formula ? worksheet_write_formula(sheet, row, column, c.text.c_str(), nullptr)
                          : worksheet_write_string(sheet, row, column, escapeCellText(c.text).c_str(), nullptr);
    }
    // libxlsxwriter marks the workbook for a full calculation on load: the stored results are no values.
    const lxw_error closed = workbook_close(book);
    if (error == LXW_NO_ERROR) error = closed;
    if (error != LXW_NO_ERROR)
        return SheetStatus::failure(std::string("The workbook cannot be written: ") + lxw_strerror(error));
    std::string bytes;
    // The finished file is read back, up to kMaxWorkbookFileBytes, and written to the target with
    // the same policy for an existing file.
    if (SheetStatus s = readFile(file, kMaxWorkbookFileBytes, bytes); !s) return s;
    return writeFileAtomically(path, bytes, existing);
}

}  // namespace avz
