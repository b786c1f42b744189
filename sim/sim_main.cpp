// avuzevi-sim: serves the simulated sensor on a pseudo terminal and prints the terminal's path first.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "core/whole_number.h"
#include "sim/pty_server.h"
#include "sim/sim_control.h"
#include "sim/sim_fram.h"

namespace {
// Written only by the signal handler and read by the wait loop; volatile sig_atomic_t is the type
// a handler may set.
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }

// Writes to stderr and returns exit status 2, so each parse error can be written as "return
// usage(...)". "--help" calls it with nullptr and exits 0 instead.
int usage(const char* why) {
    if (why) std::cerr << "avuzevi-sim: " << why << "\n";
    std::cerr << "usage: avuzevi-sim [--model NAME] [--five-meter] [--baud 19200|57600|115200] [--pace]\n"
                 "                   [--link PATH] [--log PATH] [--reply-log PATH] [--drop PERCENT] [--corrupt PERCENT]\n"
                 "                   [--split] [--seed N]\n"
                 "                   [--only-baud 19200|57600|115200] [--control FIFO]\n"
                 "                   [--area-reject K] [--area-confirm-fail K] [--area-read-status K]\n"
                 "                   [--area-short-read K] [--silent COMMAND] [--silent-after N]\n"
                 "                   [--flash-out PATH] [--fw-reject-write ADDR once|always]\n"
                 "                   [--fw-corrupt-read ADDR] [--fw-erase-fail ADDR once|always]\n"
                 "                   [--fw-prepare D] [--fw-start-silent N] [--status-one PREFIX]\n"
                 "                   [--fram-word W HHHH] [--fram-error-code HHHH] [--fram-read-status C]\n"
                 "                   [--fram-read-short] [--fram-read-corrupt] [--fram-write-reject]\n"
                 "                   [--fram-echo-corrupt] [--fram-confirm-fail] [--fram-stuck W]\n"
                 "                   [--io-inputs 0..31] [--io-outputs 0..7] [--io-state 0|1]\n"
                 "                   [--io-status C|off] [--io-corrupt on|off] [--io-short on|off]\n"
                 "                   [--io-reject on|off]\n"
                 "                   [--inspect-samples FILE] [--inspect-fault hex|short|status|silent]\n"
                 "                   [--inspect-fault-every K] [--target MM] [--capture-offset N]\n"
                 "                   [--angle-words N] [--angle-silent S R] [--angle-short S R]\n"
                 "--flash-out: the flash (0xA0000..0xFFFFF, raw) goes to PATH at every $CE and at exit.\n"
                 "--only-baud: answer at that speed alone and refuse speed changes.\n"
                 "--control: read commands from FIFO (made when missing), one a line: model NAME [5m],\n"
                 "           drop N, silent on|off, unplug, replug,\n"
                 "           area-reject K|off, area-confirm-fail K|off, area-read-status K|off,\n"
                 "           area-short-read K|off, silent-command COMMAND [AFTER]|off,\n"
                 "           fw-reject-write ADDR once|always|off, fw-corrupt-read ADDR|off,\n"
                 "           fw-erase-fail ADDR once|always|off, fw-prepare D, fw-start-silent N,\n"
                 "           status-one PREFIX|off (update commands starting with PREFIX answer status 1),\n"
                 "           fram-word W HHHH, fram-error-code HHHH, fram-read-status C|off,\n"
                 "           fram-read-short|fram-read-corrupt|fram-write-reject|fram-echo-corrupt|\n"
                 "           fram-confirm-fail on|off, fram-stuck W|off,\n"
                 "           and the --io- settings without their dashes (io-inputs N ...),\n"
                 "           inspect-samples FILE|default, inspect-fault KIND EVERY|off,\n"
                 "           target MM|off, capture-offset N,\n"
                 "           angle-words N, angle-silent S R|off, angle-short S R|off.\n"
                 "--inspect-samples: answer inspection requests with these samples, one a line (15 or 21\n"
                 "           integers), cycled; --inspect-fault: make every K-th answer faulty (K from\n"
                 "           --inspect-fault-every, default 1).\n"
                 "--target: 15-field inspection answers follow a target at MM millimetres (Final = MM plus\n"
                 "           --capture-offset N, Dist0 = MM mod 2818, Dist1 = MM mod 3220, levels 7000, AGC\n"
                 "           400 + MM/100), wobbling by -2..2 with a sum of 0 over any 10 answers.\n"
                 "--angle-words: words of each angle record (\"$A2\", \"$A3\"; default 770); --angle-silent\n"
                 "           and --angle-short: record R of series S (1: \"$A2\", 2: \"$A3\", counted from \"$A1\")\n"
                 "           gets no answer, or comes one character short.\n";
    return 2;
}

}  // namespace

// Options are read left to right, and a repeated option overwrites the earlier one. Settings are
// collected first, and the sensor and server are built only after the whole command line is
// accepted.
int main(int argc, char** argv) {
    avz::sim::SimOptions sensorOptions;
    avz::sim::PtyOptions ptyOptions;
    std::string controlPath;
    std::vector<std::vector<std::string>> framLines;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, or gives nullptr at the end of argv. The
        // next argument is taken even if it looks like an option, so "--model --pace" names the
        // model "--pace".
        auto value = [&](const char* what) -> const char* {
            if (i + 1 >= argc) return nullptr;
            (void)what;
            return argv[++i];
        };
        if (a == "--model") {
            const char* v = value("NAME");
            if (!v) return usage("--model needs a name");
            sensorOptions.model = v;
        } else if (a == "--five-meter") {
            sensorOptions.fiveMeterMarker = true;
        } else if (a == "--baud") {
            const char* v = value("N");
            int b = 0;
            // parseInt first bounds the number to 0..1000000. Only the three listed speeds are
            // then accepted.
            if (!v || !avz::parseInt(v, 0, 1000000, b) || (b != 19200 && b != 57600 && b != 115200))
                return usage("--baud takes 19200, 57600 or 115200");
            sensorOptions.baud = b;
        } else if (a == "--only-baud") {
            const char* v = value("N");
            int b = 0;
            if (!v || !avz::parseInt(v, 0, 1000000, b) || (b != 19200 && b != 57600 && b != 115200))
                return usage("--only-baud takes 19200, 57600 or 115200");
            sensorOptions.onlyBaud = b;
        } else if (a == "--control") {
            const char* v = value("FIFO");
            if (!v) return usage("--control needs a path");
            controlPath = v;
        } else if (a == "--pace") {
            ptyOptions.pace = true;
        } else if (a == "--split") {
            ptyOptions.split = true;
        } else if (a == "--reply-log") {
            const char* v = value("PATH");
            if (!v) return usage("--reply-log needs a path");
            ptyOptions.replyLogPath = v;
        } else if (a == "--log") {
            const char* v = value("PATH");
            if (!v) return usage("--log needs a path");
            ptyOptions.logPath = v;
        } else if (a == "--link") {
            const char* v = value("PATH");
            if (!v) return usage("--link needs a path");
            ptyOptions.linkPath = v;
        } else if (a == "--drop" || a == "--corrupt") {
            const char* v = value("PERCENT");
            int p = 0;
            if (!v || !avz::parseInt(v, 0, 100, p)) return usage("a percentage from 0 to 100 is needed");
            (a == "--drop" ? sensorOptions.dropPercent : sensorOptions.corruptPercent) = p;
        } else if (a == "--seed") {
            const char* v = value("N");
            int s = 0;
            if (!v || !avz::parseInt(v, 0, 1 << 30, s)) return usage("--seed needs a number");
            // The same seed goes to the sensor and to the terminal server, so a run with "--seed
            // N" repeats the random choices of both.
            sensorOptions.seed = ptyOptions.seed = static_cast<unsigned>(s);
        } else if (a == "--area-reject" || a == "--area-confirm-fail" || a == "--area-read-status" ||
                   a == "--area-short-read") {
            const char* v = value("K");
            int k = 0;
            if (!v || !avz::parseInt(v, 1, 8, k)) return usage("an area block from 1 to 8 is needed");
            // The conditional expression is an lvalue, so one parse feeds whichever of the four
            // block fields the option names.
            auto& f = sensorOptions.areaFaults;
            (a == "--area-reject"         ? f.rejectBlock
             : a == "--area-confirm-fail" ? f.confirmFailBlock
             : a == "--area-read-status"  ? f.readStatusBlock
                                          : f.shortReadBlock) = k;
        } else if (a == "--silent") {
            const char* v = value("COMMAND");
            // An empty command is refused as well as a missing one.
            if (!v || !*v) return usage("--silent needs a command");
            sensorOptions.silentCommand = v;
        } else if (a == "--silent-after") {
            const char* v = value("N");
            // parseInt writes the count straight into silentAfter.
            if (!v || !avz::parseInt(v, 0, 1 << 30, sensorOptions.silentAfter)) return usage("--silent-after needs a count");
        } else if (a == "--flash-out") {
            const char* v = value("PATH");
            if (!v || !*v) return usage("--flash-out needs a path");
            sensorOptions.flashOutPath = v;
        } else if ((a.rfind("--fw-", 0) == 0 || a == "--status-one") &&
                   avz::sim::firmwareFaultArity(a.substr(2)) >= 0) {
            std::vector<std::string> words{a.substr(2)};
            for (int k = 0; k < avz::sim::firmwareFaultArity(words[0]) && i + 1 < argc; ++k)
                words.push_back(argv[++i]);
            const auto why = avz::sim::applyFirmwareFault(words, sensorOptions.firmwareFaults);
            if (why && !why->empty()) return usage(why->c_str());
        } else if (avz::sim::framOptionArguments(a) >= 0) {
            const int n = avz::sim::framOptionArguments(a);
            std::vector<std::string> line{a.substr(2)};
            for (int k = 0; k < n; ++k) {
                const char* v = value("ARG");
                if (!v) return usage((a + " needs " + std::to_string(n) + " argument(s)").c_str());
                line.push_back(v);
            }
            if (n == 0) line.push_back("on");
            framLines.push_back(line);
        } else if (a.rfind("--io-", 0) == 0) {
            // Every --io- option takes exactly one value and is handed to applyIoSetting without
            // its dashes. Nothing back means the verb was unknown, and any text means it was
            // refused.
            const char* v = value("VALUE");
            if (!v) return usage((a + " needs a value").c_str());
            const auto why = avz::sim::applyIoSetting({a.substr(2), v}, sensorOptions.io);
            if (!why || !why->empty()) return usage(why ? why->c_str() : ("unknown option " + a).c_str());
        } else if (a == "--inspect-samples") {
            const char* v = value("FILE");
            std::string why;
            // A later "--inspect-samples" replaces the samples of an earlier one, since the load
            // assigns the whole list.
            if (!v || !avz::sim::loadInspectSamples(v, sensorOptions.inspect.samples, why))
                return usage(v ? why.c_str() : "--inspect-samples needs a file");
        } else if (a == "--inspect-fault") {
            const char* v = value("KIND");
            const auto fault = v ? avz::sim::inspectFaultNamed(v) : std::nullopt;
            if (!fault) return usage("--inspect-fault takes hex, short, status or silent");
            // Only the kind is set here. The period comes from "--inspect-fault-every", so the two
            // options work in either order.
            sensorOptions.inspect.fault = *fault;
        } else if (a == "--inspect-fault-every") {
            const char* v = value("K");
            if (!v || !avz::parseInt(v, 1, 1000000, sensorOptions.inspect.faultEvery))
                return usage("--inspect-fault-every needs a count from 1");
        } else if (a == "--target" || a == "--capture-offset") {
            const char* v = value("MM");
            // Both options go through the capture control parser. A missing value is passed as an
            // empty word rather than refused here.
            const auto why = avz::sim::applyCaptureControl({a.substr(2), v ? v : ""}, sensorOptions.inspect.capture);
            if (!why || !why->empty()) return usage(why ? why->c_str() : "unknown option");
        } else if (a.rfind("--angle-", 0) == 0 && avz::sim::angleControlArity(a.substr(2)) >= 0) {
            std::vector<std::string> words{a.substr(2)};
            // Angle options are collected like the firmware ones. Here a missing result counts as
            // an error too, as well as a refusal text.
            for (int k = 0; k < avz::sim::angleControlArity(words[0]) && i + 1 < argc; ++k) words.push_back(argv[++i]);
            const auto why = avz::sim::applyAngleControl(words, sensorOptions.angle);
            if (!why || !why->empty()) return usage(why ? why->c_str() : "unknown option");
        } else if (a == "--help" || a == "-h") {
            usage(nullptr);
            return 0;
        } else {
            return usage(("unknown option " + a).c_str());
        }
    }

    // The sensor takes all collected options. The stored FRAM lines are then applied in
    // command-line order, and a refusal still exits through usage with status 2.
    avz::sim::SimulatedSensor sensor(sensorOptions);
    for (const auto& line : framLines)
        if (const auto why = avz::sim::applyFramControl(line, sensor); why && !why->empty())
            return usage(why->c_str());
    avz::sim::PtyServer server(sensor, ptyOptions);
    std::string error;
    if (!server.start(&error)) {
        std::cerr << "avuzevi-sim: " << error << "\n";
        return 1;
    }
    // The path is the first thing on stdout. endl flushes it, so a process reading a pipe gets it
    // at once.
    std::cout << server.path() << std::endl;
    // The channel is always built on the server but started only with "--control". If it fails to
    // start, the already running server is stopped before exiting.
    avz::sim::ControlChannel control(server);
    if (!controlPath.empty() && !control.start(controlPath, &error)) {
        std::cerr << "avuzevi-sim: " << error << "\n";
        server.stop();
        return 1;
    }

    // Handlers are installed only after startup succeeds. An interrupt, termination or hangup from
    // then on ends the wait loop below.
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    std::signal(SIGHUP, onSignal);
    // Whoever started the simulator may stop reading what it prints; that must not end it.
    std::signal(SIGPIPE, SIG_IGN);
    while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // The control channel, built on the server, is stopped before the server itself.
    control.stop();
    server.stop();
    // The final flash dump runs after both are stopped. Its failure is reported, but the exit
    // status stays 0.
    if (!sensorOptions.flashOutPath.empty() && !sensor.flash().dump(sensorOptions.flashOutPath))
        std::cerr << "avuzevi-sim: could not write " << sensorOptions.flashOutPath << "\n";
    return 0;
}
