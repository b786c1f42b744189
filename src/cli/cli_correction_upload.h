// avuzevi-cli "correction upload": the correction tables of a computed workbook written into the sensor.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_firmware.h"

namespace avz::cli {

// "correction upload WORKBOOK.xlsx [--sensor S0500000]" (the words after "correction"): detection, then
// "Upload " and its steps; prints "degree: N" once the fit is chosen and "blocks: 154" when the end command
// is accepted. A model without correction tables prints "not available for MODEL". Returns the exit code; 2
// with why set on a usage error.
int correctionUpload(const std::vector<std::string>& args, FirmwareCli& cli, std::string& why);

}  // namespace avz::cli
