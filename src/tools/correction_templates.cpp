// The shipped templates' cells and the search for them.
#include "tools/correction_templates.h"

#include <filesystem>
#include <initializer_list>
#include <string_view>
#include <system_error>

namespace avz {

namespace {

// Texts joined by appending: GCC 12 warns wrongly about "literal" + std::string at -O3.
std::string join(std::initializer_list<std::string_view> parts) {
    // Appending each piece to one string keeps every join free of the literal-plus-string form
    // that the comment above avoids.
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

// Turns a 1-based column number into spreadsheet letters in bijective base 26: each pass puts
// letter (c-1)%26 in front and moves on to (c-1)/26. For 28, 27%26=1 gives "B", then c=1 gives
// "A", so "AB". For 105, "A" then "D" gives "DA". A column of 0 or less gives an empty string.
std::string letters(int column) {
    std::string out;
    for (int c = column; c > 0; c = (c - 1) / 26) out.insert(out.begin(), static_cast<char>('A' + (c - 1) % 26));
    return out;
}

// A relative A1 reference with no $ signs, so cell(5, 2) is "B5".
std::string cell(int row, int column) {
    return join({letters(column), std::to_string(row)});
}

// "-k", also for k = 0, so every candidate's formulas have the same shape.
std::string minus(int k) {
    return join({"-", std::to_string(k)});
}

}  // namespace

std::vector<TemplateCell> hoseiTemplateCells() {
    using L = HoseiTemplateLayout;
    std::vector<TemplateCell> cells;
    // The table rows are 6009-250+1 = 5760 and the AGC rows are 1401-250+1 = 1152.
    const std::size_t tableRows = L::kTableLastRow - L::kTableFirstRow + 1;
    const std::size_t agcRows = L::kAgcLastRow - L::kTableFirstRow + 1;
    // The reserve matches the pushes exactly. Each candidate adds one label and 17 residuals (the
    // +2), plus three labels and three cells for each table row. Each AGC column adds one label
    // and its rows.
    cells.reserve(L::kFits * (L::kFitLastRow - L::kFitFirstRow + 2 + 3 * (tableRows + 1)) + 2 * (agcRows + 1));
    for (int k = 0; k < L::kFits; ++k) {
        const int f = L::fitColumn(k);
        const int fin = L::finalColumn(k);
        cells.push_back(
            {L::kLabelRowFits, f, join({"Fit ", std::to_string(k), " Deg.", std::to_string(L::degree(k))}), false});
        // Residual of distance row n: the averaged "Final" less the target, less the candidate's offset.
        for (int row = L::kFitFirstRow; row <= L::kFitLastRow; ++row) {
            // Residual rows 212-228 give n = 2-18. These are the sheet rows where "Create" pasted
            // distance rows 1-17, since table row 0 lands in row 1.
            const int n = row - L::kFitRowOffset;
            // Column A holds the pasted distances and column B the first block's "Final". So k = 2
            // at row 215 gives "=B5-A5-20".
            cells.push_back({row, f, join({"=", cell(n, 2), "-", cell(n, 1), minus(10 * k)}), true});
        }
        cells.push_back({L::kLabelRowTables, f - 1, "Dist F0", false});
        cells.push_back({L::kLabelRowTables, f, "Dist F1", false});
        cells.push_back({L::kLabelRowTables, fin, "Final", false});
        for (int row = L::kTableFirstRow; row <= L::kTableLastRow; ++row) {
            // At row 250, ROW()-250 is 0, so each table column starts at minus its row-2 cell less
            // k and rises by one per row.
            cells.push_back({row, f - 1, join({"=ROW()-250-$C$2", minus(k)}), true});
            cells.push_back({row, f, join({"=ROW()-250-$D$2", minus(k)}), true});
            cells.push_back({row, fin, join({"=ROW()-250-$B$2+$A$2", minus(k)}), true});
        }
    }
    cells.push_back({L::kLabelRowTables, L::kAgcF0Column, "AGC F0", false});
    cells.push_back({L::kLabelRowTables, L::kAgcF1Column, "AGC F1", false});
    // The AGC columns stop at row 1401, well before the distance tables end at 6009.
    for (int row = L::kTableFirstRow; row <= L::kAgcLastRow; ++row) {
        cells.push_back({row, L::kAgcF0Column, "=ROW()-250-$W$2", true});
        cells.push_back({row, L::kAgcF1Column, "=ROW()-250-$X$2", true});
    }
    return cells;
}

std::vector<TemplateCell> angleTemplateCells() {
    using L = AngleTemplateLayout;
    std::vector<TemplateCell> cells;
    // One "Mean" label plus one formula for each of rows 5-1603, which is 1600 cells.
    cells.reserve(L::kLastDataRow - L::kFirstDataRow + 2);
    cells.push_back({L::kPasteFirstRow, L::kMeanColumn, "Mean", false});
    const std::string first = letters(L::kFirstRecordColumn);
    const std::string last = letters(L::kLastRecordColumn);
    for (int row = L::kFirstDataRow; row <= L::kLastDataRow; ++row) {
        // For row 5, this gives "B5:CW5".
        const std::string range = join({first, std::to_string(row), ":", last, std::to_string(row)});
        // A row no record reached stays empty rather than showing a division by zero.
        cells.push_back({row, L::kMeanColumn, join({"=IF(COUNT(", range, ")=0,\"\",AVERAGE(", range, "))"}), true});
    }
    return cells;
}

std::vector<std::string> templateSearchDirs(const std::string& programDir, const char* variable) {
    std::vector<std::string> dirs;
    // A null or empty variable adds no folder, so the search starts beside the program.
    if (variable && *variable) dirs.emplace_back(variable);
    // An empty program folder is taken as the current one.
    const std::filesystem::path program(programDir.empty() ? std::string(".") : programDir);
    dirs.push_back((program / "templates").string());
    // lexically_normal folds the "..", so "x/bin" gives "x/share/avuzevi/templates".
    dirs.push_back((program / ".." / "share" / "avuzevi" / "templates").lexically_normal().string());
    return dirs;
}

std::optional<std::string> findShippedTemplate(const std::string& name, const std::string& programDir,
                                               const char* variable) {
    for (const std::string& dir : templateSearchDirs(programDir, variable)) {
        const std::filesystem::path path = std::filesystem::path(dir) / name;
        // With the error_code overload, an unreadable folder counts as not holding the file, and
        // the search moves on to the next folder instead of throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) return path.string();
    }
    return std::nullopt;
}

}  // namespace avz
