// avuzevi-cli "angles export": the angle records read from the sensor and saved into the angle template.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "core/port.h"
#include "core/pump.h"
#include "tools/angle_export.h"

namespace avz::cli {

struct AnglesArgs {
    AngleAction action = AngleAction::Ldm38PT;  // --record 38PT|17HC
    std::string templatePath;                   // --template PATH; empty: the shipped angle template
    std::string outPath;                        // OUT.xlsx as given
};

// The arguments after "angles". False with why on a usage error.
bool parseAnglesArgs(const std::vector<std::string>& args, AnglesArgs& out, std::string& why);

// Resolves the template (the shipped one unless given) and the workbook's name, and refuses an OUT that
// exists or is the template, before the sensor is asked anything. False after a message.
bool prepareAnglesExport(AnglesArgs& args, std::string& workbook, Dialogs& dialogs);

// The export on an open link (after detection): prints "first: N/100" and "second: M/100", and on err each
// record that is missing and why. Exit 0 all records saved, 1 any missing (the workbook is still saved) or
// the save failed.
int anglesExport(Port& port, Pump& pump, const AnglesArgs& args, const std::string& workbook,
                 Dialogs& dialogs, std::FILE* out, std::FILE* err);

}  // namespace avz::cli
