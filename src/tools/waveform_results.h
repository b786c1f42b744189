// What the waveform window derives from its reflector sheet: the FRAM values of "Set FRAM " with their texts,
// the model's labels of the result fields, the TAB/LF table "Save" hands to the spreadsheet, and the colour
// rule of the inspection grid's AGC cell against the FRAM editor's yellow zone.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tools/inspection_decoder.h"
#include "tools/reflector_sheet.h"

namespace avz {

class FramEditor;

// The result fields LabeledEdit2 .. LabeledEdit9, by index 0 .. 7.
inline constexpr int kResultFields = 8;
using ResultTexts = std::array<std::string, kResultFields>;
// Their labels when the window is created.
ResultTexts initialResultLabels();

inline constexpr const char* kSetFramErrorText = "     ERROR DATA     \n\n";
// The "RETRO" "3.4m" check of "KVR-38PT" says it with other spacing.
inline constexpr const char* kSetFramErrorText34 = "      ERROR DATA    \n\n";
inline constexpr const char* kSetFramErrorCaption = "ERROR";

// A FRAM value as Set FRAM writes it: at least four hexadecimal digits (larger values with all of theirs); a
// negative value as the low four digits of its 32-bit two's complement (-500 "fe0c").
std::string setFramHex(std::int64_t value, bool upperCase);

// The labels and the second reflector's caption a model gives the window; nothing where the model keeps what
// the window shows. fiveMeterSetFram: "Set FRAM " with "KVR-38PT" and the "KVR-38PT-5m" box, which sets only
// the last two labels.
struct ModelLabels {
    std::optional<std::string> secondReflector;  // RadioButton5
    std::array<std::optional<std::string>, kResultFields> labels;
};
ModelLabels modelLabels(std::string_view model, bool fiveMeterSetFram);

struct FramWordText {
    int word = 0;
    std::string text;  // lower case
    bool operator==(const FramWordText&) const = default;
};

// What "Set FRAM " computes from the sheet for a model.
struct SetFramValues {
    bool computed = false;  // false for models without values, and on an error
    std::string errorText;  // the message of an error; empty without one
    std::array<std::optional<std::string>, kResultFields> fields;  // nothing: the field keeps its text
    std::vector<FramWordText> words;                               // in the order of the model's table
};
SetFramValues computeSetFram(const ReflectorSheet& sheet, std::string_view model, bool fiveMeter);

// A sheet cell read as an integer: optional sign and decimal digits, within 32 bits; nothing otherwise.
std::optional<std::int32_t> sheetInteger(std::string_view text);

// The TAB/LF text "Save" puts on the clipboard: the upper sheet (1.4 m to 5.0 m), the labels and texts of
// LabeledEdit2 .. LabeledEdit8 and the DATA line.
std::string reflectorSaveText(const ReflectorSheet& sheet, std::string_view retroCaption,
                              std::string_view secondCaption, const ResultTexts& labels,
                              const ResultTexts& texts);

// The AGC cell (column 5 row 18, upper-case hexadecimal) lies between the FRAM editor's words 12
// ("YELLOW ZONE FOR ORIGIN AGC-MIN") and 13 ("... AGC-MAX") inclusive, compared as numbers.
bool agcInYellowZone(std::string_view agcHex, std::string_view word12, std::string_view word13);

// StringGrid1DrawCell: the inspection grid's style, with the AGC cell aqua while the FRAM editor is open
// (openEditor) and its value lies in the yellow zone.
InspectionCellStyle waveformCellStyle(int column, int row, std::string_view text,
                                      const FramEditor* openEditor);

}  // namespace avz
