// avuzevi-cli "io": the sensor's inputs and outputs from a shell, as the I/O check window shows and overrides
// them.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "core/port.h"
#include "core/pump.h"
#include "link/reader_loop.h"
#include "sensor/sensor_model.h"
#include "tools/io_check.h"

namespace avz::cli {

struct IoCommand {
    enum class Kind { Report, Set, Malfunction, Release };
    Kind kind = Kind::Report;
    int count = 1;  // reports to print
    IoOverrideBoxes boxes{IoBox::Grayed, IoBox::Grayed, IoBox::Grayed, IoBox::Grayed,
                          IoBox::Grayed, IoBox::Grayed, IoBox::Grayed, IoBox::Grayed};
    IoBox malfunction = IoBox::Grayed;
};

// The arguments after "io": nothing or "--count N"; "set" with inputK=on|off|auto and outputK=on|off|auto;
// "malfunction on|off|auto"; "release". False with why on a usage error.
bool parseIoCommand(const std::vector<std::string>& args, IoCommand& out, std::string& why);

// Runs the command against the sensor found (flags as detection left them). A model without areas is refused
// before anything is sent. Returns the exit code: 0 done, 1 failed.
int runIoCommand(const IoCommand& command, Link& link, Pump& pump, Dialogs& dialogs, LinkFlags& flags,
                 const SensorModel& model, int timeoutMs, std::FILE* out, std::FILE* err);

}  // namespace avz::cli
