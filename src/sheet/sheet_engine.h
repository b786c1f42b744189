// The optional spreadsheet engine that computes formulas: LibreOffice (soffice) or gnumeric (ssconvert), run
// headless on a copy of the workbook.
#pragma once

#include <string>

#include "core/spreadsheet.h"

namespace avz {

class Pump;

enum class EngineKind { None, Soffice, Ssconvert };

struct SheetEngine {
    EngineKind kind = EngineKind::None;
    std::string program;  // the executable's path
    std::string problem;  // why a setting names no usable engine
};

inline constexpr const char* kEngineVariable = "AVZ_SPREADSHEET_ENGINE";
inline constexpr const char* kNoEngineReason =
    "No spreadsheet engine to compute formulas: install libreoffice-calc-nogui (soffice) or gnumeric "
    "(ssconvert).";
inline constexpr int kEngineTimeoutMs = 120000;

// setting: the value of AVZ_SPREADSHEET_ENGINE (null when unset): "soffice", "ssconvert", "none" or the path
// of an engine (a name holding "ssconvert" runs as ssconvert, any other as soffice). Unset or empty: soffice,
// else ssconvert, found on searchPath (PATH's value).
SheetEngine findSheetEngine(const char* setting, const char* searchPath);

// Recalculates the workbook `input` into `output` (both .xlsx) in workDir, a private folder. The engine is
// killed after timeoutMs, or when the pump says the program is closing; the pump turns while it runs. A
// failure's reason carries what the engine printed.
SheetStatus runSheetEngine(const SheetEngine& engine, const std::string& workDir, const std::string& input,
                           const std::string& output, int timeoutMs, Pump* pump);

}  // namespace avz
