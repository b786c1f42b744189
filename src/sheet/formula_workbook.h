// New workbooks written cell by cell, formulas included: how the program makes the templates it ships.
#pragma once

#include <string>
#include <vector>

#include "core/spreadsheet.h"

namespace avz {

// A cell of a new workbook's one sheet (rows and columns from 1): a formula ("=...") or a text.
struct WorkbookCell {
    int row = 1;
    int column = 1;
    std::string text;
    bool formula = false;
};

// Writes a workbook holding these cells to path (through a temporary file and a rename). Formulas are stored
// without results, and the workbook asks the spreadsheet that opens it to compute them. existing says whether
// a file of that name may be replaced.
SheetStatus writeFormulaWorkbook(const std::string& path, const std::vector<WorkbookCell>& cells,
                                 ExistingFile existing);

}  // namespace avz
