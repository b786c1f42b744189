// Control commands of the simulated sensor.
#include "sim/sim_control.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <sstream>
#include <vector>

#include "core/whole_number.h"
#include "sim/sim_fram.h"

namespace avz::sim {

// Words are split at any run of whitespace, so extra blanks do not matter; a blank line is
// accepted and changes nothing.
std::string applyControlLine(const std::string& line, PtyServer& server) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.empty()) return {};
    const std::string& verb = words[0];
    // Two words set the model. A third word is allowed only if it is exactly 5m, and its presence
    // turns on the five-meter flag.
    if (verb == "model" && (words.size() == 2 || (words.size() == 3 && words[2] == "5m"))) {
        const bool fiveMeter = words.size() == 3;
        server.withSensor([&](SimulatedSensor& s) { s.setModel(words[1], fiveMeter); });
        return {};
    }
    if (verb == "drop" && words.size() == 2) {
        int n = 0;
        // parseInt is given the bounds 0..1000000; a count outside them refuses the line and drops
        // nothing.
        if (!parseInt(words[1], 0, 1000000, n)) return "drop takes a count";
        server.withSensor([n](SimulatedSensor& s) { s.dropNext(n); });
        return {};
    }
    if ((verb == "area-reject" || verb == "area-confirm-fail" || verb == "area-read-status" ||
         verb == "area-short-read") &&
        words.size() == 2) {
        int k = 0;
        // The word off leaves k at 0, which clears the chosen fault. A number must lie in 1..8,
        // and the ternary below picks which of the four block fields takes it.
        if (words[1] != "off" && !parseInt(words[1], 1, 8, k)) return verb + " takes a block from 1 to 8 or off";
        server.withSensor([&](SimulatedSensor& s) {
            SimAreaFaults& f = s.areaFaults();
            (verb == "area-reject"         ? f.rejectBlock
             : verb == "area-confirm-fail" ? f.confirmFailBlock
             : verb == "area-read-status"  ? f.readStatusBlock
                                           : f.shortReadBlock) = k;
        });
        return {};
    }
    if (verb == "silent-command" && (words.size() == 2 || words.size() == 3)) {
        int after = 0;
        // The word off clears the silence by passing an empty command, and off followed by a count
        // is refused. A command may take an optional count, which stays 0 when absent.
        if (words[1] == "off" && words.size() == 3) return "silent-command off takes nothing after it";
        if (words.size() == 3 && !parseInt(words[2], 0, 1 << 30, after)) return "silent-command takes a count after it";
        const std::string command = words[1] == "off" ? std::string() : words[1];
        server.withSensor([&](SimulatedSensor& s) { s.setSilentCommand(command, after); });
        return {};
    }
    // The delegated handlers pass their answer out of the lambda through why. value_or treats a
    // missing answer as acceptance.
    if (verb == "target" || verb == "capture-offset") {
        std::optional<std::string> why;
        server.withSensor([&](SimulatedSensor& s) { why = applyCaptureControl(words, s.inspectOptions().capture); });
        return why.value_or(std::string());
    }
    if (angleControlArity(verb) >= 0) {
        std::optional<std::string> why;
        server.withSensor([&](SimulatedSensor& s) { why = applyAngleControl(words, s.angleOptions()); });
        return why.value_or(std::string());
    }
    if (firmwareFaultArity(verb) >= 0) {
        std::optional<std::string> why;
        server.withSensor([&](SimulatedSensor& s) { why = applyFirmwareFault(words, s.firmwareFaults()); });
        return why.value_or(std::string());
    }
    if (verb == "inspect-samples" || verb == "inspect-fault") {
        std::string why;
        server.withSensor([&](SimulatedSensor& s) { why = applyInspectControl(words, s.inspectOptions()); });
        return why;
    }
    // FRAM lines are tried before silent, unplug and replug. applyFramControl claims only verbs
    // starting with fram- and refuses unknown ones itself, so every other verb passes on.
    std::optional<std::string> fram;
    server.withSensor([&](SimulatedSensor& s) { fram = applyFramControl(words, s); });
    if (fram) return *fram;
    if (verb == "silent" && words.size() == 2 && (words[1] == "on" || words[1] == "off")) {
        server.setSilent(words[1] == "on");
        return {};
    }
    if (verb == "unplug" && words.size() == 1) {
        server.unplug();
        return {};
    }
    // The server is stopped and started again. On success its path goes to standard output; on
    // failure, start's error text becomes the refusal.
    if (verb == "replug" && words.size() == 1) {
        server.stop();
        std::string error;
        if (!server.start(&error)) return error;
        std::cout << server.path() << std::endl;
        return {};
    }
    // I/O settings are tried last. A line no handler claims is refused, quoting the whole line.
    std::optional<std::string> io;
    server.withSensor([&](SimulatedSensor& s) { io = applyIoSetting(words, s.io().options()); });
    if (io) return *io;
    return "unknown control command: " + line;
}

ControlChannel::~ControlChannel() { stop(); }

bool ControlChannel::start(const std::string& fifoPath, std::string* error) {
    // An existing file at the path is reused; any other mkfifo error fails start.
    if (::mkfifo(fifoPath.c_str(), 0600) != 0 && errno != EEXIST) {
        if (error) *error = "mkfifo " + fifoPath + ": " + std::strerror(errno);
        return false;
    }
    // Read and write: the pipe stays open when a writer closes it, so reads never see an end of file.
    m_fd = ::open(fifoPath.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (m_fd < 0) {
        if (error) *error = "open " + fifoPath + ": " + std::strerror(errno);
        return false;
    }
    // m_stop is cleared before the thread starts, so a channel stopped earlier can run again.
    m_stop = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void ControlChannel::stop() {
    // Joining before closing keeps the reader thread off a closed descriptor. Setting m_fd to -1
    // makes a second stop, as from the destructor, close nothing.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void ControlChannel::run() {
    std::string line;
    char buf[256];
    while (!m_stop) {
        pollfd p{m_fd, POLLIN, 0};
        // The 20 ms timeout bounds how long stop waits for the loop to notice m_stop.
        if (::poll(&p, 1, 20) <= 0) continue;
        const ssize_t n = ::read(m_fd, buf, sizeof buf);
        // With O_NONBLOCK, an empty pipe makes read fail instead of block; such reads are skipped.
        if (n <= 0) continue;
        // Bytes collect in line across reads until a line feed arrives. A line longer than 1024
        // characters keeps only its first 1024 and is still applied.
        for (ssize_t i = 0; i < n; ++i) {
            if (buf[i] != '\n') {
                if (line.size() < 1024) line.push_back(buf[i]);
                continue;
            }
            const std::string why = applyControlLine(line, m_server);
            // Accepted lines print nothing; refusals go to standard error with the program prefix.
            if (!why.empty()) std::cerr << "avuzevi-sim: " << why << std::endl;
            line.clear();
        }
    }
}

}  // namespace avz::sim
