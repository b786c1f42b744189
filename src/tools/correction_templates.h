// The workbook templates the program ships: the correction template that "Create" fills and the upload reads
// back, and the angle template; their cells, and where the program finds them.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace avz {

inline constexpr const char* kHoseiTemplateName = "M0000_HOSEI.xlsx";
inline constexpr const char* kAngleTemplateName = "M0000_ANGLE.xlsx";

// The correction template's layout (rows and columns count from 1, as the spreadsheet's). "Create" pastes at
// A1: the table's rows 0-17 with row 17 again in rows 1-19, the date in A20, the sensor number in A21.
struct HoseiTemplateLayout {
    static constexpr int kFits = 7;              // candidates k = 0 .. 6
    static constexpr int kFitFirstRow = 212;     // residuals of a candidate, one per distance row 1-17
    static constexpr int kFitLastRow = 228;
    static constexpr int kFitRowOffset = 210;    // row n of the pasted table feeds residual row n + 210
    static constexpr int kTableFirstRow = 250;   // "Dist F0", "Dist F1" and "Final": 5760 rows
    static constexpr int kTableLastRow = 6009;
    static constexpr int kAgcLastRow = 1401;     // "AGC F0" and "AGC F1": 1152 rows
    static constexpr int kAgcF0Column = 45;
    static constexpr int kAgcF1Column = 46;
    static constexpr int kLabelRowFits = 211;
    static constexpr int kLabelRowTables = 249;

    // Candidate k's residual and "Dist F1" column (36, 31, ... 6); "Dist F0" is the column before it.
    static constexpr int fitColumn(int k) { return 36 - 5 * k; }
    // Candidate k's "Final" column (67, 64, ... 49).
    static constexpr int finalColumn(int k) { return 67 - 3 * k; }
    // The fit degree a candidate stands for: 4, 6, ... 16.
    static constexpr int degree(int k) { return 4 + 2 * k; }
};

// The angle template: the paste starts three rows down (A4 takes the table's row 0); column DA holds the mean
// of each row's records.
struct AngleTemplateLayout {
    static constexpr int kPasteFirstRow = 4;
    static constexpr int kFirstDataRow = 5;     // the table's row 1
    static constexpr int kLastDataRow = 1603;   // the table's row 1599
    static constexpr int kFirstRecordColumn = 2;   // B: record 1
    static constexpr int kLastRecordColumn = 101;  // CW: record 100
    static constexpr int kMeanColumn = 105;        // DA
};

// One cell a template holds: a formula ("=..."), or a text.
struct TemplateCell {
    int row = 1;
    int column = 1;
    std::string text;
    bool formula = false;
};

std::vector<TemplateCell> hoseiTemplateCells();
std::vector<TemplateCell> angleTemplateCells();

// The folders the shipped templates are looked for in, in order: AVZ_TEMPLATES_DIR when set, "templates"
// beside the program (a build), and "../share/avuzevi/templates" from the program's folder (an install).
inline constexpr const char* kTemplatesVariable = "AVZ_TEMPLATES_DIR";
std::vector<std::string> templateSearchDirs(const std::string& programDir, const char* variable);
// The first of those folders that holds the named template, with the template's path.
std::optional<std::string> findShippedTemplate(const std::string& name, const std::string& programDir,
                                               const char* variable);

}  // namespace avz
