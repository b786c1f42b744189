// Persisted settings of the main window, and the writing of every value; the secondary windows read theirs
// through ui/window_settings.h.
#pragma once

#include <optional>
#include <string>

#include "ui/window_settings.h"

namespace avz {

struct MainSettings {
    int left = 0;
    int top = 0;
    int height = 500;
    int width = 500;
    double mRate = 0.0;
    int zoom = 0;
    bool languageJapanese = false;
    double magX = 1.0;
    double magY = 1.0;
    bool operator==(const MainSettings&) const = default;
};

struct MainSettingsRead {
    MainSettings values;
    bool complete = false;  // every value was read; otherwise the defaults stand, "Language" as far as read
};

// Reads "Left", "Top", "Height", "Width", "M_RATE", "ZOOM", "Language", "MAG_X", "MAG_Y" in that order. The
// first failure stops the reading and brings back the defaults of everything but the language, which keeps
// the value it had: read before the failure, or languageBefore.
// A zoom value outside what zooming reaches (ZOOM 0..32, M_RATE 0..400, MAG_X and MAG_Y 1.0..9.0, NaN
// included) counts as a failure.
MainSettingsRead readMainSettings(const SettingsStore& store, bool languageBefore);

// A left edge beyond clientWidth - 50 or negative becomes 0, the top likewise against clientHeight - 50; a
// height below 100 and a width below 200 become 500.
void correctMainPlacement(MainSettings& s, int clientWidth, int clientHeight);

struct AllSettings {
    MainSettings main;
    WindowSettings dataRecord = defaultWindowSettings(WindowKind::DataRecord);
    WindowSettings version = defaultWindowSettings(WindowKind::Version);
    WindowSettings waveform = defaultWindowSettings(WindowKind::Waveform);
    WindowSettings fram = defaultWindowSettings(WindowKind::Fram);
    WindowSettings ioCheck = defaultWindowSettings(WindowKind::IoCheck);
    WindowSettings numericInput = defaultWindowSettings(WindowKind::NumericInput);
    WindowSettings correction = defaultWindowSettings(WindowKind::Correction);
};

// Writes every value. A waveform field that holds no number is written as its default (140.0 or 100.0), so
// one bad field never costs the other values. Returns false when the store refused a value.
bool writeAllSettings(SettingsStore& store, const AllSettings& all);

}  // namespace avz
