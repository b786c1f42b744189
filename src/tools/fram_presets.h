// The FRAM editor's three preset value sets for the connected model, and the channel boxes each leaves
// behind.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace avz {

enum class FramPreset {
    BeforeAdjustment,  // "調整前"
    BeforeCorrection,  // "補正前"
    Shipping,          // "出荷時"
};

struct FramPresetValue {
    int word;
    std::uint16_t value;
    bool operator==(const FramPresetValue&) const = default;
};

// The words a preset sets for model (compared for exact equality; fiveMeter is the main window's
// "KVR-38PT-5m" box, which matters for "KVR-38PT" only), in word order.
std::vector<FramPresetValue> framPresetValues(FramPreset preset, std::string_view model, bool fiveMeter);

// The channel boxes a preset sets afterwards; a box without a value is left as it is.
struct FramChannelBoxes {
    std::optional<bool> dist, level, agc;
};
FramChannelBoxes framPresetBoxes(FramPreset preset);

// "before-adjustment", "before-correction", "shipping".
std::optional<FramPreset> framPresetByName(std::string_view name);
const char* framPresetCaption(FramPreset preset);

}  // namespace avz
