// InspectionDecoder: turns each inspection reply into a sample and everything derived from it: the
// statistics, the inspection grid, the APD and temperature figures, the B-MAX/F-MAX verdict, the reflector
// sheet's cells, "Result" and "Setting Parameter", and the record window's rows. Also the grid's static texts
// and cell styles.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "core/text_grid.h"
#include "tools/inspection_data.h"
#include "tools/reflector_sheet.h"

namespace avz {

class CorrectionRecord;

inline constexpr int kInspectionGridColumns = 6;
inline constexpr int kInspectionGridRows = 33;
inline constexpr int kInspectionFixedRows = 2;
// Each raw APD and temperature count is this many volts.
inline constexpr double kVoltsPerCount = 0.00322265625;

// Writes the grid's static texts (the window's creation) into a 6 x 33 grid.
void writeInspectionStaticTexts(TextGrid& grid);
// Row 0 column 1: five spaces and the step text.
void showInspectionStep(TextGrid& grid, std::string_view stepText);
// Columns 1-5 of rows 2-32 emptied ("Set").
void clearInspectionValues(TextGrid& grid);

// What the waveform inspection keeps for the program's life: the window's inputs, the statistics, the grid,
// the sheet and the two computed APD fields.
struct InspectionState {
    InspectionInputs inputs;
    InspectionStats stats;
    TextGrid grid{kInspectionGridColumns, kInspectionGridRows};
    ReflectorSheet sheet;
    std::string result;            // "Result" (LabeledEdit12)
    std::string settingParameter;  // "Setting Parameter  =   " (LabeledEdit13)

    InspectionState() {
        writeInspectionStaticTexts(grid);
        showInspectionStep(grid, inputs.stepText);
    }
};

// "Start" and "Set": the standard reset with the NG count zeroed.
void startInspection(InspectionStats& stats);

class InspectionDecoder {
public:
    // record: the correction data record window whose rows the decoder writes; none when there is no window.
    explicit InspectionDecoder(InspectionState& state, CorrectionRecord* record = nullptr)
        : m_state(state), m_record(record) {}

    void setRecord(CorrectionRecord* record) { m_record = record; }

    // Decode(received text): the sample taken, or nothing when the reply was ignored (wrong length, status,
    // step or digits; statistics and grid as they were) or only reset the full statistics.
    std::optional<InspectionSample> decode(std::string_view text);

private:
    void showGrid(const InspectionSample& s);
    void showLevelsAndBlocks(const InspectionSample& s);
    void showSheet();
    void recordRow(const InspectionSample& s);

    InspectionState& m_state;
    CorrectionRecord* m_record;
};

// How StringGrid1DrawCell draws a cell of the inspection grid.
enum class CellColour { Black, Yellow, Lime, White, Red, Aqua };
struct InspectionCellStyle {
    CellColour text = CellColour::Yellow;
    CellColour background = CellColour::Black;
    int pointSize = 8;
    bool operator==(const InspectionCellStyle&) const = default;
};
inline constexpr int kInspectionGridPointSize = 8;
inline constexpr int kInspectionLargePointSize = 10;

// The drawing rules in order, each over the ones before: columns 1 and 2 from row 2 lime; row 0 white;
// column 0 in 10-point type; column 5 red, but rows 22, 24 and 26 of it yellow in 10-point type; row 26 in
// 10-point type; column 5 row 31 lime when it reads "OK o", red otherwise. Black background, yellow text.
InspectionCellStyle inspectionCellStyle(int column, int row, std::string_view text);

}  // namespace avz
