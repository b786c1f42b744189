// The program from its arguments to its exit code: the seams, the optional simulated sensor, the windows, the
// start-up search and the event loop. main() runs it; tests run it with a few seams of their own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/app_windows.h"
#include "app/guarded_application.h"
#include "core/dialogs.h"

namespace avz {

struct ProgramSeams {
    // Every message box and file dialog, the error box of an exception included; the real ones when null.
    Dialogs* dialogs = nullptr;
    // The system's serial ports; QSerialPortInfo's when empty.
    std::function<std::vector<std::string>()> systemPorts;
    // Runs once every window exists, before the window shows and the start-up search begins.
    std::function<void(AppWindows&)> started;
};

// args without the program's name. Returns the exit code: 0, or 1 after an error (an unwritable snapshot, an
// exception that reached the event loop).
int runProgram(GuardedApplication& app, std::vector<std::string> args, const ProgramSeams& seams = {});

}  // namespace avz
