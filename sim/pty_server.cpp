// Pseudo-terminal transport of the simulated sensor.
#include "sim/pty_server.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

namespace avz::sim {

namespace {
std::int64_t steadyUs() {
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

// How often due reply characters are written: often enough that a reply ends within a millisecond of its
// line time, seldom enough that pacing costs little processor time.
constexpr std::int64_t kWriteEveryUs = 1000;

// The speed pacing assumes: the terminal's, or the slowest speed the sensor knows when it cannot be told.
int lineBaud(int terminalBaud) {
    return std::max(terminalBaud, 1200);
}

int fromSpeed(speed_t s) {
    switch (s) {
        case B9600: return 9600;
        case B19200: return 19200;
        case B38400: return 38400;
        case B57600: return 57600;
        case B115200: return 115200;
        case B230400: return 230400;
        default: return 0;
    }
}
}  // namespace

PtyServer::PtyServer(SimulatedSensor& sensor, PtyOptions options)
    : m_sensor(sensor), m_options(std::move(options)), m_splitRng(m_options.seed) {}

PtyServer::~PtyServer() { stop(); }

bool PtyServer::start(std::string* error) {
    auto fail = [&](const std::string& what) {
        if (error) *error = what + ": " + std::strerror(errno);
        if (m_master >= 0) ::close(m_master);
        m_master = -1;
        return false;
    };
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0) return fail("posix_openpt");
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return fail("grantpt");
    char name[256];
    if (::ptsname_r(m_master, name, sizeof name) != 0) return fail("ptsname");
    m_slavePath = name;
    m_slaveKeep = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slaveKeep < 0) return fail("open terminal");
    termios tio{};
    ::tcgetattr(m_slaveKeep, &tio);
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    ::tcsetattr(m_slaveKeep, TCSANOW, &tio);
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    m_path = m_slavePath;
    if (!m_options.linkPath.empty()) {
        ::unlink(m_options.linkPath.c_str());
        if (::symlink(m_slavePath.c_str(), m_options.linkPath.c_str()) != 0) return fail("symlink " + m_options.linkPath);
        m_path = m_options.linkPath;
    }
    m_stop = false;
    m_unplug = false;
    m_thread = std::thread([this] { run(); });
    return true;
}

void PtyServer::stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    if (!m_options.linkPath.empty() && !m_path.empty() && m_path == m_options.linkPath)
        ::unlink(m_options.linkPath.c_str());
    if (m_slaveKeep >= 0) ::close(m_slaveKeep);
    if (m_master >= 0) ::close(m_master);
    m_slaveKeep = -1;
    m_master = -1;
}

void PtyServer::unplug() {
    // The serving thread closes the terminal itself: closing it under a thread that polls it would race.
    m_unplug = true;
    if (m_thread.joinable()) m_thread.join();
}

void PtyServer::withSensor(const std::function<void(SimulatedSensor&)>& fn) {
    std::lock_guard<std::mutex> lock(m_mutex);
    fn(m_sensor);
}

int PtyServer::hostBaud() const {
    termios tio{};
    if (::tcgetattr(m_master, &tio) != 0) return 0;
    return fromSpeed(cfgetospeed(&tio));
}

void PtyServer::clearLine() {
    m_arriving.clear();
    m_sending.clear();
    m_sendAtUs.clear();
    m_toSensor.reset();
    m_toHost.reset();
    m_lastChunkUs = 0;
    m_lastWriteUs = 0;
}

void PtyServer::receiveFromHost(int master) {
    char buf[4096];
    const ssize_t n = ::read(master, buf, sizeof buf);
    if (n <= 0) return;
    if (!m_options.logPath.empty()) {
        if (std::FILE* log = std::fopen(m_options.logPath.c_str(), "ab")) {
            std::fwrite(buf, 1, static_cast<std::size_t>(n), log);
            std::fclose(log);
        }
    }
    // The characters were read as soon as they were written; each arrives ten bit times after the one before.
    const std::int64_t now = steadyUs();
    const int baud = hostBaud();
    for (ssize_t i = 0; i < n; ++i)
        m_arriving.push_back(
            Arriving{m_options.pace ? m_toSensor.queue(now, lineBaud(baud)) : now, baud, buf[i]});
}

void PtyServer::answerArrived(std::int64_t nowUs) {
    while (!m_arriving.empty() && m_arriving.front().dueUs <= nowUs) {
        const int baud = m_arriving.front().baud;
        std::string bytes;
        while (!m_arriving.empty() && m_arriving.front().dueUs <= nowUs && m_arriving.front().baud == baud) {
            bytes.push_back(m_arriving.front().c);
            m_arriving.pop_front();
        }
        std::string reply;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            reply = m_sensor.receive(bytes, baud, nowUs / 1000);
        }
        if (m_silent || reply.empty()) continue;
        if (!m_options.replyLogPath.empty()) {
            if (std::FILE* log = std::fopen(m_options.replyLogPath.c_str(), "ab")) {
                std::fwrite(reply.data(), 1, reply.size(), log);
                std::fclose(log);
            }
        }
        queueReply(reply, nowUs);
    }
}

void PtyServer::queueReply(const std::string& reply, std::int64_t nowUs) {
    const int baud = lineBaud(hostBaud());
    std::size_t done = 0;
    while (done < reply.size()) {
        // One generator for the whole run, so the cuts differ from reply to reply yet repeat with the seed.
        std::size_t n = reply.size() - done;
        std::int64_t gapUs = 0;
        if (m_options.split) {
            n = std::min<std::size_t>(n, std::uniform_int_distribution<std::size_t>(1, 16)(m_splitRng));
            gapUs = 1000 * std::uniform_int_distribution<int>(0, 3)(m_splitRng);
        }
        std::vector<std::int64_t> due(n, nowUs);
        if (m_options.pace)
            for (auto& d : due) d = m_toHost.queue(nowUs, baud);
        std::int64_t at = due.back();
        if (m_options.split) {
            // A chunk goes whole once its last character is due and its gap after the chunk before is over.
            at = std::max(at, m_lastChunkUs + gapUs);
            m_lastChunkUs = at;
            std::fill(due.begin(), due.end(), at);
        }
        m_sending.append(reply, done, n);
        m_sendAtUs.insert(m_sendAtUs.end(), due.begin(), due.end());
        done += n;
    }
}

bool PtyServer::sendDue(int master, std::int64_t nowUs) {
    std::size_t n = 0;
    while (n < m_sendAtUs.size() && m_sendAtUs[n] <= nowUs) ++n;
    if (n == 0) return true;
    const ssize_t w = ::write(master, m_sending.data(), n);
    if (w < 0 && (errno == EAGAIN || errno == EINTR)) return false;
    if (w < 0) {
        // The terminal is gone: nobody is left to read the replies.
        m_sending.clear();
        m_sendAtUs.clear();
        return true;
    }
    const auto wrote = static_cast<std::size_t>(w);
    m_sending.erase(0, wrote);
    m_sendAtUs.erase(m_sendAtUs.begin(), m_sendAtUs.begin() + static_cast<std::ptrdiff_t>(wrote));
    m_lastWriteUs = nowUs;
    return wrote == n;
}

void PtyServer::run() {
    clearLine();
    while (!m_stop) {
        if (m_unplug) {
            if (m_slaveKeep >= 0) ::close(m_slaveKeep);
            if (m_master >= 0) ::close(m_master);
            m_slaveKeep = -1;
            m_master = -1;
            clearLine();
            return;
        }
        const int master = m_master;
        if (master < 0) return;
        std::int64_t now = steadyUs();
        answerArrived(now);
        const bool allSent = sendDue(master, now);

        // Sleep until the next character arrives or is due to go, or at most 10 ms (stop and unplug are seen
        // then). Due characters are written at most every kWriteEveryUs: never ahead of the line, and a
        // little behind it at worst, which the absolute schedule makes up with the next write.
        now = steadyUs();
        std::int64_t wake = now + 10000;
        if (!m_arriving.empty()) wake = std::min(wake, m_arriving.front().dueUs);
        if (!m_sendAtUs.empty() && allSent)
            wake = std::min(wake, std::max(m_sendAtUs.front(), m_lastWriteUs + kWriteEveryUs));
        const std::int64_t waitUs = std::max<std::int64_t>(0, wake - now);
        pollfd p{master, static_cast<short>(POLLIN | (allSent ? 0 : POLLOUT)), 0};
        const timespec timeout{static_cast<time_t>(waitUs / 1000000),
                               static_cast<long>(waitUs % 1000000) * 1000};
        const int r = ::ppoll(&p, 1, &timeout, nullptr);
        if (r > 0 && (p.revents & POLLIN)) receiveFromHost(master);
    }
}

}  // namespace avz::sim
