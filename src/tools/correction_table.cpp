// The correction table's layout, headings and texts.
#include "tools/correction_table.h"

#include <charconv>

namespace avz {

// These are the 15 field names in order. They are also the first 15 headings of the record window.
const std::array<const char*, kCorrectionFields> kCorrectionFieldNames = {
    "Final",    "Dist0",    "Dist1",   "Lvl0",    "Lvl1",    "Agc0",    "Agc1",  "Apd",
    "OR_Dist0", "OR_Dist1", "OR_Lvl0", "OR_Lvl1", "OR_Agc0", "OR_Agc1", "OR_Apd"};

namespace {
constexpr int kLvl0Offset = 3;
constexpr int kLvl1Offset = 4;

// Every cell from 0 to lastColumn is followed by a tab, so a line ends in "\t\n".
void appendRow(const TextGrid& grid, int row, int lastColumn, std::string& out) {
    for (int c = 0; c <= lastColumn; ++c) {
        out += grid.cell(c, row);
        out += '\t';
    }
    out += '\n';
}

// Eleven characters fit a sign and ten digits. from_chars rejects values outside int, a leading
// '+' and spaces, e.g. "+5" fails and "-2147483648" passes.
bool isInteger(std::string_view text) {
    if (text.empty() || text.size() > 11) return false;
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end;
}

// What a cell of the text shows in a message: at most 20 characters.
std::string shown(std::string_view text) {
    // A 25-character text shows as its first 20 characters followed by "...", all in quotes.
    std::string out(1, '"');
    out.append(text.substr(0, 20));
    if (text.size() > 20) out.append("...");
    out.push_back('"');
    return out;
}
}  // namespace

CorrectionTable::CorrectionTable() : TextGrid(kColumns, kRows) {
    writeHeadings();
}

void CorrectionTable::writeHeadings() {
    // Column 0 holds the distances and row 0 repeats the field names for each block, starting at
    // column 1 and stepping by kBlockStride.
    setCell(0, 0, "mm");
    for (int r = kFirstDistanceRow; r <= kLastDistanceRow; ++r)
        setCell(0, r, std::to_string(*distanceOfRow(r)));
    for (int first = 1; first < kColumns; first += kBlockStride)
        for (int f = 0; f < kCorrectionFields; ++f) setCell(first + f, 0, kCorrectionFieldNames[f]);
}

void CorrectionTable::clearValues() {
    // Row 0 and column 0 keep their headings. Rows 1 to kLiveRow are emptied.
    for (int r = 1; r <= kLiveRow; ++r)
        for (int c = 1; c < kColumns; ++c) setCell(c, r, std::string());
}

int CorrectionTable::blockColumn(int item) {
    // Item 1 maps to column 1 and item 2 to 1 + kBlockStride.
    return 1 + (item - 1) * kBlockStride;
}

std::optional<int> CorrectionTable::distanceOfRow(int row) {
    // Rows 1 to 4 give 60, 100, 200 and 400 mm. From row 5 the distance steps by 400: row 5 gives
    // 600 and row 6 gives 1000. Any other row has no distance.
    static constexpr int kFirst[] = {60, 100, 200, 400};
    if (row >= 1 && row <= 4) return kFirst[row - 1];
    if (row >= 5 && row <= kLastDistanceRow) return 600 + 400 * (row - 5);
    return std::nullopt;
}

bool CorrectionTable::isShadedColumn(int column) {
    if (column < 1) return false;
    // Offsets 3 and 4 in a block are Lvl0 and Lvl1, the same indices as in kCorrectionFieldNames.
    // Column 0 is never shaded.
    const int offset = (column - 1) % kBlockStride;
    return offset == kLvl0Offset || offset == kLvl1Offset;
}

bool CorrectionTable::isNarrowColumn(int column) {
    return column == 16 || column == 32 || column == 48;
}

std::string CorrectionTable::saveText() const {
    std::string out;
    for (int r = 0; r < rows(); ++r) appendRow(*this, r, columns() - 1, out);
    return out;
}

std::string CorrectionTable::createText(std::string_view date, std::string_view sensorNumber) const {
    std::string out;
    for (int r = 0; r <= kCreateLastRow; ++r) appendRow(*this, r, kCreateLastColumn, out);
    // The template reads the last distance row twice.
    appendRow(*this, kCreateLastRow, kCreateLastColumn, out);
    // The date line ends with LF. The sensor number ends the text with no line break.
    out += date;
    out += '\n';
    out += sensorNumber;
    return out;
}

bool parseCorrectionTable(std::string_view text, CorrectionTable& table, std::string& why) {
    // Cells are checked into the scratch table read and copied into table only after the whole
    // text passes, so a failed parse leaves table unchanged. fresh supplies the expected headings.
    const CorrectionTable fresh;
    CorrectionTable read;
    int row = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A final line without LF is still read. A trailing LF adds no empty line, because start
        // then equals the size.
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string where = "line " + std::to_string(row + 1);
        if (row >= CorrectionTable::kRows) {
            why = where + ": a correction table has " + std::to_string(CorrectionTable::kRows) + " rows";
            return false;
        }
        int column = 0;
        std::size_t p = 0;
        // A tab at the end of a line starts no extra cell, so lines written by appendRow read back
        // with the same count. An empty line has no cells.
        while (p < line.size()) {
            std::size_t tab = line.find('\t', p);
            if (tab == std::string_view::npos) tab = line.size();
            const std::string_view cell = line.substr(p, tab - p);
            p = tab + 1;
            if (column >= CorrectionTable::kColumns) {
                why = where + ": more than " + std::to_string(CorrectionTable::kColumns) + " cells";
                return false;
            }
            const std::string cellWhere = where + ", cell " + std::to_string(column + 1);
            // A heading cell must equal the fresh table's exactly. A value cell must be empty or
            // an integer.
            const bool heading = row == 0 || column == 0;
            if (heading && cell != fresh.cell(column, row)) {
                why = cellWhere + ": " + shown(cell) + " where a correction table has " +
                      shown(fresh.cell(column, row));
                return false;
            }
            if (!heading && !cell.empty() && !isInteger(cell)) {
                why = cellWhere + ": " + shown(cell) + " is no integer";
                return false;
            }
            read.setCell(column, row, std::string(cell));
            ++column;
        }
        // A heading left out is as wrong as one changed.
        for (int c = column; c < CorrectionTable::kColumns && (row == 0 || c == 0); ++c) {
            if (!fresh.cell(c, row).empty()) {
                why = where + ", cell " + std::to_string(c + 1) + ": missing " + shown(fresh.cell(c, row));
                return false;
            }
        }
        ++row;
    }
    // The text must have exactly kRows lines. Fewer lines fail here, and more lines fail in the
    // loop.
    if (row != CorrectionTable::kRows) {
        why = "a correction table has " + std::to_string(CorrectionTable::kRows) + " rows, this text " +
              std::to_string(row);
        return false;
    }
    for (int r = 0; r < CorrectionTable::kRows; ++r)
        for (int c = 0; c < CorrectionTable::kColumns; ++c) table.setCell(c, r, read.cell(c, r));
    return true;
}

}  // namespace avz
