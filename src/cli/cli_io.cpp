// avuzevi-cli "io" over the I/O check's cores: the reader loop with "I/O Check" checked for reports, and the
// override, malfunction and release exchanges.
#include "cli/cli_io.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "cli/console_dialogs.h"
#include "cli/shell_host.h"
#include "link/io_report.h"

namespace avz::cli {

namespace {

// The shortest time without a valid report before "io" gives up; a longer timeoutMs takes its
// place.
constexpr int kReportBoundMs = 9000;

// on: the signal forced on (unchecked); off: forced off (checked); auto: left to the sensor (grayed).
std::optional<IoBox> boxFor(const std::string& word) {
    // "on" forces the signal on as an unchecked box, "off" as a checked box, and "auto" leaves it
    // to the sensor as a grayed box. Any other word gives nullopt, which parseIoCommand refuses.
    if (word == "on") return IoBox::Unchecked;
    if (word == "off") return IoBox::Checked;
    if (word == "auto") return IoBox::Grayed;
    return std::nullopt;
}

const char* boxName(const std::optional<IoBox>& box) {
    // An input without a box prints "unchanged". The same text is returned after the switch for a
    // value outside the three cases.
    if (!box) return "unchanged";
    switch (*box) {
        case IoBox::Unchecked:
            return "unchecked";
        case IoBox::Checked:
            return "checked";
        case IoBox::Grayed:
            return "grayed";
    }
    return "unchanged";
}

std::string statusText(char status) {
    // A NUL status means the reply carried no status character.
    return status == '\0' ? std::string("missing") : std::string(1, status);
}

// The commands of a write, one a line, without their line feeds.
void printSent(const std::string& commands, std::FILE* out) {
    std::size_t from = 0;
    // Only text ending in a line feed is printed. "A\nB\n" prints two lines; the "B" of "A\nB" is
    // never printed.
    for (std::size_t lf = commands.find('\n'); lf != std::string::npos; lf = commands.find('\n', from)) {
        std::fprintf(out, "sent: %s\n", commands.substr(from, lf - from).c_str());
        from = lf + 1;
    }
}

bool fifthInputCounts(const std::string& model) {
    // Every model except the two named passes true to decodeIoReport.
    return model != "KVR-W61" && model != "LDM-PT";
}

// The exchanges' view of a shell: a sensor is there, the link is fine, and there is no menu or area list.
class CliIoHost : public IoCheckHost {
public:
    // Fixed answers: the shell has already identified the sensor, and it has no lamp, menu or area
    // list to update.
    bool sensorConnected() const override { return true; }
    bool linkLampRed() const override { return false; }
    void setWatchdogExpired() override {}
    void uncheckIoCheckMenu() override {}
    void selectFirstAreaWhenNone() override {}
};

// The windows' side of the reader loop with "I/O Check" checked: the GUI thread's timers between turns, and
// the dispatcher handing each "$IR" reply to the window's decoder, whose accepted reports are printed.
class ReportPrinter : public ShellReaderHost {
public:
    ReportPrinter(Pump& pump, LinkFlags& flags, const SensorModel& model, int reports, std::FILE* out)
        : ShellReaderHost(pump, flags), m_model(model), m_reports(reports), m_out(out) {}
    int printed() const { return m_printed; }

    ReaderInputs inputs() override {
        ReaderInputs in;
        // I/O Check stays checked on every turn, with the model's area count. No version window
        // exists, so none is asked for.
        in.ioCheckChecked = true;
        in.areaCount = m_model.areaCount;
        in.versionWindowExists = false;
        return in;
    }
    bool ioCheckChecked() const override { return true; }
    void ioReply(std::string_view text) override {
        // Reports past the count, and replies the decoder refuses, are dropped without counting.
        if (m_printed >= m_reports) return;
        const std::optional<IoReport> r = decodeIoReport(text, fifthInputCounts(m_model.name));
        if (!r) return;
        // Reports after the first are separated by one blank line.
        if (m_printed > 0) std::fputc('\n', m_out);
        std::fputs("raw: ", m_out);
        // The raw reply is written byte for byte, without any formatting.
        std::fwrite(r->raw.data(), 1, r->raw.size(), m_out);
        std::fputc('\n', m_out);
        for (std::size_t k = 0; k < kIoInputs; ++k)
            std::fprintf(m_out, "input%zu: %d %s\n", k + 1, r->inputs[k].value, boxName(r->inputs[k].box));
        for (std::size_t k = 0; k < kIoOutputs; ++k)
            std::fprintf(m_out, "output%zu: %d\n", k + 1, r->outputs[k] ? 1 : 0);
        // A report without a state prints "-".
        if (r->state)
            std::fprintf(m_out, "state: %d\n", *r->state);
        else
            std::fprintf(m_out, "state: -\n");
        std::fprintf(m_out, "area: %d\n", r->areaNumber);
        std::fflush(m_out);
        ++m_printed;
    }

private:
    const SensorModel& m_model;
    int m_reports;
    std::FILE* m_out;
    int m_printed = 0;
};

int printReports(Link& link, Pump& pump, LinkFlags& flags, const SensorModel& model, int reports,
                 int timeoutMs, std::FILE* out, std::FILE* err) {
    const int boundMs = std::max(timeoutMs, kReportBoundMs);
    ReportPrinter printer(pump, flags, model, reports, out);
    ReaderLoop loop(link, pump, flags, printer);
    PollRules rules;
    rules.done = [&] { return printer.printed() >= reports; };
    rules.progress = [&] { return printer.printed(); };
    rules.quietMs = boundMs;
    // Done gives 0 and a lost link gives 1. Quiet leaves the switch for the timeout message below.
    switch (pollReader(loop, printer, pump, rules)) {
        case PollEnd::Done:
            return 0;
        case PollEnd::LinkLost:
            printMessage(err, "LINK LOST", "COM ERROR");
            return 1;
        case PollEnd::Quiet:
            break;
    }
    printMessage(err, "no valid I/O report from the sensor for " + std::to_string(boundMs) + " ms",
                 "TIMEOUT ERROR");
    return 1;
}

}  // namespace

bool parseIoCommand(const std::vector<std::string>& args, IoCommand& out, std::string& why) {
    const char* kUsage =
        "io takes [--count N], set [inputK=on|off|auto ...] [outputK=on|off|auto ...], "
        "malfunction on|off|auto or release";
    // With no arguments, out is left as the caller set it.
    if (args.empty()) return true;
    if (args[0] == "--count") {
        // --count must be the only option and take one number from 1 to 1000000.
        if (args.size() != 2 || !parseInt(args[1], 1, 1000000, out.count)) {
            why = "io --count takes a number";
            return false;
        }
        return true;
    }
    if (args[0] == "set") {
        out.kind = IoCommand::Kind::Set;
        for (std::size_t i = 1; i < args.size(); ++i) {
            const std::string& a = args[i];
            const std::size_t eq = a.find('=');
            // Without "=", the box is nullopt and the whole word becomes the name, so the pair is
            // refused.
            const std::optional<IoBox> box =
                eq == std::string::npos ? std::nullopt : boxFor(a.substr(eq + 1));
            const std::string name = a.substr(0, eq);
            // kIoOverrideBoxes marks a name that is not known. input1..input5 map to slots 0..4,
            // and output1..output3 follow the inputs. "output2=auto" sets slot kIoInputs+1 to
            // Grayed.
            std::size_t slot = kIoOverrideBoxes;
            if (name.size() == 6 && name.rfind("input", 0) == 0 && name[5] >= '1' && name[5] <= '5')
                slot = static_cast<std::size_t>(name[5] - '1');
            else if (name.size() == 7 && name.rfind("output", 0) == 0 && name[6] >= '1' && name[6] <= '3')
                slot = kIoInputs + static_cast<std::size_t>(name[6] - '1');
            if (!box || slot == kIoOverrideBoxes) {
                why = "io set takes inputK=on|off|auto (K 1..5) and outputK=on|off|auto (K 1..3), not " + a;
                return false;
            }
            // A name given twice keeps its last value. "set" with no pairs succeeds and leaves the
            // boxes as they were.
            out.boxes[slot] = *box;
        }
        return true;
    }
    if (args[0] == "malfunction") {
        out.kind = IoCommand::Kind::Malfunction;
        // Exactly one word must follow "malfunction".
        const std::optional<IoBox> box = args.size() == 2 ? boxFor(args[1]) : std::nullopt;
        if (!box) {
            why = "io malfunction takes on, off or auto";
            return false;
        }
        out.malfunction = *box;
        return true;
    }
    // "release" takes no further arguments.
    if (args[0] == "release" && args.size() == 1) {
        out.kind = IoCommand::Kind::Release;
        return true;
    }
    why = kUsage;
    return false;
}

int runIoCommand(const IoCommand& command, Link& link, Pump& pump, Dialogs& dialogs, LinkFlags& flags,
                 const SensorModel& model, int timeoutMs, std::FILE* out, std::FILE* err) {
    // A model with no areas is refused before any exchange with the sensor.
    if (model.areaCount == 0) {
        std::fprintf(err, "I/O Check is not available for model %s\n", model.name.c_str());
        return 1;
    }
    // Reports run through the reader loop. The other kinds use a single exchange, with no reader,
    // a fresh lock and the shell's host.
    if (command.kind == IoCommand::Kind::Report)
        return printReports(link, pump, flags, model, command.count, timeoutMs, out, err);

    NoReader reader;
    ExchangeLock lock;
    CliIoHost host;
    IoExchangeContext ctx{link, pump, dialogs, reader, lock, host};
    IoExchangeOutcome outcome;
    const char* rejected = "";
    switch (command.kind) {
        case IoCommand::Kind::Set:
            outcome = sendOverride(ctx, command.boxes);
            rejected = "I/O override rejected: status ";
            break;
        case IoCommand::Kind::Malfunction:
            outcome = sendMalfunction(ctx, command.malfunction);
            rejected = "I/O malfunction command rejected: status ";
            break;
        // Reached only by Release, since Report returned earlier. It starts from fresh I/O Check
        // flags.
        default: {
            IoCheckFlags ioFlags;
            outcome = releaseOnClose(ctx, ioFlags);
            rejected = "I/O release rejected: status ";
            break;
        }
    }
    // The commands sent are printed whatever the result, including a rejection or a timeout.
    printSent(outcome.command, out);
    switch (outcome.result) {
        case IoExchangeResult::Done:
            return 0;
        case IoExchangeResult::Rejected:
            std::fprintf(err, "%s%s\n", rejected, statusText(outcome.status).c_str());
            return 1;
        case IoExchangeResult::TimedOut:
            // The override and the release said so in their message box; the malfunction command waits
            // silently.
            if (command.kind == IoCommand::Kind::Malfunction) {
                // The trailing line feed is removed so the message stays on one line.
                std::string sent = outcome.command;
                if (!sent.empty() && sent.back() == '\n') sent.pop_back();
                std::fprintf(err, "no reply to %s\n", sent.c_str());
            }
            return 1;
        // Any other result ends with 1 and no message.
        default:
            return 1;
    }
}

}  // namespace avz::cli
