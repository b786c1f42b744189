// Preset tables of the FRAM editor.
#include "tools/fram_presets.h"

#include <algorithm>
#include <string>

namespace avz {

namespace {

// -1 in a table: the word is not set for that column.
constexpr int kUnset = -1;

// Elements of values left out of a table's initialiser are 0, not kUnset, so each column function
// must return only columns that its table lists.
struct Row {
    int word;
    int values[6];
};

// clang-format off
// "調整前": every model, then "LDM-PT", "KVR-W61", "KVR-38PT".
constexpr Row kBeforeAdjustment[] = {
    {7, {kUnset, kUnset, 0x0001, 0x0001}},
    {8, {0x0006, kUnset, kUnset, kUnset}},
    {10, {kUnset, 0x0005, kUnset, kUnset}},
    {11, {0x0320, kUnset, kUnset, kUnset}},
    {12, {0x0352, kUnset, kUnset, kUnset}},
    {13, {0x0384, kUnset, kUnset, kUnset}},
    {14, {0x0000, kUnset, kUnset, kUnset}},
    {27, {0x012c, kUnset, kUnset, kUnset}},
    {39, {0x0100, kUnset, kUnset, kUnset}},
    {59, {0x0002, kUnset, kUnset, kUnset}},
};

// "補正前": "LDM", "LDM-PT", "KVR-W61", "KVR-38PT" with 5 m, "KVR-38PT"; no other model gets a value.
constexpr Row kBeforeCorrection[] = {
    {7, {kUnset, kUnset, 0x0001, 0x0001, 0x0001}},
    {8, {0x000b, 0x000b, 0x000b, 0x000b, 0x000b}},
    {10, {0x0000, 0x0006, 0x0000, 0x0000, 0x0000}},
    {14, {0x0001, 0x0001, 0x0001, 0x0001, 0x0001}},
    {16, {kUnset, kUnset, kUnset, kUnset, 0x0258}},
    {17, {kUnset, kUnset, kUnset, kUnset, 0x0000}},
    {18, {kUnset, kUnset, kUnset, kUnset, 0x01f4}},
    {19, {kUnset, kUnset, kUnset, kUnset, 0x0000}},
    {20, {kUnset, kUnset, kUnset, kUnset, 0x0096}},
    {21, {kUnset, kUnset, kUnset, kUnset, 0x0100}},
    {22, {kUnset, kUnset, kUnset, kUnset, 0x2008}},
    {30, {0x0001, 0x0001, 0x0001, 0x0001, 0x0001}},
    {33, {0x0078, 0x0078, 0x0100, 0x0180, 0x0180}},
    {34, {0x012c, 0x012c, 0x00c8, kUnset, kUnset}},
    {37, {0x0000, 0x0000, kUnset, kUnset, kUnset}},
    {42, {kUnset, kUnset, kUnset, 0x1f40, 0x1f40}},
    {43, {kUnset, kUnset, kUnset, 0x0400, 0x0400}},
    {44, {kUnset, kUnset, 0x157c, 0x14b4, 0x1f40}},
    {45, {kUnset, kUnset, 0x01e4, 0x01e5, 0x01e5}},
    {46, {kUnset, kUnset, kUnset, kUnset, 0x0064}},
    {49, {0x0064, 0x0064, 0x0064, 0x0064, 0x0064}},
    {50, {0x0088, 0x0088, 0x0082, kUnset, kUnset}},
    {51, {0x0160, 0x0160, 0x012c, kUnset, kUnset}},
    {52, {0x01f4, 0x01f4, 0x01f4, 0x0258, 0xfe00}},
    {53, {0x0384, 0x0384, 0x029e, 0x0320, 0xfe00}},
    {54, {0xfe0c, 0xfe0c, 0xfe00, 0xfe00, 0xfe00}},
    {55, {0xff38, 0xff38, 0xff40, 0xfe00, 0xfe00}},
    {59, {0x0000, 0x0000, 0x0002, 0x0002, 0x0002}},
    {60, {kUnset, kUnset, 0x0003, 0x0003, 0x0003}},
    {62, {0x14b4, 0x14b4, 0x157c, 0x157c, kUnset}},
};

// "出荷時": every model, then "LDM", "KVR-W61", "KVR-38PT" with 5 m, "KVR-38PT" add to it.
constexpr Row kShipping[] = {
    {7, {kUnset, kUnset, 0x0000, 0x0000, 0x0000}},
    {8, {0x000b, kUnset, kUnset, kUnset, kUnset}},
    {10, {0x0000, kUnset, kUnset, kUnset, kUnset}},
    {14, {0x0001, kUnset, kUnset, kUnset, kUnset}},
    {30, {0x0000, kUnset, kUnset, kUnset, kUnset}},
    {33, {kUnset, kUnset, 0x0100, 0x0100, 0x0100}},
    {49, {kUnset, 0x01e0, kUnset, 0x01e5, kUnset}},
    {59, {0x0000, kUnset, kUnset, kUnset, kUnset}},
    {60, {0x0000, kUnset, kUnset, kUnset, kUnset}},
    {62, {kUnset, 0x14b4, 0x157c, 0x157c, 0x2328}},
};
// clang-format on

bool isFiveMeter38(std::string_view model, bool fiveMeter) {
    // Both conditions are needed: the box matters for this model only, and the model must match
    // exactly.
    return model == "KVR-38PT" && fiveMeter;
}

// The model's column of each table, or -1 for a model the table has no column for.
int beforeAdjustmentColumn(std::string_view model) {
    // Column 0 of the before-adjustment table is the every-model column, so the models are
    // numbered from 1.
    if (model == "LDM-PT") return 1;
    if (model == "KVR-W61") return 2;
    if (model == "KVR-38PT") return 3;
    return -1;
}

int beforeCorrectionColumn(std::string_view model, bool fiveMeter) {
    if (model == "LDM") return 0;
    if (model == "LDM-PT") return 1;
    if (model == "KVR-W61") return 2;
    // The five-metre case must be tested before plain "KVR-38PT"; otherwise that model would
    // always get column 4.
    if (isFiveMeter38(model, fiveMeter)) return 3;
    if (model == "KVR-38PT") return 4;
    return -1;
}

int shippingColumn(std::string_view model, bool fiveMeter) {
    // As in the before-adjustment table, column 0 of the shipping table applies to every model, so
    // "LDM" starts at column 1.
    if (model == "LDM") return 1;
    if (model == "KVR-W61") return 2;
    if (isFiveMeter38(model, fiveMeter)) return 3;
    if (model == "KVR-38PT") return 4;
    return -1;
}

// A set value in the model's column wins; otherwise the every-model column applies, if there is
// one. For shipping word 8 with "LDM", column 1 is unset, so 0x000b comes from column 0. For
// shipping word 49 with "KVR-W61", both columns are unset, so no value is emitted.
template <std::size_t N>
void collect(const Row (&table)[N], int everyColumn, int modelColumn, std::vector<FramPresetValue>& out) {
    for (const Row& r : table) {
        int v = kUnset;
        if (modelColumn >= 0) v = r.values[modelColumn];
        if (v == kUnset && everyColumn >= 0) v = r.values[everyColumn];
        // Values are pushed in table order, and the tables list their words in ascending order,
        // which gives the word order the header promises.
        if (v != kUnset) out.push_back(FramPresetValue{r.word, static_cast<std::uint16_t>(v)});
    }
}

}  // namespace

std::vector<FramPresetValue> framPresetValues(FramPreset preset, std::string_view model, bool fiveMeter) {
    std::vector<FramPresetValue> out;
    switch (preset) {
        case FramPreset::BeforeAdjustment:
            collect(kBeforeAdjustment, 0, beforeAdjustmentColumn(model), out);
            break;
        case FramPreset::BeforeCorrection: {
            const int column = beforeCorrectionColumn(model, fiveMeter);
            // This table has no every-model column, so a model without a column gets an empty
            // list. The other two presets still give an unknown model its column 0 values.
            if (column >= 0) collect(kBeforeCorrection, -1, column, out);
            break;
        }
        case FramPreset::Shipping:
            collect(kShipping, 0, shippingColumn(model, fiveMeter), out);
            break;
    }
    return out;
}

FramChannelBoxes framPresetBoxes(FramPreset preset) {
    switch (preset) {
        case FramPreset::BeforeAdjustment:
            // The before-adjustment preset sets all three boxes; the other two set only dist and
            // leave level and agc alone.
            return FramChannelBoxes{false, true, false};
        case FramPreset::BeforeCorrection:
            return FramChannelBoxes{true, std::nullopt, std::nullopt};
        case FramPreset::Shipping:
            return FramChannelBoxes{true, std::nullopt, std::nullopt};
    }
    // Reached only for a value that is not a listed enumerator; all three boxes are then left as
    // they are.
    return {};
}

std::optional<FramPreset> framPresetByName(std::string_view name) {
    if (name == "before-adjustment") return FramPreset::BeforeAdjustment;
    if (name == "before-correction") return FramPreset::BeforeCorrection;
    if (name == "shipping") return FramPreset::Shipping;
    return std::nullopt;
}

const char* framPresetCaption(FramPreset preset) {
    switch (preset) {
        case FramPreset::BeforeAdjustment:
            return "調整前";
        case FramPreset::BeforeCorrection:
            return "補正前";
        case FramPreset::Shipping:
            return "出荷時";
    }
    return "";
}

}  // namespace avz
