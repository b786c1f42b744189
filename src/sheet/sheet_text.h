// Texts of the spreadsheet: cell names, the TAB/LF table a paste carries, and how cell texts travel in a
// workbook.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace avz {

// The largest sheet a workbook holds: XFD1048576.
inline constexpr int kMaxSheetRows = 1048576;
inline constexpr int kMaxSheetColumns = 16384;
// The longest text a cell holds, in bytes.
inline constexpr std::size_t kMaxCellTextBytes = 32767;

struct CellRef {
    int row = 1;     // from 1
    int column = 1;  // from 1
    bool operator==(const CellRef&) const = default;
};

// "B3" for row 3, column 2.
std::string cellName(int row, int column);
// "B3", "$B$3", "xfd1048576" -> the cell; nothing for anything else or beyond XFD1048576.
std::optional<CellRef> parseCellName(std::string_view name);
// "A1:C9" or "B3" -> first and last cell (a single cell is both).
bool parseRange(std::string_view ref, CellRef& first, CellRef& last);

// One piece of a pasted table.
struct PastePiece {
    enum class Kind { Clear, Number, Text };
    Kind kind = Kind::Clear;
    double number = 0;
    std::string_view text;  // Text: the piece verbatim
};

// The number a pasted piece stands for: trimmed of spaces, [+-]?(digits[.digits]|.digits). "1E5", dates and
// "3/12" are no numbers.
std::optional<double> pastedNumber(std::string_view piece);
PastePiece classifyPiece(std::string_view piece);

// Walks a TAB/LF table: rows at LF (a CR before it dropped, a final LF adds no row), columns at TAB; an empty
// piece after a line's last TAB is no cell. visit(rowOffset, columnOffset, piece) from 0. Stops and returns
// false when visit does.
template <class Visit>
bool forEachPastedPiece(std::string_view text, Visit&& visit) {
    int row = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool lastLine = end == std::string_view::npos;
        if (lastLine) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!lastLine && !line.empty() && line.back() == '\r') line.remove_suffix(1);
        const bool hasTab = line.find('\t') != std::string_view::npos;
        int column = 0;
        std::size_t p = 0;
        for (;;) {
            const std::size_t tab = line.find('\t', p);
            const std::string_view piece =
                line.substr(p, tab == std::string_view::npos ? line.size() - p : tab - p);
            const bool final = tab == std::string_view::npos;
            if (!(final && hasTab && piece.empty()))
                if (!visit(row, column, piece)) return false;
            if (final) break;
            p = tab + 1;
            ++column;
        }
        ++row;
        start = end + 1;
    }
    return true;
}

// Where text is not valid UTF-8 (or holds a NUL): the byte offset of the first bad byte.
std::optional<std::size_t> invalidUtf8At(std::string_view text);

// Cell texts in a workbook escape what XML cannot carry as _xHHHH_ (and a literal "_xHHHH" as
// "_x005F_xHHHH").
std::string escapeCellText(std::string_view text);
std::string unescapeCellText(std::string_view text);

// A number as the shortest text that reads back as the same number ("1.5", "-3", "1e+21").
std::string formatNumber(double value);
// A number in a workbook's value text; nothing for anything else.
std::optional<double> parseXmlNumber(std::string_view text);

}  // namespace avz
