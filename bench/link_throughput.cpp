// bench_link_throughput: the real reader thread (TRead over SerialLink) polling the paced avuzevi-sim, scans
// a second against what the line can carry (reply characters x 10 / baud), for each model and speed.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/null_scan_host.h"
#include "link/reader_loop.h"
#include "link/scan_decoder.h"
#include "link/serial_link.h"
#include "link/tread.h"
#include "sensor/sensor_catalogue.h"
#include "sim/sim_pacing.h"
#include "sim/simulated_sensor.h"

namespace {

// Each model and speed must reach this fraction of the line limit; if any combination falls short,
// main exits with 1.
constexpr double kGoal = 0.95;

// The simulator as a child process; its first line of output is the terminal to open.
class SimChild {
public:
    // The child's standard output is redirected to the pipe before exec; the parent then reads the
    // first line as the terminal path. If the pipe fails, the path stays empty, which measure
    // treats as the simulator not starting.
    SimChild(const std::string& program, const std::vector<std::string>& args) {
        int out[2];
        if (::pipe(out) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], 1);
            ::close(out[0]);
            // The program itself becomes argv[0], and the list ends with the null pointer that
            // execv requires.
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        // Reading one byte at a time consumes nothing past the first newline; if exec fails, the
        // child exits with 127, the read sees end of file, and the path stays empty.
        char c = 0;
        while (::read(out[0], &c, 1) == 1 && c != '\n') m_path += c;
        ::close(out[0]);
    }
    ~SimChild() {
        // The child is terminated and then reaped, but only when a fork actually produced one.
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    // Copying is disabled so that no two objects could signal and wait for the same child.
    SimChild(const SimChild&) = delete;
    SimChild& operator=(const SimChild&) = delete;
    const std::string& path() const { return m_path; }

private:
    pid_t m_pid = -1;
    std::string m_path;
};

// The serial link with the time of each request written and of each reply's first and last bytes read, to
// show where a scan's time goes. Used by the reader thread alone while it runs.
class TimedLink : public avz::Port {
public:
    explicit TimedLink(avz::Port& port) : m_port(port) { m_clock.start(); }

    bool isOpen() const override { return m_port.isOpen(); }
    void write(std::string_view bytes) override {
        // Only writes beginning with "$G" count as scan requests; all other writes pass through
        // untimed.
        if (bytes.rfind("$G", 0) == 0) {
            const qint64 now = m_clock.nsecsElapsed();
            // The turn is the gap from the previous reply's end to this request; it is skipped for
            // the first request, because no reply has ended yet.
            if (m_replyEndNs > 0) {
                m_turnNs += static_cast<double>(now - m_replyEndNs);
                ++m_turns;
            }
            m_requestNs = now;
            m_firstNs = 0;
        }
        m_port.write(bytes);
    }
    int available() override { return m_port.available(); }
    int read(char* buf, int n) override {
        const int got = m_port.read(buf, n);
        const qint64 now = m_clock.nsecsElapsed();
        for (int i = 0; i < got; ++i) {
            // A reply ends at two line feeds in a row; the flag carries over between reads, so a
            // pair split across two reads is still found.
            if (buf[i] == '\n' && m_lastWasLineFeed) {
                // The end of a reply; the batch's first is the scan: request to first byte, and first to
                // last.
                if (m_requestNs > 0 && m_firstNs > 0) {
                    m_waitNs += static_cast<double>(m_firstNs - m_requestNs);
                    m_replyNs += static_cast<double>(now - m_firstNs);
                    ++m_replies;
                }
                // Clearing the request time means later replies in the same batch are not counted,
                // and the first-byte stamp below is not set again until the next request.
                m_requestNs = 0;
                m_replyEndNs = now;
            }
            m_lastWasLineFeed = buf[i] == '\n';
        }
        // The first-byte time is the time of the read that delivered it; a reply that starts and
        // ends within one read is therefore never counted, because the first-byte stamp is still
        // zero when its end is seen.
        if (got > 0 && m_requestNs > 0 && m_firstNs == 0) m_firstNs = now;
        return got;
    }
    void purgeInput() override { m_port.purgeInput(); }
    void purgeOutput() override { m_port.purgeOutput(); }
    bool reopen() override { return m_port.reopen(); }

    // Milliseconds a scan, on average: request to first byte, first to last byte, last byte to next request.
    double waitMs() const { return m_replies ? m_waitNs / 1e6 / static_cast<double>(m_replies) : 0; }
    double replyMs() const { return m_replies ? m_replyNs / 1e6 / static_cast<double>(m_replies) : 0; }
    double turnMs() const { return m_turns ? m_turnNs / 1e6 / static_cast<double>(m_turns) : 0; }

private:
    avz::Port& m_port;
    QElapsedTimer m_clock;
    // Zero means the stamp has not been set.
    qint64 m_requestNs = 0, m_firstNs = 0, m_replyEndNs = 0;
    double m_waitNs = 0, m_replyNs = 0, m_turnNs = 0;
    long m_replies = 0, m_turns = 0;
    bool m_lastWasLineFeed = false;
};

// The GUI thread's side: Timer1 and Timer4 as real timers, each scan decoded as the view's dispatcher would.
class Gui : public QObject, public avz::ReaderOutputs {
public:
    // The model is copied, and the scan context points at that member copy. Timer1 is a
    // single-shot watchdog whose expiries are counted; Timer4 repeats and raises the version
    // request flag each time it fires.
    Gui(avz::LinkFlags& flags, const avz::SensorModel& model) : m_flags(flags), m_model(model) {
        m_context.model = &m_model;
        m_timer1.setSingleShot(true);
        QObject::connect(&m_timer1, &QTimer::timeout, this, [this] {
            ++watchdogs;
            avz::watchdogExpiry(m_flags, *this);
        });
        QObject::connect(&m_timer4, &QTimer::timeout, this, [this] { m_flags.versionRequested = true; });
    }
    void setLamp(avz::Lamp) override {}
    void showConnectionPicture(avz::ConnectionPicture) override {}
    void startTimer1(int ms) override { m_timer1.start(ms); }
    void stopTimer1() override { m_timer1.stop(); }
    void startTimer4() override { m_timer4.start(avz::kVersionRefreshMs); }
    void stopTimer4() override { m_timer4.stop(); }
    void resetAfterWatchdog() override { m_repaint = avz::ScanRepaintState{}; }
    void clearVersionTree() override {}
    void showBufferExceed(int) override { ++overflows; }
    void handOver(const avz::ReplyEnvelope& r) override {
        // Replies without "$G" are ignored, and only replies that handleScan decodes count as
        // scans.
        if (r.text.find("$G") == std::string_view::npos) return;
        if (avz::handleScan(r.text, m_context, *m_frame, m_repaint, m_host) != avz::ScanResult::Decoded)
            return;
        ++scans;
        if (counting) {
            // The first counted scan fixes firstNs, and each one after it moves lastNs.
            if (counted++ == 0) firstNs = clock.nsecsElapsed();
            lastNs = clock.nsecsElapsed();
        }
    }

    QElapsedTimer clock;
    bool counting = false;
    long counted = 0;  // scans decoded while counting, from the first at firstNs to the last at lastNs
    qint64 firstNs = 0;
    qint64 lastNs = 0;
    long scans = 0;
    int watchdogs = 0;
    int overflows = 0;

private:
    avz::LinkFlags& m_flags;
    avz::SensorModel m_model;
    avz::ScanContext m_context;
    std::unique_ptr<avz::ScanFrame> m_frame = std::make_unique<avz::ScanFrame>();
    avz::ScanRepaintState m_repaint;
    avz::bench::NullScanHost m_host;
    QTimer m_timer1;
    QTimer m_timer4;
};

// Runs a local event loop for the given time so the GUI side's timers can fire while it waits.
void waitMs(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Figures {
    double scansPerSecond = 0;
    double limit = 0;
    std::size_t replyChars = 0;
    int watchdogs = 0;
    double waitMs = 0, replyMs = 0, turnMs = 0;
};

// Returns false, after printing the reason, if the simulator or the model is missing or the link
// fails to open; otherwise it fills the figures and reports whether any scans were seen and at
// least two were counted.
bool measure(const std::string& sim, const std::string& model, int baud, int seconds, Figures& f) {
    const std::string b = std::to_string(baud);
    SimChild child(sim, {"--pace", "--model", model, "--baud", b, "--only-baud", b});
    if (child.path().empty()) {
        std::fprintf(stderr, "bench_link_throughput: %s did not start\n", sim.c_str());
        return false;
    }
    const auto* row = avz::findCatalogueRow(model);
    if (row == nullptr) {
        std::fprintf(stderr, "bench_link_throughput: no model %s\n", model.c_str());
        return false;
    }
    const avz::SensorModel sensorModel = avz::modelFromRow(*row, avz::SensorModel{});
    avz::sim::SimOptions so;
    so.model = model;
    // The limit is scans a second if every bit carries reply characters; for example, 2000
    // characters at 19200 baud with ten bits each give 19200 / 20000 = 0.96.
    f.replyChars = avz::sim::SimulatedSensor(so).scanReply(0).size();
    f.limit = baud / (static_cast<double>(f.replyChars) * avz::sim::kBitsPerCharacter);

    avz::SerialLink link;
    if (!link.open(child.path(), baud)) {
        std::fprintf(stderr, "bench_link_throughput: %s\n", link.lastError().c_str());
        return false;
    }
    avz::LinkFlags flags;
    // The reader is started as connected with polling on, so it begins requesting scans at once.
    flags.connected = true;
    flags.pollingEnabled = true;
    avz::SharedReaderInputs inputs;
    Gui gui(flags, sensorModel);
    TimedLink timed(link);
    auto reader = std::make_unique<TRead>(timed, flags, inputs, gui);
    reader->start();
    // The rate between the first and the last scan decoded in the window: whole scan periods, so neither the
    // start-up nor a scan cut by the window's edges is counted.
    gui.clock.start();
    while (gui.scans == 0 && gui.clock.elapsed() < 10000) waitMs(5);
    // Waits up to 10 s for a first scan before counting; first stays 0 if none came, and then
    // measure returns false.
    const long first = gui.scans;
    gui.counting = true;
    waitMs(seconds * 1000);
    gui.counting = false;
    // Counted scans minus one periods over the time between the first and last scans; for example,
    // 31 scans 30 s apart give 1.0 scan a second.
    if (gui.counted >= 2)
        f.scansPerSecond =
            static_cast<double>(gui.counted - 1) / (static_cast<double>(gui.lastNs - gui.firstNs) / 1e9);
    f.watchdogs = gui.watchdogs;
    // The shutdown flag is raised before the reader is destroyed, and the timings are read only
    // afterwards, since the reader thread alone uses TimedLink.
    flags.shuttingDown = true;
    reader.reset();
    f.waitMs = timed.waitMs();
    f.replyMs = timed.replyMs();
    f.turnMs = timed.turnMs();
    link.close();
    return first > 0 && gui.counted >= 2;
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_link_throughput [--seconds N] [--model NAME]... [--baud N]... [--sim PATH]\n"
                 "  defaults: 30 s for each of LDM-PT and KVR-38PT at 19200, 57600 and 115200\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int seconds = 30;
    std::vector<std::string> models;
    std::vector<int> bauds;
    std::string sim = AVZ_SIM_PROGRAM;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Every option takes a value, so an option in last place with no value after it prints the
        // usage.
        if (i + 1 >= argc) return usage();
        const std::string v = argv[++i];
        // atoi yields 0 for text that is not a number; the seconds check below rejects that, but
        // speeds are not checked.
        if (a == "--seconds")
            seconds = std::atoi(v.c_str());
        else if (a == "--model")
            models.push_back(v);
        else if (a == "--baud")
            bauds.push_back(std::atoi(v.c_str()));
        else if (a == "--sim")
            sim = v;
        else
            return usage();
    }
    if (seconds <= 0) return usage();
    if (models.empty()) models = {"LDM-PT", "KVR-38PT"};
    if (bauds.empty()) bauds = {19200, 57600, 115200};

    bool met = true;
    for (const auto& model : models) {
        for (const int baud : bauds) {
            Figures f;
            // The first combination that fails to measure ends the run with 1.
            if (!measure(sim, model, baud, seconds, f)) return 1;
            const double ratio = f.scansPerSecond / f.limit;
            // Once any ratio falls short, met stays false for the rest of the run.
            met = met && ratio >= kGoal;
            std::printf(
                "%-9s %6d baud: %6.3f scans/s, line limit %6.3f (%zu characters a scan), ratio %.3f%s\n",
                model.c_str(), baud, f.scansPerSecond, f.limit, f.replyChars, ratio,
                f.watchdogs ? (", " + std::to_string(f.watchdogs) + " watchdog expiries").c_str() : "");
            // Where a scan's time goes; the line alone needs the reply's characters and the request's three.
            const double lineMs = static_cast<double>(f.replyChars - 1) * 1e4 / baud;
            std::printf(
                "          a scan: request to first byte %.2f ms, reply %.2f ms (line %.2f), last byte to "
                "next "
                "request %.2f ms\n",
                f.waitMs, f.replyMs, lineMs, f.turnMs);
            // Flushing after each combination shows every result as soon as it is measured.
            std::fflush(stdout);
        }
    }
    std::printf("goal: ratio >= %.2f at every speed: %s\n", kGoal, met ? "met" : "missed");
    return met ? 0 : 1;
}
