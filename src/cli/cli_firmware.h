// avuzevi-cli "firmware": S-record conversion, the image check, the upload and "Cancel Update" from a shell.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "cli/cli_session.h"
#include "core/dialogs.h"
#include "core/port.h"
#include "core/pump.h"
#include "sensor/sensor_model.h"

namespace avz::cli {

struct FirmwareCli {
    const CliIo& io;
    Dialogs& dialogs;
    Pump& pump;
    std::vector<std::string> searchPorts;  // the ports detection searches
    std::string port;                      // the port "cancel" writes to (--port, else the simulated sensor)
    int baud = 19200;
    // Detection as the other commands run it, with --model applied.
    std::function<bool(CliSession&, SensorModel&)> detect;
};

// "firmware convert IN.mot", "firmware check IMAGE.kvr", "firmware upload IMAGE.kvr [--advanced LIST]
// [--delay MS]", "firmware cancel". Returns the exit code; 2 with why set on a usage error.
int runFirmware(const std::vector<std::string>& args, FirmwareCli& cli, std::string& why);

}  // namespace avz::cli
