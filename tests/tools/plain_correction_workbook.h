// A computed correction workbook written as plain numbers through the program's own spreadsheet, for the
// end-to-end tests that need no formula engine: candidate 0 fits (residuals 3), and every table cell of its
// columns holds its row number modulo 1000.
#pragma once

#include <filesystem>
#include <string>

#include "sheet/xlsx_spreadsheet.h"
#include "tools/correction_upload.h"

namespace avz::test {

// Empty on success, else why it could not be written.
inline std::string writePlainCorrectionWorkbook(const std::filesystem::path& path) {
    using L = CorrectionWorkbookLayout;
    std::string text;
    const int lastColumn = L::finalColumn(0);
    for (int row = 1; row < L::kTableFirstRow + L::kTableRows; ++row) {
        for (int column = 1; column <= lastColumn; ++column) {
            const bool residual =
                row >= L::kResidualFirstRow && row <= L::kResidualLastRow && column == L::fitColumn(0);
            const bool table =
                row >= L::kTableFirstRow &&
                (column == L::fitColumn(0) - 1 || column == L::fitColumn(0) || column == lastColumn ||
                 ((column == L::kAgcF0Column || column == L::kAgcF1Column) &&
                  row < L::kTableFirstRow + L::kAgcRows));
            if (residual)
                text.append("3");
            else if (table)
                text.append(std::to_string(row % 1000));
            if (column < lastColumn) text.push_back('\t');
        }
        text.push_back('\n');
    }
    XlsxSpreadsheet sheet;
    if (!sheet.create() || !sheet.addWorkbook() || !sheet.paste(text)) return "paste failed";
    const SheetStatus saved = sheet.saveAs(path.string());
    sheet.quit();
    return saved.ok() ? std::string() : saved.reason();
}

}  // namespace avz::test
