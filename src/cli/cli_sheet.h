// avuzevi-cli "sheet": workbooks from a shell through the program's spreadsheet.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/dialogs.h"

namespace avz::cli {

// "cell FILE ROW COLUMN" prints the cell's value; "paste TEXTFILE [--template FILE] OUT" pastes the TAB/LF
// table into a new workbook (or the template) and saves it as OUT, which must not exist. Failures show the
// spreadsheet's error dialog. Returns the exit code; 2 with why on a usage error.
int sheetCommand(const std::vector<std::string>& args, Dialogs& dialogs, std::FILE* out, std::string& why);

}  // namespace avz::cli
