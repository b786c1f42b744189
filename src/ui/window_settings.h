// The per-user value store, and the stored places of the secondary windows with the rules for reading them
// (order, fall-backs, position corrections): what every window needs to persist itself.
#pragma once

#include <optional>
#include <string>

namespace avz {

// The per-user value store. A read answers nothing when the value is missing or of another kind.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;

    virtual std::optional<int> readInt(const std::string& name) const = 0;
    virtual std::optional<double> readDouble(const std::string& name) const = 0;
    virtual bool writeInt(const std::string& name, int value) = 0;
    virtual bool writeDouble(const std::string& name, double value) = 0;
};

enum class WindowKind { DataRecord, Version, Waveform, Fram, IoCheck, NumericInput, Correction };

// The names a window's values are stored under; height and width are nullptr for windows that store no size.
struct WindowNames {
    const char* left;
    const char* top;
    const char* height;
    const char* width;
    int defaultHeight;
    int defaultWidth;
};
WindowNames windowSettingNames(WindowKind kind);

inline constexpr const char* kStdApdDefaultText = "140.0";
inline constexpr const char* kMagRateDefaultText = "100.0";

struct WindowSettings {
    int left = 0;
    int top = 0;
    bool hasSize = false;  // waveform and correction windows
    int height = 0;
    int width = 0;
    // Waveform window only: the texts of its "std_APD" and "Mag_Rate" fields.
    std::string stdApdText;
    std::string magRateText;
    bool operator==(const WindowSettings&) const = default;
};

WindowSettings defaultWindowSettings(WindowKind kind);

// Reads one window's values in their order; any failure gives that window's defaults. Then, except for the
// correction window, a left edge beyond the main window's client width - 50 or negative becomes 100, the top
// likewise; the waveform window's height below 100 and width below 200 become 400.
WindowSettings readWindowSettings(const SettingsStore& store, WindowKind kind, int mainClientWidth,
                                  int mainClientHeight);

// The number a field holds: decimal text with optional sign, fraction and exponent, surrounding spaces
// allowed.
std::optional<double> parseFieldNumber(const std::string& text);
// "140.0", "12.5": the text a field shows for a number.
std::string formatFieldNumber(double value);

}  // namespace avz
