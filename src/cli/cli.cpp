// Command dispatch of avuzevi-cli.
#include "cli/cli.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>

#include "areas/area_file.h"
#include "areas/area_transfer.h"
#include "areas/numeric_input.h"
#include "cli/cli_angles.h"
#include "cli/cli_areas.h"
#include "cli/cli_firmware.h"
#include "cli/cli_io.h"
#include "cli/cli_correction.h"
#include "cli/cli_correction_upload.h"
#include "cli/cli_fram.h"
#include "cli/cli_inspect.h"
#include "cli/cli_record.h"
#include "cli/cli_session.h"
#include "cli/cli_sheet.h"
#include "core/whole_number.h"
#include "sensor/detection.h"
#include "sensor/sensor_catalogue.h"
#include "sensor/version_record.h"
#include "cli/console_dialogs.h"
#include "core/sleep_pump.h"
#include "link/exchange.h"
#include "link/port_list.h"
#include "link/serial_link.h"
#include "sim/pty_server.h"

namespace avz::cli {

namespace {

// The global options gathered before the command word; a field keeps its default when its option
// is not given. Only the first --port is used by send, firmware and correction upload, while
// detectSensor searches one port alone only when exactly one --port was named.
struct Global {
    std::vector<std::string> ports;
    // Checked on parsing: first as a whole number from 1 to 10000000, then against the link's
    // supported speeds, so a value such as 9600 stops with a usage error.
    int baud = 19200;
    bool yes = false;
    // Empty means no simulated sensor. Plain --simulate gives "KVR-38PT", --simulate=NAME gives
    // NAME, and the last of several such options wins.
    std::optional<std::string> simulate;
    // Parsed within 1..3600000; record raises it to at least 3000 before use.
    int timeoutMs = 1000;
    // Checked against sensorMenuChoices() while parsing, so chooseModel later finds a matching
    // entry. Empty keeps the detected model as it is.
    std::string modelCaption;  // a Sensor menu entry chosen after detection
};

// Printed to stdout by --help and to stderr after every usage error, so it should describe the
// commands and options that run below accepts.
const char* kHelp =
    "usage: avuzevi-cli [global options] COMMAND [arguments]\n"
    "\n"
    "global options:\n"
    "  --port PATH          serial port of the sensor (repeatable; the first is used)\n"
    "  --baud N             line speed: 19200, 57600 or 115200 (default 19200)\n"
    "  --yes                answer Yes/OK to every question (without it and without a terminal every\n"
    "                       question is answered No/Cancel, and a line says so)\n"
    "  --simulate[=MODEL]   serve a simulated sensor (default KVR-38PT) and list it among the ports\n"
    "  --timeout MS         how long to wait for a reply (default 1000)\n"
    "  --model CAPTION      after detection, choose the model as the Sensor menu entry CAPTION does\n"
    "                       (\"KVR-W61\", \"LDM-HC\", ...)\n"
    "\n"
    "commands:\n"
    "  ports                list the ports, one a line, in the order of the Port menu\n"
    "  send TEXT            send TEXT (\\n escapes expanded) and print the reply in joined form\n"
    "  detect               find the sensor: on a single --port alone (500 ms a speed), else on all ports;\n"
    "                       prints port:, baud: and model: lines, then the six version texts (VEND, PROD,\n"
    "                       FIRM, PROT, SERI, STAT), one a line\n"
    "  scan [--count N]     detect, then poll N scans (default 1) and print each: the area-state digit and\n"
    "                       one distance a step, TAB-separated, one scan a line\n"
    "  areas read OUT.ara   read the sensor's areas and save them to a new area file\n"
    "  areas write IN.ara   open an area file and write the areas it gives to the sensor; the others are\n"
    "                       read from the sensor first and go back unchanged\n"
    "  areas show IN.ara    print the areas an area file gives, one a line; ranges are checked against the\n"
    "                       --model, or the sensor detected with --port or --simulate, else 10000 mm;\n"
    "                       a value corrected on the way is said on stderr\n"
    "  record --scans N [--interval MS] OUT.xls\n"
    "                       detect, record N scans (1..250) at the interval (default 10) and save them\n"
    "                       to the new file OUT.xls with the header lines\n"
    "  play-info FILE       read a recorded-data file and print its model and frame count\n"
    "  firmware convert IN.mot\n"
    "                       convert an S-record file into a new firmware image beside it (.mot -> .kvr)\n"
    "  firmware check IMAGE.kvr\n"
    "                       check a firmware image; prints blocks: N and range: 0xFIRST..0xLAST\n"
    "  firmware upload IMAGE.kvr [--advanced LIST] [--delay MS]\n"
    "                       detect, then write the image into the sensor's flash (standard protection, or\n"
    "                       --advanced with the comma list of C0000, D0000, FA000, FE000 to be written;\n"
    "                       MS 0, 5, 10, 20, 30, 40 or 50); reconnects afterwards and prints model:\n"
    "  firmware cancel      write the update's cancel to --port at --baud (a sensor left in update mode)\n"
    "  io [--count N]       detect, then poll with \"I/O Check\" checked and print N reports (default 1):\n"
    "                       raw:, input1: .. input5: (value and box), output1: .. output3:, state:, area:\n"
    "  io set [inputK=on|off|auto ...] [outputK=on|off|auto ...]\n"
    "                       force inputs 1..5 and outputs 1..3 on or off (others auto: the sensor's own)\n"
    "  io malfunction on|off|auto\n"
    "                       force the malfunction signal, or leave it to the sensor\n"
    "  io release           hand every input and output back to the sensor\n"
    "  inspect --samples N [--step TEXT] [--kind origin|hosei|old] [--std-apd TEXT] [--m-rate TEXT]\n"
    "          [--group REFLECTOR/DISTANCE ...] [--set-fram] [--save OUT]\n"
    "                       detect, open the waveform window and start the inspection of one step (default\n"
    "                       the model's front step, kind origin; the step is checked as the window's Step\n"
    "                       field checks it) and print N samples (\"sample\", count, values), then the grid\n"
    "                       (\"grid\", row, six cells), \"result\" and \"setting-parameter\". Each --group\n"
    "                       (\"RETRO/3.2m\", \"OHT/5.0m\", \"White Sheet/6.2m\", ...) selects its reflector,\n"
    "                       clicks its distance, prints \"group\" and takes N samples for the reflector\n"
    "                       sheet; then the sheet (\"sheet\", EditK, text). --set-fram runs \"Set FRAM \"\n"
    "                       (model and 5 m box as detected) and prints the result fields (\"set-fram\",\n"
    "                       LabeledEditK, label, text) and the FRAM words it computed (\"fram\", word,\n"
    "                       text); --save exports the sheet to the new workbook OUT\n"
    "  inspect-record --rows R [--real-time] [--step TEXT] [--kind ...] OUT.xls\n"
    "                       as inspect, arm the correction data record (\"Real Time\" if asked), record\n"
    "                       R rows (1..10799) and save them to the new file OUT.xls\n"
    "  fram read OUT.txt|-  read the FRAM block into a new FRAM file (64 lines of four hexadecimal digits),\n"
    "                       or to stdout with -\n"
    "  fram write IN.txt    write a FRAM file's block to the sensor, read it back and compare:\n"
    "                       \"verified: 64 words\" or each differing word as \"word N: file XXXX sensor YYYY\"\n"
    "  fram diff IN.txt     print the words in which the sensor differs from the file (exit 1 when any)\n"
    "  fram preset before-adjustment|before-correction|shipping\n"
    "                       read the block, apply the preset for the model, write and verify it\n"
    "  mode get             read the KVR-W61 mode words: range, median, median mode, error code and codes\n"
    "  mode set --range 90|180 [--median 6|7|8] [--median-mode normal|special]\n"
    "                       (model KVR-W61) apply a mode, read the areas, print the mode read back\n"
    "  mode clear-error     write 0000 into the error code word and print it read back\n"
    "  sheet cell FILE ROW COLUMN\n"
    "                       print a cell of the workbook's active sheet as an integer (a formula's computed\n"
    "                       value); COLUMN as a number or letters\n"
    "  sheet paste TEXTFILE [--template FILE] OUT\n"
    "                       paste the TAB/LF table of TEXTFILE into a new workbook (or the template, at its\n"
    "                       current cell) and save it as the new file OUT (.xls: TAB text, else .xlsx)\n"
    "  correction capture --table T.tsv --item K --row R [--type hosei|seido|io-sync]\n"
    "                       [--wave f0|f1|both] [--step NNN] [--origin]\n"
    "                       detect, choose Step, data type, item K (1..6), wave, mode and row R (1..42)\n"
    "                       as the correction workbench would, poll until an average lands in row R, save\n"
    "                       the table to T.tsv (made when missing) and print \"average:\" with the item's\n"
    "                       15 cells and \"rejected:\" with the samples the filters kept out\n"
    "  correction create --table T.tsv --template T.xlsx [--sensor S0500000] OUT.xlsx\n"
    "                       paste the table's export (rows 0-17, the date, the sensor number) into the\n"
    "                       template and save it as the new workbook OUT.xlsx\n"
    "  correction save --table T.tsv OUT.xlsx\n"
    "                       paste the whole table into a new workbook OUT.xlsx\n"
    "  correction upload WORKBOOK.xlsx [--sensor S0500000]\n"
    "                       detect; read the computed correction workbook, choose the first fit within\n"
    "                       the accuracy limit (prints \"degree:\"), write the tables and the sensor number\n"
    "                       into the flash at 19200 baud with read-back (prints \"blocks: 154\")\n"
    "  templates DIR        write the shipped templates M0000_HOSEI.xlsx and M0000_ANGLE.xlsx into DIR\n"
    "  angles export [--record 38PT|17HC] [--template PATH] OUT.xlsx\n"
    "                       read both series of 100 angle records (\"LDM-38PT\": 770 words, \"LDM-17HC\": 727)\n"
    "                       into the angle template (the shipped M0000_ANGLE.xlsx unless given) and save it\n"
    "                       as the new workbook OUT (\".xlsx\" added to a name without one); prints\n"
    "                       \"first: N/100\" and \"second: M/100\"; exit 1 when a record is missing (saved all\n"
    "                       the same)\n"
    "\n"
    "Messages go to stderr as [CAPTION] TEXT (a plain message as its text alone). Exit 0 done, 1 failed,\n"
    "2 usage.\n";

// Every usage error goes through here. It writes the reason and the help text, then returns 2,
// which callers pass straight back as the usage exit code.
int usage(const CliIo& io, const std::string& why) {
    std::fprintf(io.err, "avuzevi-cli: %s\n%s", why.c_str(), kHelp);
    return 2;
}

// The window-side needs of the area transfer, for a program without windows.
class CliAreaHost : public AreaTransferHost {
public:
    // Holds references only. In run the table, model and dialogs are locals of the same block as
    // the host, so they live at least as long as the host does.
    CliAreaHost(AreaTable& table, const SensorModel& model, Dialogs& dialogs)
        : m_table(table), m_model(model), m_dialogs(dialogs) {}

    // There is no window state to report: the link counts as connected at all times and the
    // non-Japanese choice is given.
    bool connected() const override { return true; }
    bool japanese() const override { return false; }
    // The window hooks of the transfer have nothing to act on without windows and do nothing.
    void closeIoCheckWindow() override {}
    // "Set Area" on the current area, area 1, as the numeric window holds it after the file was opened: its
    // fields are checked in order with their messages and, when all are valid, committed into the area.
    bool setArea() override {
        // Slot 0 is area 1. The fields are loaded from it, so the check sees exactly what the area
        // file put there.
        AreaPattern& area = m_table.slots[0];
        NumericAreaFields fields;
        fields.load(area);
        // The limits come from the chosen model's maxRange and scanAngle. An invalid field shows
        // its message through dialogs and returns false before anything is committed, so the area
        // keeps the values it was loaded with.
        if (!checkAllFields(fields, NumericLimits{m_model.maxRange, m_model.scanAngle}, m_dialogs).allValid)
            return false;
        // Reached only when every field passed, and commits them back into the same slot.
        fields.commitInto(area, m_model.maxRange);
        return true;
    }
    // Progress and watchdog reports have no display in this program and are dropped.
    void refreshCurrentArea() override {}
    void setWatchdogExpired() override {}
    void setProgressMax(int) override {}
    void setProgress(int) override {}

private:
    // References into run's locals, as set by the constructor.
    AreaTable& m_table;
    const SensorModel& m_model;
    Dialogs& m_dialogs;
};

// A simulated sensor on a pseudo terminal for the life of the command.
struct Simulation {
    // The sensor is declared before the server built on it. Members are destroyed in reverse
    // order, so the server is torn down before the sensor it was given.
    std::unique_ptr<sim::SimulatedSensor> sensor;
    std::unique_ptr<sim::PtyServer> server;
};

// The manual choice of the Sensor menu, as its entry would make it.
void chooseModel(const std::string& caption, SensorModel& model) {
    // No --model given: the detected model stays unchanged.
    if (caption.empty()) return;
    // applyMenuChoice takes this flag as well. Its value is not used afterwards.
    bool autoDetect = true;
    // Each entry whose caption matches is applied to the model. The caption was checked to exist
    // while parsing, so at least one entry matches.
    for (const auto& c : sensorMenuChoices())
        if (c.caption == caption) applyMenuChoice(c, model, autoDetect);
}

// The caption of port-open failures, shared by send and detectSensor.
const char* kComErrorCaption = "COM ERROR";

// Wraps the link's reason, for example "busy" gives "COM ERROR 3:: COULD NOT OPEN PORT (busy)".
std::string couldNotOpenText(const std::string& why) {
    return "COM ERROR 3:: COULD NOT OPEN PORT (" + why + ")";
}

// Detect one port on a single --port, else Detect all ports; then the model chosen with --model if any. A
// sensor found incompatible was reported by identification already. Detection passes over a port it cannot
// open in silence; with one port named that is the whole answer, so its reason comes first.
bool detectSensor(CliSession& session, const std::vector<std::string>& namedPorts, const std::string& modelCaption,
                  SensorModel& model, Dialogs& dialogs) {
    // Exactly one --port gives a single-port detection. None, or several, searches the list built
    // in run from the named ports, the simulated one or the system's.
    const bool single = namedPorts.size() == 1;
    if (!(single ? session.detectOne(namedPorts.front()) : session.detect())) {
        // The open error is shown only for the single named port, and before the not-found
        // message.
        if (single && !session.openError().empty())
            dialogs.message(couldNotOpenText(session.openError()), kComErrorCaption, Buttons::Ok,
                            Icon::Error);
        // An incompatible sensor was already reported during identification, so the general
        // not-found message is skipped for it.
        if (session.identity().model.name != kIncompatibleModelName)
            dialogs.message(kSensorNotFoundText, kConnectionErrorCaption, Buttons::Ok, Icon::Error);
        return false;
    }
    // The detected model is taken first; --model may then change it through chooseModel.
    model = session.identity().model;
    chooseModel(modelCaption, model);
    return true;
}

}  // namespace

std::string expandEscapes(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A backslash at the very end has no following character to pair with, so it is copied as
        // it is.
        if (text[i] == '\\' && i + 1 < text.size()) {
            const char n = text[i + 1];
            if (n == 'n') { out += '\n'; ++i; continue; }
            if (n == 'r') { out += '\r'; ++i; continue; }
            if (n == 't') { out += '\t'; ++i; continue; }
            // The escaped backslash consumes both characters. Thus "\\\\n" yields a backslash
            // followed by a plain n, not a newline.
            if (n == '\\') { out += '\\'; ++i; continue; }
        }
        // Reached for ordinary characters and for a backslash whose following character is not one
        // of the four escapes.
        out += text[i];
    }
    return out;
}

// Parses the global options up to the first argument without a leading "--", takes that argument
// as the command, hands the remaining ones to it, and returns the exit code: 0 done, 1 failed, 2
// usage (fram diff returns 2 when detection fails).
int run(const std::vector<std::string>& args, const CliIo& io) {
    Global g;
    std::size_t i = 0;
    for (; i < args.size(); ++i) {
        const std::string& a = args[i];
        // The first argument without the prefix ends the global options, so options written after
        // the command word belong to that command.
        if (a.rfind("--", 0) != 0) break;
        // Consumes the next argument as the option's value by moving i forward, and returns false
        // when there is none, for example with --port as the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        std::string v;
        // Help goes to stdout with exit 0, even before any command is given.
        if (a == "--help" || a == "-h") {
            std::fprintf(io.out, "%s", kHelp);
            return 0;
        } else if (a == "--port") {
            if (!value(v)) return usage(io, "--port needs a path");
            // Each --port is appended in order. Their order decides the first port used and the
            // order in the port list.
            g.ports.push_back(v);
        } else if (a == "--baud") {
            if (!value(v) || !parseInt(v, 1, 10000000, g.baud) || !SerialLink::isSupportedBaud(g.baud))
                return usage(io, "--baud takes 19200, 57600 or 115200");
        } else if (a == "--yes") {
            g.yes = true;
        } else if (a == "--simulate") {
            // A later --simulate or --simulate=NAME replaces an earlier one.
            g.simulate = "KVR-38PT";
        } else if (a.rfind("--simulate=", 0) == 0) {
            // 11 is the length of "--simulate=". An empty name after the equals sign is a usage
            // error.
            g.simulate = a.substr(11);
            if (g.simulate->empty()) return usage(io, "--simulate= needs a model name");
        } else if (a == "--model") {
            if (!value(v)) return usage(io, "--model needs a Sensor menu caption");
            // True when any Sensor menu entry has exactly this caption.
            bool known = false;
            for (const auto& c : sensorMenuChoices()) known = known || c.caption == v;
            if (!known) return usage(io, "--model: no Sensor menu entry " + v);
            g.modelCaption = v;
        } else if (a == "--timeout") {
            // Accepts 1 to 3600000 milliseconds; zero or text gives the usage error.
            if (!value(v) || !parseInt(v, 1, 3600000, g.timeoutMs)) return usage(io, "--timeout takes milliseconds");
        } else {
            return usage(io, "unknown option " + a);
        }
    }
    // Options without a command after them, such as "--yes" alone, are a usage error.
    if (i >= args.size()) return usage(io, "no command given");
    const std::string command = args[i++];
    // Everything after the command word, options included, is left for that command to parse.
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());

    // Declared in run's own scope, so the simulated sensor keeps serving until run returns,
    // whatever the command.
    Simulation simulation;
    std::string simPath;
    if (g.simulate) {
        sim::SimOptions so;
        so.model = *g.simulate;
        // The simulated sensor takes the same --baud as the link that talks to it.
        so.baud = g.baud;
        simulation.sensor = std::make_unique<sim::SimulatedSensor>(so);
        simulation.server = std::make_unique<sim::PtyServer>(*simulation.sensor, sim::PtyOptions{});
        std::string error;
        // A simulator that cannot start is a failure (exit 1), not a usage error.
        if (!simulation.server->start(&error)) {
            std::fprintf(io.err, "avuzevi-cli: simulated sensor not available: %s\n", error.c_str());
            return 1;
        }
        // From here the simulator's pseudo-terminal path is used like a port path.
        simPath = simulation.server->path();
    }
    // The dialogs answer Yes/OK when --yes was given. Otherwise they are given the input stream
    // and write to stderr.
    ConsoleDialogs dialogs(g.yes, io.in, io.err);
    SleepPump pump;

    // Lists the named ports, the simulated one and the system's ports, the last only when the
    // caller supplied a way to list them.
    if (command == "ports") {
        if (!rest.empty()) return usage(io, "ports takes no arguments");
        const auto list = buildPortList(g.ports, simPath, io.systemPorts ? io.systemPorts() : std::vector<std::string>{});
        for (const auto& p : list) std::fprintf(io.out, "%s\n", p.c_str());
        return 0;
    }
    if (command == "send") {
        if (rest.size() != 1) return usage(io, "send takes one TEXT");
        // send talks to the first named port, else the simulator, with no detection and no speed
        // search: only --baud is used.
        const std::string port = !g.ports.empty() ? g.ports.front() : simPath;
        if (port.empty()) return usage(io, "send needs --port PATH");
        SerialLink link;
        if (!link.open(port, g.baud)) {
            printMessage(io.err, couldNotOpenText(link.lastError()), kComErrorCaption);
            return 1;
        }
        ReceiveOptions ro;
        ro.timeoutMs = g.timeoutMs;
        // The text is escape-expanded first. A receive that does not end in Done is reported with
        // the timeout and gives exit 1.
        const Transaction t = transact(link, pump, expandEscapes(rest[0]), ro);
        if (t.end != ReceiveEnd::Done) {
            printReceiveFailure(io.err, t.end, g.timeoutMs);
            return 1;
        }
        std::fprintf(io.out, "%s\n", t.reply.c_str());
        return 0;
    }
    // The ports detection searches: those named, else the simulated sensor, else all of the system's.
    const std::vector<std::string> searchPorts =
        !g.ports.empty() || !simPath.empty()
            ? buildPortList(g.ports, simPath, {})
            : buildPortList({}, "", io.systemPorts ? io.systemPorts() : std::vector<std::string>{});
    // detect and scan share detection; scan then polls the sensor, defaulting to one scan.
    if (command == "detect" || command == "scan") {
        int scans = 1;
        if (command == "detect" && !rest.empty()) return usage(io, "detect takes no arguments");
        if (command == "scan") {
            // The only form accepted is "--count N" with N from 1 to 1000000. Any other argument
            // list is a usage error.
            if (rest.size() == 2 && rest[0] == "--count") {
                if (!parseInt(rest[1], 1, 1000000, scans)) return usage(io, "--count takes a number");
            } else if (!rest.empty()) {
                return usage(io, "scan takes [--count N]");
            }
        }
        SerialLink link;
        CliSession session(link, pump, dialogs, searchPorts);
        SensorModel model;
        // A failed detection has already shown its messages through dialogs, so only the exit code
        // is left to return.
        if (!detectSensor(session, g.ports, g.modelCaption, model, dialogs)) return 1;
        if (command == "detect") {
            const SensorVersionInfo info = session.versionInfo();
            std::fprintf(io.out, "port: %s\nbaud: %d\nmodel: %s\n", session.port().c_str(), session.baud(),
                         model.name.c_str());
            // The six texts print in the order VEND, PROD, FIRM, PROT, SERI, STAT, matching the
            // help text.
            for (const std::string* text : {&info.vend, &info.prod, &info.firm, &info.prot, &info.seri, &info.stat})
                std::fprintf(io.out, "%s\n", text->c_str());
            return 0;
        }
        // The exit code comes from printScans, which uses the flags of the session detection
        // found.
        return printScans(link, pump, session.flags(), model, scans, g.timeoutMs, io.out, io.err);
    }
    if (command == "sheet") {
        std::string why;
        const int rc = sheetCommand(rest, dialogs, io.out, why);
        // A 2 from the command means a usage error whose reason is in why, so the help text is
        // printed too.
        return rc == 2 ? usage(io, why) : rc;
    }
    if (command == "templates") {
        std::string why;
        const int rc = templatesCommand(rest, dialogs, io.out, why);
        return rc == 2 ? usage(io, why) : rc;
    }
    // Tested before the general correction branch, so parseCorrectionArgs never sees "upload".
    if (command == "correction" && !rest.empty() && rest[0] == "upload") {
        const std::string port = !g.ports.empty() ? g.ports.front() : simPath;
        FirmwareCli upload{
            io, dialogs, pump, searchPorts, port, g.baud, [&](CliSession& session, SensorModel& model) {
                return detectSensor(session, g.ports, g.modelCaption, model, dialogs);
            }};
        std::string why;
        const int code = correctionUpload(rest, upload, why);
        return code == 2 ? usage(io, why) : code;
    }
    if (command == "correction") {
        CorrectionArgs correctionArgs;
        std::string why;
        if (!parseCorrectionArgs(rest, correctionArgs, why)) return usage(io, why);
        SystemClock clock;
        // create and save work on files only and return without opening any port.
        if (correctionArgs.kind != CorrectionArgs::Kind::Capture)
            return correctionFiles(correctionArgs, pump, dialogs, clock);
        SerialLink link;
        CliSession session(link, pump, dialogs, searchPorts);
        SensorModel model;
        if (!detectSensor(session, g.ports, g.modelCaption, model, dialogs)) return 1;
        return correctionCapture(link, pump, session.flags(), model, correctionArgs, dialogs, clock, io.out, io.err);
    }
    if (command == "angles") {
        AnglesArgs anglesArgs;
        std::string why;
        if (!parseAnglesArgs(rest, anglesArgs, why)) return usage(io, why);
        std::string workbook;
        // The workbook is prepared before detection, so a problem with the files fails before the
        // sensor is asked anything.
        if (!prepareAnglesExport(anglesArgs, workbook, dialogs)) return 1;
        SerialLink link;
        CliSession session(link, pump, dialogs, searchPorts);
        SensorModel model;
        if (!detectSensor(session, g.ports, g.modelCaption, model, dialogs)) return 1;
        return anglesExport(link, pump, anglesArgs, workbook, dialogs, io.out, io.err);
    }
    if (command == "play-info") {
        if (rest.size() != 1) return usage(io, "play-info takes FILE");
        return playInfo(rest[0], io.out, io.err);
    }
    if (command == "record") {
        RecordArgs recordArgs;
        std::string why;
        if (!parseRecordArgs(rest, recordArgs, why)) return usage(io, why);
        SerialLink link;
        CliSession session(link, pump, dialogs, searchPorts);
        SensorModel model;
        if (!detectSensor(session, g.ports, g.modelCaption, model, dialogs)) return 1;
        SystemClock clock;
        // The receive timeout is at least 3000 ms: --timeout 1000 gives 3000, while --timeout 5000
        // stays 5000.
        return recordToFile(link, pump, clock, model, recordArgs, std::max(g.timeoutMs, 3000), io.err);
    }
    if (command == "firmware") {
        const std::string port = !g.ports.empty() ? g.ports.front() : simPath;
        FirmwareCli firmware{io, dialogs, pump, searchPorts, port, g.baud,
                             [&](CliSession& session, SensorModel& model) {
                                 return detectSensor(session, g.ports, g.modelCaption, model, dialogs);
                             }};
        std::string why;
        const int code = runFirmware(rest, firmware, why);
        return code == 2 ? usage(io, why) : code;
    }
    if (command == "io") {
        IoCommand ioCommand;
        std::string why;
        if (!parseIoCommand(rest, ioCommand, why)) return usage(io, why);
        SerialLink link;
        CliSession session(link, pump, dialogs, searchPorts);
        SensorModel model;
        if (!detectSensor(session, g.ports, g.modelCaption, model, dialogs)) return 1;
        return runIoCommand(ioCommand, link, pump, dialogs, session.flags(), model, g.timeoutMs, io.out,
                            io.err);
    }
    if (command == "inspect" || command == "inspect-record") {
        const bool toRecord = command == "inspect-record";
        InspectArgs inspectArgs;
        std::string why;
        if (!parseInspectArgs(rest, toRecord, inspectArgs, why)) return usage(io, why);
        SerialLink link;
        CliSession session(link, pump, dialogs, searchPorts);
        SensorModel model;
        if (!detectSensor(session, g.ports, g.modelCaption, model, dialogs)) return 1;
        if (!toRecord)
            return inspect(link, pump, session.flags(), model, inspectArgs, g.timeoutMs, dialogs, session.fiveMeter(),
                           io.out, io.err);
        SystemClock clock;
        return inspectRecord(link, pump, session.flags(), model, inspectArgs, g.timeoutMs, clock, dialogs, io.out,
                             io.err);
    }
    if (command == "fram" || command == "mode") {
        FramRequest request;
        std::string why;
        // Arguments and files are checked before the sensor is asked anything.
        if (const int code = parseFramRequest(command, rest, request, why, io.err); code != 0)
            return code == 2 && !why.empty() ? usage(io, why) : code;
        // For diff, 1 already means "the sensor differs", so a failed detection returns 2 to keep
        // the two cases apart. Every other fram or mode request returns 1.
        const int failed = request.kind == FramRequest::Kind::Diff ? 2 : 1;
        SerialLink link;
        CliSession session(link, pump, dialogs, searchPorts);
        SensorModel model;
        if (!detectSensor(session, g.ports, g.modelCaption, model, dialogs)) return failed;
        return runFramRequest(request, FramSessionParts{link, pump, dialogs, session.flags(), model,
                                                        session.fiveMeter(), g.timeoutMs, io.out, io.err});
    }
    if (command == "areas") {
        // Exactly one verb and one file name. Anything else is a usage error.
        if (rest.size() != 2 || (rest[0] != "read" && rest[0] != "write" && rest[0] != "show"))
            return usage(io, "areas takes read OUT.ara, write IN.ara or show IN.ara");
        const std::string& verb = rest[0];
        const std::string& file = rest[1];
        SensorModel model;
        AreaTable table;
        // The areas are checked against, and travel in the layout of, the sensor found; show asks for one
        // only when a port or the simulated sensor is given.
        const bool wantSensor = verb != "show" || !g.ports.empty() || !simPath.empty();
        // The area file is made new only, so a name already taken is refused before the sensor is asked.
        if (verb == "read") {
            std::error_code ec;
            // symlink_status makes a dangling link count as taken as well. An error from the query
            // is caught in ec rather than thrown.
            if (std::filesystem::exists(std::filesystem::symlink_status(areaFileName(file), ec))) {
                dialogs.message(kAreaFileExists, kPlainCaption, Buttons::Ok, Icon::None);
                return 1;
            }
        }
        // A file that cannot be written is refused before the sensor is asked anything.
        AreaFileRead given;
        // The file is opened and checked before the port, and what it gives is kept in given for
        // the write below.
        if (verb == "write" && !checkAreaFile(file, dialogs, given)) return 1;
        SerialLink link;
        // The session is built even for show without a sensor; it is then never asked to detect
        // anything.
        CliSession session(link, pump, dialogs, searchPorts);
        if (wantSensor) {
            if (!detectSensor(session, g.ports, g.modelCaption, model, dialogs)) return 1;
        } else if (!g.modelCaption.empty()) {
            // No sensor but --model given: the default model is changed as that menu entry would
            // change it.
            chooseModel(g.modelCaption, model);
        } else {
            // Neither sensor nor --model: the default model's maxRange is used for the checks, and
            // stderr says which value.
            std::fprintf(io.err, "no model: ranges checked against %d mm\n", model.maxRange);
        }
        if (verb == "show") return showAreaFile(file, model, dialogs, io.out, io.err);
        // The number of areas transferred follows the model in use.
        table.count = model.areaCount;
        NoReader reader;
        ExchangeLock lock;
        CliAreaHost host(table, model, dialogs);
        // Gathers the link, pump, dialogs and the host above for the transfer functions, which
        // read and write the sensor through it.
        AreaTransferContext ctx{link, pump, dialogs, reader, lock, host};
        // write uses the areas checked from the file earlier, so the file is not opened a second
        // time.
        if (verb == "write") return writeAreasFromFile(file, given, ctx, table, model, io.err);
        // Only a complete read is saved; a partial read leaves no file and returns 1.
        if (areaRead(ctx, table, model) != AreaTransferResult::Complete) return 1;
        bool changed = false;
        // The changed flag is not used here. Only a result of Saved gives exit 0.
        return writeAreaFile(file, table, changed, dialogs) == SaveAreaResult::Saved ? 0 : 1;
    }
    // Reached by any command word none of the branches above handled.
    return usage(io, "unknown command " + command);
}

}  // namespace avz::cli
