// Detection and scans for the command-line tool.
#include "cli/cli_session.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>

#include "cli/console_dialogs.h"
#include "cli/shell_host.h"
#include "link/exchange.h"
#include "link/reply_assembler.h"
#include "link/scan_decoder.h"

namespace avz::cli {

CliSession::CliSession(Link& link, Pump& pump, Dialogs& dialogs, std::vector<std::string> ports)
    : m_ports(std::move(ports)), m_tap(link), m_detection(m_tap, pump, dialogs, m_flags, m_identity, *this) {}

std::string CliSession::portEntryCaption(int entry) const {
    if (entry < 1 || entry > static_cast<int>(m_entries.size())) return {};
    return m_entries[static_cast<std::size_t>(entry - 1)];
}

bool CliSession::detect() {
    return m_detection.detectAllPorts() && m_flags.connected;
}

bool CliSession::detectOne(const std::string& port) {
    // Detect one port checks the speed entry but leaves the port entry as the menu click checked it.
    m_entries = {port};
    m_port = port;
    return m_detection.detectOnePort(1) && m_flags.connected;
}

SensorVersionInfo CliSession::versionInfo() const {
    // The bytes of the answer that identified the sensor, assembled as detection assembled them.
    ReplyAssembler assembler(ReplyAssembler::Mode::Detection);
    std::optional<std::string> reply;
    assembler.feed(m_tap.readSinceWrite(), [&reply](std::string_view text) {
        if (!reply) reply.emplace(text);
    });
    return parseVersion(versionTextOf(reply ? *reply : std::string_view{}));
}

void printReceiveFailure(std::FILE* err, ReceiveEnd end, int timeoutMs) {
    switch (end) {
        case ReceiveEnd::LinkLost:
            printMessage(err, "LINK LOST", "COM ERROR");
            return;
        case ReceiveEnd::Overflow:
            printMessage(err, "Buffer Exceed", "ERROR");
            return;
        default:
            printMessage(err, "no reply within " + std::to_string(timeoutMs) + " ms", "TIMEOUT ERROR");
            return;
    }
}

Transaction fetchScan(Link& link, Pump& pump, int timeoutMs) {
    ReceiveOptions options;
    options.timeoutMs = timeoutMs;
    return transact(link, pump, "$G\n", options);
}

void printScanFailure(std::FILE* err, ReceiveEnd end, int taken, int wanted, const std::string& more) {
    const std::string count =
        " after " + std::to_string(taken) + " of " + std::to_string(wanted) + " scans" + more;
    if (end == ReceiveEnd::LinkLost)
        printMessage(err, "LINK LOST" + count, "COM ERROR");
    else
        printMessage(err, "no scan from the sensor" + count, "TIMEOUT ERROR");
}

namespace {
// The port as the reader loop uses it, noting when the line went away: the loop itself waits for the device
// to come back, a shell command ends at once.
class LostLinkTap : public Port {
public:
    explicit LostLinkTap(Port& port) : m_port(port) {}
    bool lost() const { return m_lost; }

    bool isOpen() const override { return m_port.isOpen(); }
    void write(std::string_view bytes) override { m_port.write(bytes); }
    int available() override { return note(m_port.available()); }
    int read(char* buf, int n) override { return note(m_port.read(buf, n)); }
    void purgeInput() override { m_port.purgeInput(); }
    void purgeOutput() override { m_port.purgeOutput(); }
    bool reopen() override { return m_port.reopen(); }

private:
    int note(int result) {
        if (result < 0) m_lost = true;
        return result;
    }
    Port& m_port;
    bool m_lost = false;
};

// The windows' side of the reader loop for a shell: Timer1 and Timer4 run between the loop's turns, and the
// hand-over decodes each scan reply and prints it.
class ScanPrinter : public ShellReaderHost {
public:
    ScanPrinter(Pump& pump, LinkFlags& flags, const SensorModel& model, int scans, std::FILE* out)
        : ShellReaderHost(pump, flags),
          m_model(model),
          m_scans(scans),
          m_out(out),
          m_frame(std::make_unique<ScanFrame>()) {
        m_context.model = &m_model;
    }
    int printed() const { return m_printed; }

    void resetAfterWatchdog() override { m_repaint = ScanRepaintState{}; }
    void handOver(const ReplyEnvelope& reply) override {
        if (m_printed >= m_scans || reply.text.find("$G") == std::string_view::npos) return;
        m_collect.distances.clear();
        // A reply the decoder refuses is skipped, as the view skips it; the caller's time bound ends a sensor
        // that sends nothing else.
        if (handleScan(reply.text, m_context, *m_frame, m_repaint, m_collect) != ScanResult::Decoded) return;
        std::string line = std::to_string(m_frame->stateDigit);
        // The decoder's last pass reads past the steps; only the model's steps are printed.
        for (int l = 0; l < m_model.stepCount && l < static_cast<int>(m_collect.distances.size()); ++l) {
            line += '\t';
            line += std::to_string(m_collect.distances[static_cast<std::size_t>(l)]);
        }
        std::fprintf(m_out, "%s\n", line.c_str());
        ++m_printed;
    }

private:
    const SensorModel& m_model;
    int m_scans;
    std::FILE* m_out;
    std::unique_ptr<ScanFrame> m_frame;
    ScanDistanceCollector m_collect;
    ScanContext m_context;
    ScanRepaintState m_repaint;
    int m_printed = 0;
};
}  // namespace

int printScans(Link& link, Pump& pump, LinkFlags& flags, const SensorModel& model, int scans, int timeoutMs,
               std::FILE* out, std::FILE* err) {
    double offset = 0;
    if (!scanAngleOffset(model.name, offset)) {
        std::fprintf(err, "Scan decoding is not available for model %s\n", model.name.c_str());
        return 1;
    }
    const int boundMs = std::max(timeoutMs, 3 * kWatchdogBatchMs);
    ScanPrinter printer(pump, flags, model, scans, out);
    LostLinkTap port(link);
    ReaderLoop loop(port, pump, flags, printer);
    PollRules rules;
    rules.done = [&] { return printer.printed() >= scans; };
    rules.progress = [&] { return printer.printed(); };
    rules.quietMs = boundMs;
    rules.lost = [&] { return port.lost(); };
    switch (pollReader(loop, printer, pump, rules)) {
        case PollEnd::Done:
            return 0;
        case PollEnd::LinkLost:
            printScanFailure(err, ReceiveEnd::LinkLost, printer.printed(), scans);
            return 1;
        case PollEnd::Quiet:
            break;
    }
    printMessage(err, "no scan from the sensor for " + std::to_string(boundMs) + " ms", "TIMEOUT ERROR");
    return 1;
}

}  // namespace avz::cli
