// avuzevi-cli "sheet cell" and "sheet paste" over the spreadsheet seam.
#include "cli/cli_sheet.h"

#include <cstdint>
#include <optional>

#include "core/spreadsheet.h"
#include "sheet/sheet_text.h"
#include "sheet/xlsx_spreadsheet.h"

namespace avz::cli {

namespace {

// Accepts one to nine decimal digits with no sign, so the value fits an int, and only if it lies
// in 1..max; "0" and "+3" are both refused.
bool parseNumber(const std::string& s, int max, int& out) {
    if (s.empty() || s.size() > 9) return false;
    int v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return false;
        v = v * 10 + (c - '0');
    }
    if (v < 1 || v > max) return false;
    out = v;
    return true;
}

// A column as a number or as its letters ("3" or "C").
bool parseColumn(const std::string& s, int& out) {
    // Digits are tried first, so "3" is column 3; letters are checked by appending row 1 to form a
    // cell name, so "C" becomes "C1" and column 3.
    if (parseNumber(s, kMaxSheetColumns, out)) return true;
    const auto ref = parseCellName(s + "1");
    // A name with '$' is refused even when parseCellName accepts it.
    if (!ref || s.find('$') != std::string::npos) return false;
    out = ref->column;
    return true;
}

int cellCommand(const std::vector<std::string>& args, Dialogs& dialogs, std::FILE* out, std::string& why) {
    int row = 0, column = 0;
    if (args.size() != 3 || !parseNumber(args[1], kMaxSheetRows, row) || !parseColumn(args[2], column)) {
        why = "sheet cell takes FILE ROW COLUMN (row 1..1048576, column 1..16384 or A..XFD)";
        return 2;
    }
    XlsxSpreadsheet sheet;
    std::int32_t value = 0;
    // Each step runs only if the one before succeeded, and the first failing status is returned; a
    // failure returns 1 without printing a value.
    const bool ok = runSpreadsheet(sheet, dialogs, [&](Spreadsheet& s) {
        SheetStatus r = s.create();
        if (r) r = s.setVisible(false);
        if (r) r = s.openWorkbook(args[0]);
        if (!r) return r;
        const SheetCell c = s.cell(row, column);
        value = c.value;
        return c.status;
    });
    if (!ok) return 1;
    std::fprintf(out, "%d\n", value);
    return 0;
}

int pasteCommand(const std::vector<std::string>& args, Dialogs& dialogs, std::string& why) {
    std::optional<std::string> templatePath;
    std::vector<std::string> names;
    for (std::size_t i = 0; i < args.size(); ++i) {
        // --template is taken once; a second one or any other "--" argument empties names and so
        // becomes the usage error below.
        if (args[i] == "--template" && i + 1 < args.size() && !templatePath) {
            templatePath = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            names.clear();
            break;
        } else {
            names.push_back(args[i]);
        }
    }
    if (names.size() != 2) {
        why = "sheet paste takes TEXTFILE [--template FILE] OUT";
        return 2;
    }
    std::string text;
    // The text is read with a cap of kMaxTableTextBytes, and a failed read shows the spreadsheet
    // error dialog.
    if (const SheetStatus read = readFile(names[0], kMaxTableTextBytes, text); !read) {
        dialogs.message(read.reason(), kSpreadsheetErrorCaption, Buttons::Ok, Icon::Error);
        return 1;
    }
    XlsxSpreadsheet sheet;
    // A shell has no save dialog to ask about an existing OUT, so it is never replaced.
    return pasteIntoWorkbook(sheet, dialogs, text, templatePath, names[1], ExistingFile::Refuse) ? 0 : 1;
}

}  // namespace

int sheetCommand(const std::vector<std::string>& args, Dialogs& dialogs, std::FILE* out, std::string& why) {
    // With no arguments the rest starts at begin(), so begin() + 1 is never taken past the end.
    const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (!args.empty() && args[0] == "cell") return cellCommand(rest, dialogs, out, why);
    if (!args.empty() && args[0] == "paste") return pasteCommand(rest, dialogs, why);
    why = "sheet takes cell FILE ROW COLUMN or paste TEXTFILE [--template FILE] OUT";
    return 2;
}

}  // namespace avz::cli
