// Reading and writing the persisted settings.
#include "app/settings.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace avz {

namespace {

// Zoom steps 0..32 give M_RATE 0..400 and magnifications 1.0..9.0.
constexpr int kMaxZoom = 32;
constexpr double kMinMRate = 0.0;
constexpr double kMaxMRate = 400.0;
constexpr double kMinMag = 1.0;
constexpr double kMaxMag = 9.0;

// An edge counts as outside when it is negative or lies fewer than 50 pixels inside the limit:
// with a limit of 1024, 974 stays and 975 resets.
bool outside(int edge, int limit) {
    return edge < 0 || edge > limit - 50;
}

}  // namespace

MainSettingsRead readMainSettings(const SettingsStore& store, bool languageBefore) {
    MainSettingsRead r;
    // Seeding the language means a failure before "Language" is read still keeps the caller's
    // language.
    r.values.languageJapanese = languageBefore;
    MainSettings& v = r.values;
    // Keeps the language as it stands at the moment of failure, whether seeded or just read, and
    // resets every other value to its default.
    auto fail = [&r] {
        const bool language = r.values.languageJapanese;
        r.values = MainSettings{};
        r.values.languageJapanese = language;
        r.complete = false;
        return r;
    };
    // Stores the value only when the store has one; the return value tells the caller whether it
    // was present.
    auto readInt = [&](const char* name, int& out) {
        const auto x = store.readInt(name);
        if (x) out = *x;
        return x.has_value();
    };
    auto readDouble = [&](const char* name, double& out) {
        const auto x = store.readDouble(name);
        if (x) out = *x;
        return x.has_value();
    };
    // The view's zoom values as zooming can leave them; anything else (a damaged file, NaN) would reach the
    // view's pixel arithmetic, so it counts as a failed read.
    auto readZoomDouble = [&](const char* name, double& out, double low, double high) {
        // readDouble may already have stored an out-of-range value in out; fail() then replaces it
        // with the default.
        return readDouble(name, out) && std::isfinite(out) && out >= low && out <= high;
    };
    // Because of short-circuit order, reading stops at the first missing or bad value; a ZOOM of
    // 33 fails only after M_RATE has already been read.
    if (!readInt("Left", v.left) || !readInt("Top", v.top) || !readInt("Height", v.height) ||
        !readInt("Width", v.width) || !readZoomDouble("M_RATE", v.mRate, kMinMRate, kMaxMRate) ||
        !readInt("ZOOM", v.zoom) || v.zoom < 0 || v.zoom > kMaxZoom)
        return fail();
    int language = 0;
    if (!readInt("Language", language)) return fail();
    // Every stored value other than 1 means not Japanese.
    v.languageJapanese = language == 1;
    if (!readZoomDouble("MAG_X", v.magX, kMinMag, kMaxMag) || !readZoomDouble("MAG_Y", v.magY, kMinMag, kMaxMag))
        return fail();
    r.complete = true;
    return r;
}

void correctMainPlacement(MainSettings& s, int clientWidth, int clientHeight) {
    if (outside(s.left, clientWidth)) s.left = 0;
    if (outside(s.top, clientHeight)) s.top = 0;
    // A height below 100 or a width below 200 is replaced by 500, which is larger than either
    // minimum.
    if (s.height < 100) s.height = 500;
    if (s.width < 200) s.width = 500;
}

bool writeAllSettings(SettingsStore& store, const AllSettings& all) {
    bool ok = true;
    // The write call comes first, so every value is still written after a refusal; once any write
    // fails, ok stays false.
    auto wi = [&](const char* name, int value) { ok = store.writeInt(name, value) && ok; };
    auto wd = [&](const char* name, double value) { ok = store.writeDouble(name, value) && ok; };
    const MainSettings& m = all.main;
    wi("Left", m.left);
    wi("Top", m.top);
    wi("Height", m.height);
    wi("Width", m.width);
    wd("M_RATE", m.mRate);
    wi("ZOOM", m.zoom);
    wi("Language", m.languageJapanese ? 1 : 0);
    wd("MAG_X", m.magX);
    wd("MAG_Y", m.magY);
    auto window = [&](WindowKind kind, const WindowSettings& s) {
        const WindowNames n = windowSettingNames(kind);
        wi(n.left, s.left);
        wi(n.top, s.top);
        // Kinds whose names carry no height entry store only their position.
        if (n.height) {
            wi(n.height, s.height);
            wi(n.width, s.width);
        }
        if (kind == WindowKind::Waveform) {
            // A field text that is not a number is written as 140.0 or 100.0 instead, so the other
            // values still get written.
            wd("std_APD", parseFieldNumber(s.stdApdText).value_or(140.0));
            wd("Mag_Rate", parseFieldNumber(s.magRateText).value_or(100.0));
        }
    };
    window(WindowKind::DataRecord, all.dataRecord);
    window(WindowKind::Version, all.version);
    window(WindowKind::Waveform, all.waveform);
    window(WindowKind::Fram, all.fram);
    window(WindowKind::IoCheck, all.ioCheck);
    window(WindowKind::NumericInput, all.numericInput);
    window(WindowKind::Correction, all.correction);
    return ok;
}

}  // namespace avz
