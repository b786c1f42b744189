// Stored places of the secondary windows, and the number texts of their fields.
#include "ui/window_settings.h"

#include <charconv>
#include <cmath>

namespace avz {

namespace {

// A left or top edge counts as outside when it is negative or lies in the last 50 pixels of the
// main client area. With a limit of 800, 750 passes and 751 does not.
bool outside(int edge, int limit) {
    return edge < 0 || edge > limit - 50;
}

}  // namespace

// Only the waveform and correction windows carry size names and default sizes. A value outside the
// enumeration gets empty names and zero sizes.
WindowNames windowSettingNames(WindowKind kind) {
    switch (kind) {
        case WindowKind::DataRecord:
            return {"DataRecordLeft", "DataRecordTop", nullptr, nullptr, 0, 0};
        case WindowKind::Version:
            return {"VersionDetailLeft", "VersionDetailTop", nullptr, nullptr, 0, 0};
        case WindowKind::Waveform:
            return {"WaveformLeft", "WaveformTop", "WaveformHeight", "WaveformWidth", 400, 400};
        case WindowKind::Fram:
            return {"FramLeft", "FramTop", nullptr, nullptr, 0, 0};
        case WindowKind::IoCheck:
            return {"IOLeft", "IOTop", nullptr, nullptr, 0, 0};
        case WindowKind::NumericInput:
            return {"NumericAreaLeft", "NumericAreaTop", nullptr, nullptr, 0, 0};
        case WindowKind::Correction:
            return {"HoseiLeft", "HoseiTop", "HoseiHeight", "HoseiWidth", 500, 500};
    }
    return {"", "", nullptr, nullptr, 0, 0};
}

// hasSize follows whether a height name exists. Only the waveform window gets the default field
// texts; every other kind keeps them empty.
WindowSettings defaultWindowSettings(WindowKind kind) {
    const WindowNames n = windowSettingNames(kind);
    WindowSettings s;
    s.hasSize = n.height != nullptr;
    s.height = n.defaultHeight;
    s.width = n.defaultWidth;
    if (kind == WindowKind::Waveform) {
        s.stdApdText = kStdApdDefaultText;
        s.magRateText = kMagRateDefaultText;
    }
    return s;
}

WindowSettings readWindowSettings(const SettingsStore& store, WindowKind kind, int mainClientWidth,
                                  int mainClientHeight) {
    const WindowNames n = windowSettingNames(kind);
    WindowSettings s = defaultWindowSettings(kind);
    // Values are read in a fixed order: left, top, height, width, then the two field numbers. The
    // first one missing ends the reading.
    const bool read = [&] {
        const auto left = store.readInt(n.left);
        if (!left) return false;
        const auto top = store.readInt(n.top);
        if (!top) return false;
        // s already holds some stored values before later reads can fail, which is why a failure
        // below resets all of s to the defaults, so no mix of stored and default values survives.
        s.left = *left;
        s.top = *top;
        if (n.height) {
            const auto height = store.readInt(n.height);
            if (!height) return false;
            const auto width = store.readInt(n.width);
            if (!width) return false;
            s.height = *height;
            s.width = *width;
        }
        if (kind == WindowKind::Waveform) {
            const auto apd = store.readDouble("std_APD");
            if (!apd) return false;
            const auto mag = store.readDouble("Mag_Rate");
            if (!mag) return false;
            s.stdApdText = formatFieldNumber(*apd);
            s.magRateText = formatFieldNumber(*mag);
        }
        return true;
    }();
    if (!read) s = defaultWindowSettings(kind);

    // The correction window keeps whatever place was stored, even a negative one.
    if (kind != WindowKind::Correction) {
        // With a client width of 1024, a stored left of 1000 is beyond 974 and becomes 100.
        if (outside(s.left, mainClientWidth)) s.left = 100;
        if (outside(s.top, mainClientHeight)) s.top = 100;
    }
    // This runs after a failed read too, but the 400 defaults already pass.
    if (kind == WindowKind::Waveform) {
        if (s.height < 100) s.height = 400;
        if (s.width < 200) s.width = 400;
    }
    return s;
}

// Only spaces are trimmed, not tabs. from_chars takes a leading '-' but not '+', so a '+' is
// skipped here by hand, and "+-5" or a lone "+" is refused. Text left over after the number, as in
// "12x", is refused, and "inf" and "nan" fail the finiteness check. For example " +12.5 " gives
// 12.5.
std::optional<double> parseFieldNumber(const std::string& text) {
    std::size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    if (b == e) return std::nullopt;
    const char* first = text.data() + b;
    const char* last = text.data() + e;
    if (*first == '+') {
        ++first;
        if (first == last || *first == '-') return std::nullopt;
    }
    double value = 0;
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec != std::errc() || ptr != last || !std::isfinite(value)) return std::nullopt;
    return value;
}

// to_chars writes the shortest text that reads back as the same value, so 140 gives "140" and gets
// ".0" appended. "1e+20" keeps its exponent form, and "inf" and "nan" contain 'n', so none of them
// gets ".0".
std::string formatFieldNumber(double value) {
    char buf[64];
    const auto [ptr, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0.0";
    std::string s(buf, ptr);
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}

}  // namespace avz
