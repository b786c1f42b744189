// avuzevi-cli "areas show" and "areas write": an area file read as the window reads it, with what the window
// leaves unsaid (a file that gives no area, a CR without LF) said on the error stream, and a write that
// changes only the areas the file gives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "areas/area_file.h"
#include "areas/area_transfer.h"
#include "core/dialogs.h"

namespace avz::cli {

inline constexpr const char* kAreaFileHoldsNoAreas = "AREA FILE HOLDS NO AREAS";

// Reads path into table. False after saying why: the reader's messages, a CR without LF as "AREA FILE MAY BE
// CURREPTED" with its line, a file that gives no value line as "AREA FILE HOLDS NO AREAS".
// Every value the user let the reader correct is said on err, so nothing shown or sent differs from the file
// unannounced.
bool readAreaFile(const std::string& path, AreaTable& table, std::int32_t maxRange, Dialogs& dialogs,
                  AreaFileRead& read, std::FILE* err);

// Checks the file before anything goes to the sensor: as readAreaFile, with every range question left for the
// reading that follows (none is asked here). given tells how much of the file there is.
bool checkAreaFile(const std::string& path, Dialogs& dialogs, AreaFileRead& given);

// "areas show IN.ara": the areas the file gives that the model holds, one a line: number, the seven points,
// output2, output3, PartitionShape and HalfHysteresis; ranges are checked against the model.
int showAreaFile(const std::string& path, const SensorModel& model, Dialogs& dialogs, std::FILE* out,
                 std::FILE* err);

// "areas write IN.ara", once the file was checked (given) and the sensor detected: the sensor's areas are
// read first unless the file gives every record the write sends, so an area the file does not name goes back
// as the sensor had it; then the file is read over them (range questions asked) and written.
int writeAreasFromFile(const std::string& path, const AreaFileRead& given, AreaTransferContext& ctx,
                       AreaTable& table, const SensorModel& model, std::FILE* err);

}  // namespace avz::cli
