// CorrectionTable: the correction workbench's grid of averages by target distance and item, its headings and
// the TAB/LF texts it is exported and stored as.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "core/text_grid.h"

namespace avz {

inline constexpr int kCorrectionFields = 15;

// The capture's field names, "Final" to "OR_Apd", in reply order.
extern const std::array<const char*, kCorrectionFields> kCorrectionFieldNames;

class CorrectionTable : public TextGrid {
public:
    static constexpr int kColumns = 100;
    static constexpr int kRows = 43;
    static constexpr int kFirstDistanceRow = 1;
    static constexpr int kLastDistanceRow = 41;
    static constexpr int kLiveRow = 42;
    static constexpr int kBlocks = 6;
    static constexpr int kBlockStride = 16;
    // A seventh block's headings start here; only its first three columns fit.
    static constexpr int kSeventhBlock = 97;
    // The export to the template: rows 0-17 with columns 0-48.
    static constexpr int kCreateLastRow = 17;
    static constexpr int kCreateLastColumn = 48;

    // A table with its headings.
    CorrectionTable();

    // Row 0: "mm" and the field names of every block (and of the seventh from column 97); column 0 the
    // distances of rows 1-41.
    void writeHeadings();
    // Rows 1-42 of columns 1-99 emptied ("Clear(Reset)").
    void clearValues();

    // The first column of item 1..6's block: 1, 17, 33, 49, 65, 81.
    static int blockColumn(int item);
    // The target distance of rows 1-41 in millimetres: 60, 100, 200, 400, then 600 to 15000 by 400. Nothing
    // for row 42 (the live row) or any other.
    static std::optional<int> distanceOfRow(int row);
    // The "Lvl0" and "Lvl1" columns of every block, drawn shaded.
    static bool isShadedColumn(int column);
    // The narrow separators between the first blocks: 16, 32 and 48.
    static bool isNarrowColumn(int column);

    // "Save as..": every row of every column, a TAB after each cell, an LF after each row.
    std::string saveText() const;
    // "Create": rows 0-17 of columns 0-48 in the same form, row 17 once more, the date and LF, then the
    // sensor number.
    std::string createText(std::string_view date, std::string_view sensorNumber) const;
};

// Reads a table stored as saveText() writes it (a CR before an LF is dropped): 43 rows of at most 100 cells,
// the headings as a new table has them, every other cell empty or a decimal integer. False with a reason
// naming the line and cell when the text is no correction table; the table is unchanged then.
bool parseCorrectionTable(std::string_view text, CorrectionTable& table, std::string& why);

}  // namespace avz
