// Finding and running the formula engine as a child process with a bounded life.
#include "sheet/sheet_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <vector>

#include "core/pump.h"

// The environment passed to posix_spawn below, so the engine runs with this process's variables.
extern char** environ;

namespace avz {

namespace {

namespace fs = std::filesystem;

// A path qualifies only if stat finds a regular file and access grants execute permission, so a
// directory with its x bit set is rejected.
bool isExecutableFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// Tries each colon-separated entry of the search path in order and returns the first dir/name that
// is an executable file, or an empty string. An empty entry stands for the current directory, and
// a null or empty searchPath is a single empty entry, so only ./name is tried. Looping while start
// <= size keeps a trailing colon's empty entry: "/usr/bin:" tries /usr/bin, then ".".
std::string findOnPath(const std::string& name, const char* searchPath) {
    const std::string path = searchPath ? searchPath : "";
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find(':', start);
        if (end == std::string::npos) end = path.size();
        const fs::path dir = end > start ? fs::path(path.substr(start, end - start)) : fs::path(".");
        const std::string candidate = (dir / name).string();
        if (isExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return {};
}

std::string fileUrl(const std::string& path) {
    static const char* kHex = "0123456789ABCDEF";
    std::string url = "file://";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
            url += static_cast<char>(c);
        } else {
            url += '%';
            url += kHex[c >> 4];
            url += kHex[c & 15];
        }
    }
    return url;
}

// Only the executable's file name goes into messages, not its full path.
std::string engineName(const SheetEngine& engine) {
    return fs::path(engine.program).filename().string();
}

// Trailing newlines, CRs and spaces are trimmed from the engine's output; if nothing is left, the
// reason stands alone, otherwise it becomes "reason: output".
std::string withOutput(std::string reason, std::string output) {
    while (!output.empty() && (output.back() == '\n' || output.back() == '\r' || output.back() == ' '))
        output.pop_back();
    if (output.empty()) return reason;
    return reason + ": " + output;
}

}  // namespace

// Unset or empty tries soffice before ssconvert. "none" gives kind None with no problem. A bare
// engine name is looked up on the search path. Anything with a slash is taken as a path, and its
// kind depends on whether its file name contains "ssconvert". Any other value gives kind None with
// a problem that lists the accepted values.
SheetEngine findSheetEngine(const char* setting, const char* searchPath) {
    SheetEngine e;
    const std::string s = setting ? setting : "";
    if (s.empty()) {
        if (std::string p = findOnPath("soffice", searchPath); !p.empty())
            return SheetEngine{EngineKind::Soffice, p, ""};
        if (std::string p = findOnPath("ssconvert", searchPath); !p.empty())
            return SheetEngine{EngineKind::Ssconvert, p, ""};
        return e;
    }
    // No problem is set here, so runSheetEngine reports the general kNoEngineReason.
    if (s == "none") return e;
    if (s == "soffice" || s == "ssconvert") {
        const std::string p = findOnPath(s, searchPath);
        if (p.empty()) {
            e.problem = std::string(kEngineVariable) + " names " + s + ", but there is no " + s + " on PATH";
            return e;
        }
        return SheetEngine{s == "soffice" ? EngineKind::Soffice : EngineKind::Ssconvert, p, ""};
    }
    // A slash marks a relative or absolute path that is used as given, never searched on PATH.
    if (s.find('/') != std::string::npos) {
        if (!isExecutableFile(s)) {
            e.problem = std::string(kEngineVariable) + " names " + s + ", which is no program";
            return e;
        }
        const bool gnumeric = fs::path(s).filename().string().find("ssconvert") != std::string::npos;
        return SheetEngine{gnumeric ? EngineKind::Ssconvert : EngineKind::Soffice, s, ""};
    }
    e.problem = std::string(kEngineVariable) + " is \"" + s +
                "\"; it takes soffice, ssconvert, none or the path of an engine";
    return e;
}

SheetStatus runSheetEngine(const SheetEngine& engine, const std::string& workDir, const std::string& input,
                           const std::string& output, int timeoutMs, Pump* pump) {
    // A None engine fails at once, with its problem if it has one.
    if (engine.kind == EngineKind::None)
        return SheetStatus::failure(engine.problem.empty() ? kNoEngineReason : engine.problem);
    std::error_code ec;
    std::vector<std::string> args{engine.program};
    // produced is the file the engine is expected to create: output itself for ssconvert, a file
    // in outDir for soffice, which is renamed onto output at the end.
    std::string produced = output;
    if (engine.kind == EngineKind::Soffice) {
        // soffice names its output after the input, so it writes into a folder of its own.
        const std::string outDir = workDir + "/converted";
        // Emptying the folder first means a file from an earlier run cannot pass as this run's
        // result.
        fs::remove_all(outDir, ec);
        fs::create_directories(outDir, ec);
        // UserInstallation points soffice at a profile inside workDir instead of the user's own.
        args.insert(args.end(),
                    {"--headless", "--norestore", "-env:UserInstallation=" + fileUrl(workDir + "/profile"),
                     "--convert-to", "xlsx", "--outdir", outDir, input});
        // For example, input "/w/in.xlsx" gives "<workDir>/converted/in.xlsx".
        produced = outDir + "/" + fs::path(input).stem().string() + ".xlsx";
    } else {
        args.insert(args.end(), {"--recalc", input, output});
    }
    // Removing output first makes the existence check after the run reflect this run only; for
    // ssconvert, produced is output.
    fs::remove(output, ec);

    int pipeFds[2];
    // O_CLOEXEC keeps both raw ends out of the engine; it gets only the dup2 copies as stdout and
    // stderr, and dup2 clears close-on-exec on those.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0)
        return SheetStatus::failure(std::string("The spreadsheet engine cannot be started: ") +
                                    std::strerror(errno));
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // stdin comes from /dev/null, so the engine cannot block reading a terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // stdout and stderr share one pipe, so printed holds both, interleaved.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // A group of its own, so the engine and whatever it starts can be stopped together; default signals.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setsigmask(&attr, &none);
    // Signals this process ignores or blocks are reset for the child.
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv;
    // args outlives the spawn, so the char pointers taken from its strings stay valid.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = ::posix_spawn(&pid, engine.program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(pipeFds[1]);
    // posix_spawn returns its error number instead of setting errno.
    if (spawned != 0) {
        ::close(pipeFds[0]);
        return SheetStatus::failure("The spreadsheet engine " + engine.program +
                                    " cannot be started: " + std::strerror(spawned));
    }

    std::string printed;
    int fd = pipeFds[0];
    // Each call reads at most one chunk. With wait it polls up to 50 ms, otherwise not at all.
    // End-of-file or a hard read error closes the pipe and sets fd to -1, which makes later calls
    // do nothing.
    auto drain = [&](bool wait) {
        if (fd < 0) return;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, wait ? 50 : 0) <= 0) return;
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            printed.append(buf, static_cast<std::size_t>(n));
            // Once the text passes 16384 bytes, only the latest 8192 are kept, so memory stays
            // bounded and the newest output survives.
            if (printed.size() > 16384) printed.erase(0, printed.size() - 8192);
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            ::close(fd);
            fd = -1;
        }
    };
    const auto start = std::chrono::steady_clock::now();
    std::string stopped;
    // Each turn waits about 50 ms, in poll or in usleep once the pipe is closed, then checks in
    // order for exit, program shutdown and timeout.
    for (;;) {
        if (fd >= 0)
            drain(true);
        else
            ::usleep(50 * 1000);
        siginfo_t info;
        std::memset(&info, 0, sizeof info);
        // WNOWAIT keeps the engine a zombie, so its group id cannot be reused before the group is killed
        // below.
        if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == pid)
            break;
        if (pump) {
            pump->processEvents();
            if (pump->shuttingDown()) {
                stopped =
                    "The spreadsheet engine " + engineName(engine) + " was stopped: the program is closing";
                break;
            }
        }
        const auto elapsedMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
                .count();
        // The message rounds up to whole seconds: 120000 ms reads "120 s", 1500 ms reads "2 s".
        if (elapsedMs >= timeoutMs) {
            stopped = "The spreadsheet engine " + engineName(engine) + " did not finish within " +
                      std::to_string((timeoutMs + 999) / 1000) + " s and was stopped";
            break;
        }
    }
    ::kill(-pid, SIGKILL);  // whatever the engine left running
    int status = 0;
    // Reaps the engine, retrying on EINTR, so status holds how it really ended.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Up to eight non-blocking reads collect output still left in the pipe.
    for (int i = 0; i < 8 && fd >= 0; ++i) drain(false);
    if (fd >= 0) ::close(fd);

    // A stop is reported before the exit status, which at that point only shows the SIGKILL.
    if (!stopped.empty()) return SheetStatus::failure(withOutput(stopped, printed));
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string how = WIFEXITED(status) ? "exit status " + std::to_string(WEXITSTATUS(status))
                                                  : "signal " + std::to_string(WTERMSIG(status));
        return SheetStatus::failure(
            withOutput("The spreadsheet engine " + engineName(engine) + " failed (" + how + ")", printed));
    }
    // A zero exit is not enough: the expected workbook must exist as a regular file.
    if (!fs::is_regular_file(produced, ec))
        return SheetStatus::failure(
            withOutput("The spreadsheet engine " + engineName(engine) + " wrote no workbook", printed));
    // Only soffice's result sits elsewhere and must be moved onto output.
    if (produced != output) {
        fs::rename(produced, output, ec);
        if (ec) return SheetStatus::failure("The computed workbook cannot be moved: " + ec.message());
    }
    return SheetStatus::success();
}

}  // namespace avz
