// Fuzz target: bytes opened as a workbook (an .xlsx package or a TAB text), its cells read, a table pasted
// and the workbook written again; what the spreadsheet writes must open again with the same values. The first
// byte picks the steps (bit 0 paste, bit 1 the .xls text, bits 2 and 3 together the .xlsx and its reopening),
// the rest is the file.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "sheet/xlsx_spreadsheet.h"

namespace {

bool sameValue(const avz::SheetValue& a, const avz::SheetValue& b) {
    if (a.kind != b.kind || a.text != b.text) return false;
    // libxlsxwriter keeps 16 significant digits of a number.
    return a.number == b.number ||
           std::fabs(a.number - b.number) <= 1e-15 * std::fmax(std::fabs(a.number), std::fabs(b.number));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const unsigned steps = data[0];
    avz::XlsxOptions options;
    options.engineSetting = "none";  // no engine run from a fuzzer
    avz::XlsxSpreadsheet sheet(options);
    sheet.create();
    if (!sheet.openBytes(std::string(reinterpret_cast<const char*>(data) + 1, size - 1), "fuzz.xlsx"))
        return 0;
    const avz::CellRef at = sheet.currentCell();
    auto readAll = [&](avz::XlsxSpreadsheet& s) {
        for (int r = 1; r <= 6; ++r)
            for (int c = 1; c <= 6; ++c) (void)s.cell(r, c);
        (void)s.cell(at.row, at.column);
    };
    readAll(sheet);
    if (steps & 1) (void)sheet.paste("7\t-1.5\t 1E5 \t\n\t x_x0041_ \r\n\n.5");
    std::string text;
    if (steps & 2) (void)sheet.render("fuzz.xls", text);
    std::string written;
    // Writing and reopening costs several times the reading, so a quarter of the inputs go that far.
    if ((steps & 12) != 12 || !sheet.render("fuzz.xlsx", written)) return 0;
    avz::XlsxSpreadsheet again(options);
    again.create();
    if (!again.openBytes(written, "written.xlsx")) std::abort();  // our own workbook must open
    readAll(again);
    for (int r = at.row; r <= at.row + 3 && r <= avz::kMaxSheetRows; ++r)
        for (int c = at.column; c <= at.column + 3 && c <= avz::kMaxSheetColumns; ++c)
            if (!sheet.isFormula(r, c) && !sameValue(sheet.value(r, c), again.value(r, c))) std::abort();
    return 0;
}
