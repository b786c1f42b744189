// The active sheet of a workbook as the spreadsheet holds it: reading it from a package, and writing it back
// into a copy of that package.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "sheet/sheet_text.h"
#include "sheet/xlsx_package.h"

namespace avz {

enum class ValueKind : std::uint8_t { Empty, Number, Text, Boolean, Error };

struct SheetValue {
    ValueKind kind = ValueKind::Empty;
    double number = 0;  // Number; Boolean 0 or 1
    std::string text;   // Text; Error as "#DIV/0!"
    bool operator==(const SheetValue&) const = default;
};

struct SheetCellData {
    SheetValue value;  // the value, or a formula's last computed value
    bool formula = false;
    bool hasResult = false;  // a formula the file gave a value for
};

inline std::uint64_t cellKey(int row, int column) {
    return (static_cast<std::uint64_t>(row) << 16) | static_cast<std::uint64_t>(column);
}
inline int keyRow(std::uint64_t key) {
    return static_cast<int>(key >> 16);
}
inline int keyColumn(std::uint64_t key) {
    return static_cast<int>(key & 0xFFFF);
}

struct SheetModel {
    std::unordered_map<std::uint64_t, SheetCellData> cells;
    CellRef current;  // where a paste starts
    std::size_t formulas = 0;
    // Cells whose formula others share (by key), with the cells that share it.
    std::map<std::uint64_t, std::vector<std::uint64_t>> sharedFormulas;
    // Ranges of array formulas: a paste must not change part of one.
    std::vector<std::pair<CellRef, CellRef>> arrayFormulas;
};

// Where things are in a package.
struct WorkbookLayout {
    std::string workbookPart;
    std::string sheetPart;  // the active sheet's
    std::string sheetName;
    int sheetIndex = 0;
    std::vector<std::string> worksheetParts;  // every worksheet's, active one included
    std::string sharedStringsPart;            // empty when there is none
    std::string calcChainPart;                // empty when there is none
    bool fullCalcOnLoad = false;              // the file asks for every formula to be computed anew
};

// The workbook's layout and its active sheet (or, with sheetName set, the sheet of that name).
bool readWorkbook(const XlsxPackage& package, WorkbookLayout& layout, SheetModel& sheet, std::string& reason,
                  const std::string* sheetName = nullptr);

// Whether any sheet but the active one holds a formula.
bool otherSheetsHaveFormulas(const XlsxPackage& package, const WorkbookLayout& layout);

// The package's bytes with the active sheet rewritten from sheet: the cells in `changed` take the model's
// value (the cell keeps its style), every formula loses its stored result, the workbook asks for a full
// calculation on load and the calculation chain goes. Everything else is copied as it was.
bool rewriteWorkbook(const XlsxPackage& package, const WorkbookLayout& layout, const SheetModel& sheet,
                     const std::unordered_set<std::uint64_t>& changed, std::string& out, std::string& reason);

// The workbook's bytes with sheetName its active sheet (and only selected tab): an engine may have chosen
// another.
bool selectActiveSheet(const std::string& bytes, const std::string& sheetName, std::string& out,
                       std::string& reason);

}  // namespace avz
