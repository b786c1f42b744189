// avuzevi-cli "correction capture", "correction create", "correction save" and "templates": the correction
// workbench's capture, its exports and the shipped templates from a shell.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/port.h"
#include "core/pump.h"
#include "link/reader_loop.h"
#include "sensor/sensor_model.h"
#include "tools/correction_workbench.h"

namespace avz::cli {

struct CorrectionArgs {
    enum class Kind { Capture, Create, Save };
    Kind kind = Kind::Capture;
    std::string table;         // --table T.tsv
    std::string templatePath;  // create: --template T.xlsx
    std::string outPath;       // create, save: OUT.xlsx
    int item = 0;              // capture: --item 1..6
    int row = 0;               // capture: --row 1..42
    CorrectionDataType type = CorrectionDataType::Hosei;
    std::optional<CaptureWave> wave;
    std::string step;          // --step: the Step field's text; empty: the model's front step
    bool origin = false;       // --origin: "Origin Data"
    std::string sensor = "S0500000";
};

// The arguments after "correction". False with why on a usage error.
bool parseCorrectionArgs(const std::vector<std::string>& args, CorrectionArgs& out, std::string& why);

inline constexpr int kCaptureReplyLimit = 100;
inline constexpr int kCaptureQuietMs = 9000;
inline constexpr const char* kNoCorrectionAverageText = "No correction average from the sensor.";

// The table file: the text "Save as.." makes of the whole table. A missing file gives a new table; a file
// that is no correction table is reported (caption "ERROR") and gives nothing.
std::optional<CorrectionTable> loadCorrectionTable(const std::string& path, bool missingIsNew, Dialogs& dialogs);

// capture (after detection): the workbench set up as the window would be (Step, data type, item, wave, mode,
// row), polling through the reader loop with "Hosei" checked until an average lands in the row; the table
// file updated; prints "average: " and the block's 15 cells, then "rejected: N". Exit 1 after 100 answers to
// the capture request (or kCaptureQuietMs without one) without an average.
int correctionCapture(Link& link, Pump& pump, LinkFlags& flags, const SensorModel& model, const CorrectionArgs& args,
                      Dialogs& dialogs, const Clock& clock, std::FILE* out, std::FILE* err);

// create and save: "Create" into the template and "Save as.." into a new workbook, with the table file's
// table. OUT must not exist nor be the template.
int correctionFiles(const CorrectionArgs& args, Pump& pump, Dialogs& dialogs, const Clock& clock);

// templates DIR: writes the shipped templates into DIR (made when missing); refuses files that exist.
int templatesCommand(const std::vector<std::string>& args, Dialogs& dialogs, std::FILE* out, std::string& why);

}  // namespace avz::cli
