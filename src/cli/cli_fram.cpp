// The FRAM and mode commands of avuzevi-cli.
#include "cli/cli_fram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "areas/area_transfer.h"
#include "cli/console_dialogs.h"
#include "cli/shell_host.h"
#include "link/reader_gate.h"
#include "tools/fram_editor.h"
#include "tools/fram_file.h"
#include "tools/mode_select.h"

namespace avz::cli {

namespace {

// A FRAM file is small; anything much larger is not one.
constexpr std::uintmax_t kFramFileMaxBytes = 1 << 20;
// The lower bound on how long a FRAM reply is awaited: a session timeout of 3000 ms still waits
// 9000 ms, while 12000 ms waits 12000 ms.
constexpr int kFramReadBoundMs = 9000;
// The only model for which "mode set" runs.
constexpr const char* kModeModel = "KVR-W61";

// Leaves image untouched on any failure and prints the reason to err. It checks that the path is a
// regular file and within the size cap before reading it whole and parsing it.
bool readFramFile(const std::string& path, FramImage& image, std::FILE* err) {
    std::error_code ec;
    const auto status = std::filesystem::status(path, ec);
    if (ec || !std::filesystem::is_regular_file(status)) {
        std::fprintf(err, "FRAM file %s: cannot be read\n", path.c_str());
        return false;
    }
    // Files above 1 MiB are refused before any byte is read.
    if (std::filesystem::file_size(path, ec) > kFramFileMaxBytes) {
        std::fprintf(err, "FRAM file %s: %d words expected, more found\n", path.c_str(), kFramWords);
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // A stream failure other than reaching the end counts as unreadable.
    if (!in && !in.eof()) {
        std::fprintf(err, "FRAM file %s: cannot be read\n", path.c_str());
        return false;
    }
    const FramFileParse parsed = parseFramFile(text.str(), path);
    if (!parsed.ok) {
        std::fprintf(err, "%s\n", parsed.message.c_str());
        return false;
    }
    image = parsed.image;
    return true;
}

// Creates OUT.txt new (never over another file) and writes the block into it.
bool writeNewFramFile(const std::string& path, const FramImage& image, std::FILE* err) {
    // O_CREAT with O_EXCL makes the open fail with EEXIST when the path exists, a symlink
    // included, so no existing file is ever overwritten.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(err, "FRAM file %s: %s\n", path.c_str(),
                     errno == EEXIST ? "already exists" : std::strerror(errno));
        return false;
    }
    const std::string text = formatFramFile(image);
    std::size_t done = 0;
    // Partial writes are resumed and EINTR is retried. Any other failure removes the half-written
    // file so no truncated FRAM file is left behind.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            std::fprintf(err, "FRAM file %s: %s\n", path.c_str(), std::strerror(errno));
            ::close(fd);
            ::unlink(path.c_str());
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    // A failed close also removes the file, since its content may not have reached the disk.
    if (::close(fd) != 0) {
        std::fprintf(err, "FRAM file %s: %s\n", path.c_str(), std::strerror(errno));
        ::unlink(path.c_str());
        return false;
    }
    return true;
}

// The window-side needs of the area read that "Apply" runs.
class ShellAreaHost : public AreaTransferHost {
public:
    // Fixed answers: always connected and setArea always succeeds, so the area read started by
    // "Apply" never stops on the window's side.
    bool connected() const override { return true; }
    bool japanese() const override { return false; }
    void closeIoCheckWindow() override {}
    bool setArea() override { return true; }
    void refreshCurrentArea() override {}
    void setWatchdogExpired() override {}
    void setProgressMax(int) override {}
    void setProgress(int) override {}
};

// The main window of the program, reduced to a shell: the FRAM editor and the mode select window's cores,
// the reader loop stepped whenever an exchange's wait turns while it is not parked, Timer1 and Timer4 run
// between its turns, and the dispatcher handing the FRAM replies to the editor.
class FramShell : public Pump,
                  public FramEditorHost,
                  public ModeSelectHost,
                  public ShellReaderHost,
                  public ReaderGate {
public:
    // The editor and mode select are attached to this shell, and connected and polling are set so
    // the first loop steps poll the sensor. m_parts is declared before m_loop, so the loop is
    // built from parts that are already copied.
    explicit FramShell(const FramSessionParts& parts)
        : ShellReaderHost(parts.pump, parts.flags),
          m_parts(parts),
          m_loop(parts.link, parts.pump, parts.flags, *this) {
        m_editor.attach(this);
        m_modeSelect.attach(this);
        m_parts.flags.connected = true;
        m_parts.flags.pollingEnabled = true;
    }

    FramEditor& editor() { return m_editor; }
    ModeSelect& modeSelect() { return m_modeSelect; }
    void showModeSelect() { m_modeSelectVisible = true; }
    std::size_t readCount() const { return m_reads.size(); }
    // The larger of the session timeout and kFramReadBoundMs.
    int readBoundMs() const { return std::max(m_parts.timeoutMs, kFramReadBoundMs); }

    // Waits for the FRAM reply after the first `before` ones: true with image filled when it was a block;
    // otherwise the reason is printed.
    bool awaitRead(std::size_t before, FramImage& image) {
        // Waits until more than `before` replies are held, pumping events every millisecond, and
        // each pump may step the reader loop. A lost link is checked before the deadline. The
        // reply returned is the first one after the snapshot, not the latest.
        const int bound = readBoundMs();
        const std::int64_t end = nowMs() + bound;
        while (m_reads.size() <= before) {
            if (m_loop.ended()) {
                printMessage(m_parts.err, "LINK LOST", "COM ERROR");
                return false;
            }
            if (nowMs() > end) {
                printMessage(m_parts.err,
                             "no FRAM block from the sensor for " + std::to_string(bound) + " ms",
                             "TIMEOUT ERROR");
                return false;
            }
            processEvents();
            sleepMs(1);
        }
        const FramReadReply& r = m_reads[before];
        if (r.error != FramReadError::None) {
            std::fprintf(m_parts.err, "FRAM READ ERROR: %s\n", framReadErrorText(r).c_str());
            return false;
        }
        image = r.image;
        return true;
    }
    // "Read", then its reply.
    bool read(FramImage& image) {
        // The count is taken before the click, so a reply that arrives while the click is still
        // running is counted.
        const std::size_t before = m_reads.size();
        m_editor.Button1Click();
        return awaitRead(before, image);
    }

    // Pump: the exchanges' waits.
    void processEvents() override {
        // Runs the inner pump and the timers, then at most one loop step. m_inStep stops re-entry
        // when a step's own wait pumps events again, and a suspended reader is never stepped.
        m_parts.pump.processEvents();
        runTimers();
        if (m_suspended || m_inStep) return;
        m_inStep = true;
        m_loop.step();
        m_inStep = false;
    }
    void sleepMs(int ms) override { m_parts.pump.sleepMs(ms); }
    std::int64_t nowMs() const override { return m_parts.pump.nowMs(); }
    bool shuttingDown() const override { return m_parts.pump.shuttingDown(); }

    // FramEditorHost
    Port& framPort() override { return m_parts.link; }
    // The editor's waits go through this shell, so they also step the reader loop that delivers
    // the replies.
    Pump& framPump() override { return *this; }
    Dialogs& framDialogs() override { return m_parts.dialogs; }
    ReaderGate& framReader() override { return *this; }
    ExchangeLock& framLock() override { return m_lock; }
    bool framLinkConnected() const override { return true; }
    std::string framModel() const override { return m_parts.model.name; }
    bool framFiveMeter() const override { return m_parts.fiveMeter; }
    void framClearMultiChannelView() override {}
    void framRequestRead() override { m_parts.flags.framReadRequested = true; }
    void framEnablePolling() override { m_parts.flags.pollingEnabled = true; }
    void framResetProgress() override {}
    void framSetWatchdogExpired() override { m_parts.flags.watchdogExpired = true; }
    void framWaveformReset() override {}
    // Blocks reach the mode select only after showModeSelect.
    void framBlockRead(const std::vector<std::string>& cells) override {
        if (m_modeSelectVisible) m_modeSelect.ApplyFramToModeSelect(cells);
    }

    // ModeSelectHost
    FramEditor& modeFramEditor() override { return m_editor; }
    Pump& modePump() override { return *this; }
    std::string modeModel() const override { return m_parts.model.name; }
    int modeScanAngle() const override { return m_parts.model.scanAngle; }
    void modeRequestFramRead() override { m_parts.flags.framReadRequested = true; }
    // The area read uses the shell as both pump and reader gate, with a table sized to the model's
    // area count.
    void modeAreaRead() override {
        AreaTable table;
        table.count = m_parts.model.areaCount;
        ShellAreaHost host;
        AreaTransferContext ctx{m_parts.link, *this, m_parts.dialogs, *this, m_lock, host};
        areaRead(ctx, table, m_parts.model);
    }

    // ReaderGate: the loop runs in this thread, so a parked reader is one that is not stepped.
    bool pollReady() const override { return m_parts.flags.pollReady; }
    void setPollReady(bool ready) override { m_parts.flags.pollReady = ready; }
    bool running() const override { return !m_suspended; }
    void suspend() override { m_suspended = true; }
    void resume() override { m_suspended = false; }

    // ReaderHost and DispatchTarget: the FRAM editor's buttons and replies.
    void resetAfterWatchdog() override { m_editor.setReadEnabled(true); }
    // Disabling the write button tells the editor it holds no block; enabling is ignored.
    void setFramWriteButtonEnabled(bool enabled) override {
        if (!enabled) m_editor.noBlock();
    }
    void setFramReadButtonEnabled(bool enabled) override { m_editor.setReadEnabled(enabled); }
    // Every FRAM reply is parsed by the editor and appended. m_reads only grows, so counts taken
    // as snapshots stay valid indices.
    void framReply(std::string_view text) override { m_reads.push_back(m_editor.framReply(text)); }

private:
    FramSessionParts m_parts;
    ReaderLoop m_loop;
    ExchangeLock m_lock;
    FramEditor m_editor;
    ModeSelect m_modeSelect;
    std::vector<FramReadReply> m_reads;
    bool m_suspended = false;
    bool m_inStep = false;
    bool m_modeSelectVisible = false;
};

// Compares what the sensor holds after a confirmed write with what was meant; the exit code.
int verify(FramShell& shell, std::size_t readsBefore, const FramImage& meant, std::FILE* out,
           std::FILE* err) {
    // Takes the first reply after readsBefore as the sensor's content. It prints the count when
    // all words match, and otherwise prints each differing word and exits with 1.
    FramImage back;
    if (!shell.awaitRead(readsBefore, back)) return 1;
    int differ = 0;
    const std::string lines = framDifferences(meant, back, differ);
    if (differ == 0) {
        std::fprintf(out, "verified: %d words\n", kFramWords);
        return 0;
    }
    std::fputs(lines.c_str(), out);
    std::fprintf(err, "FRAM verify failed: %d words differ\n", differ);
    return 1;
}

void printMode(const ModeSelect& m, std::FILE* out) {
    // One leading space is removed from the range text. The mode select's indices are used
    // directly as indices into the item tables.
    std::string range = kModeRangeItems[static_cast<std::size_t>(m.range())];
    if (!range.empty() && range.front() == ' ') range.erase(0, 1);
    std::fprintf(out,
                 "range: %s\nmedian: %s\nmedian mode: %s\nerror code: %s\nrange code: %s\nmedian code: %s\n",
                 range.c_str(), kModeMedianItems[static_cast<std::size_t>(m.median())],
                 kModeMedianModeItems[static_cast<std::size_t>(m.medianMode())], m.edit3().c_str(),
                 m.edit1().c_str(), m.edit2().c_str());
}

}  // namespace

// count is reset, then one line is added per differing word. If word 3 holds different values, it
// gives "word 3: file A sensor B", using each value's framCellText.
std::string framDifferences(const FramImage& file, const FramImage& sensor, int& count) {
    std::string out;
    count = 0;
    for (int w = 0; w < kFramWords; ++w) {
        const std::uint16_t a = file.words[static_cast<std::size_t>(w)];
        const std::uint16_t b = sensor.words[static_cast<std::size_t>(w)];
        if (a == b) continue;
        ++count;
        out +=
            "word " + std::to_string(w) + ": file " + framCellText(a) + " sensor " + framCellText(b) + "\n";
    }
    return out;
}

// Returns 0 when the request is ready, 2 on a usage error with why set, and 1 when a read target
// already exists or a write file is unreadable. An unreadable diff file returns 2 instead.
int parseFramRequest(const std::string& command, const std::vector<std::string>& args, FramRequest& request,
                     std::string& why, std::FILE* err) {
    const std::string sub = args.empty() ? std::string() : args[0];
    if (command == "fram") {
        if (args.size() != 2 || (sub != "read" && sub != "write" && sub != "diff" && sub != "preset")) {
            why =
                "fram takes read OUT.txt|-, write IN.txt, diff IN.txt or preset "
                "before-adjustment|before-correction|shipping";
            return 2;
        }
        request.path = args[1];
        if (sub == "read") {
            request.kind = FramRequest::Kind::Read;
            std::error_code ec;
            // "-" means stdout. symlink_status makes even a dangling symlink count as an existing
            // file.
            if (request.path != "-" &&
                std::filesystem::exists(std::filesystem::symlink_status(request.path, ec))) {
                std::fprintf(err, "FRAM file %s: already exists\n", request.path.c_str());
                return 1;
            }
            return 0;
        }
        if (sub == "preset") {
            request.kind = FramRequest::Kind::Preset;
            const auto preset = framPresetByName(args[1]);
            if (!preset) {
                why = "fram preset takes before-adjustment, before-correction or shipping";
                return 2;
            }
            request.preset = *preset;
            return 0;
        }
        request.kind = sub == "write" ? FramRequest::Kind::Write : FramRequest::Kind::Diff;
        if (!readFramFile(request.path, request.file, err))
            return request.kind == FramRequest::Kind::Diff ? 2 : 1;
        return 0;
    }
    // mode
    if (sub == "get" && args.size() == 1) {
        request.kind = FramRequest::Kind::ModeGet;
        return 0;
    }
    if (sub == "clear-error" && args.size() == 1) {
        request.kind = FramRequest::Kind::ModeClearError;
        return 0;
    }
    const char* kModeSetUsage =
        "mode set takes --range 90|180 [--median 6|7|8] [--median-mode normal|special]";
    if (sub != "set") {
        why = "mode takes get, set or clear-error";
        return 2;
    }
    request.kind = FramRequest::Kind::ModeSet;
    bool rangeGiven = false;
    // Options come in flag and value pairs: a flag with no value is a usage error, and a repeated
    // flag keeps its last value. "--range 90 --median 7" gives range 0 and median 1.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (i + 1 >= args.size()) {
            why = kModeSetUsage;
            return 2;
        }
        const std::string& v = args[++i];
        if (a == "--range" && (v == "90" || v == "180")) {
            request.range = v == "90" ? 0 : 1;
            rangeGiven = true;
        } else if (a == "--median" && (v == "6" || v == "7" || v == "8")) {
            // '6', '7' and '8' become 0, 1 and 2.
            request.median = v[0] - '6';
        } else if (a == "--median-mode" && (v == "normal" || v == "special")) {
            request.medianMode = v == "normal" ? 0 : 1;
        } else {
            why = kModeSetUsage;
            return 2;
        }
    }
    if (!rangeGiven) {
        why = kModeSetUsage;
        return 2;
    }
    // With --range 180 (range 1), giving either median option at all is refused, whatever its
    // value.
    if (request.range == 1 && (request.median || request.medianMode)) {
        why = "mode set: --median and --median-mode go with --range 90 only";
        return 2;
    }
    return 0;
}

int runFramRequest(const FramRequest& request, const FramSessionParts& parts) {
    using Kind = FramRequest::Kind;
    const bool diff = request.kind == Kind::Diff;
    // Refused before any shell is built or anything is sent.
    if (request.kind == Kind::ModeSet && parts.model.name != kModeModel) {
        std::fprintf(parts.err, "Mode Select needs model %s\n", kModeModel);
        return 1;
    }
    FramShell shell(parts);
    FramEditor& editor = shell.editor();
    ModeSelect& mode = shell.modeSelect();
    const bool modeCommand = request.kind == Kind::ModeGet || request.kind == Kind::ModeSet ||
                             request.kind == Kind::ModeClearError;
    FramImage image;
    // Mode commands show the mode select first so the next block is applied to it. Then they wait
    // for the first FRAM reply after the snapshot: clear-error clicks the error check, shows the
    // form and presses Button3, while get and set show the form and click the mode item.
    if (modeCommand) {
        shell.showModeSelect();
        const std::size_t before = shell.readCount();
        if (request.kind == Kind::ModeClearError) {
            mode.ErrorCheck1Click();
            mode.FormShow();
            mode.Button3Click();
        } else {
            mode.FormShow();
            mode.NModeSelectClick();
        }
        if (!shell.awaitRead(before, image)) return 1;
    } else if (!shell.read(image)) {
        return diff ? 2 : 1;
    }

    switch (request.kind) {
        case Kind::Read: {
            if (request.path == "-") {
                std::fputs(formatFramFile(image).c_str(), parts.out);
                return 0;
            }
            // The file is created new, so a path that appeared after parsing still fails rather
            // than being overwritten.
            return writeNewFramFile(request.path, image, parts.err) ? 0 : 1;
        }
        case Kind::Diff: {
            int differ = 0;
            std::fputs(framDifferences(request.file, image, differ).c_str(), parts.out);
            // Exit 1 when any word differs, with the differences on stdout.
            return differ == 0 ? 0 : 1;
        }
        case Kind::Write: {
            // Every word of the file is entered into the editor before the write. Only a confirmed
            // write goes on to verify against the next reply.
            for (int w = 0; w < kFramWords; ++w)
                editor.setWord(w, framCellText(request.file.words[static_cast<std::size_t>(w)]));
            const std::size_t before = shell.readCount();
            if (editor.Button2Click() != FramWriteResult::Confirmed) return 1;
            return verify(shell, before, request.file, parts.out, parts.err);
        }
        case Kind::Preset: {
            // The expected content is the block just read with the preset's words laid over it, so
            // words the preset leaves alone must come back unchanged.
            FramImage meant = image;
            for (const FramPresetValue& v :
                 framPresetValues(request.preset, parts.model.name, parts.fiveMeter))
                meant.words[static_cast<std::size_t>(v.word)] = v.value;
            const std::size_t before = shell.readCount();
            const FramPresetRun run = editor.runPreset(request.preset);
            // The preset must both have written and have been confirmed.
            if (!run.wrote || run.write != FramWriteResult::Confirmed) return 1;
            return verify(shell, before, meant, parts.out, parts.err);
        }
        case Kind::ModeGet:
            printMode(mode, parts.out);
            return 0;
        case Kind::ModeSet: {
            mode.setRange(request.range);
            if (request.median) mode.setMedian(*request.median);
            if (request.medianMode) mode.setMedianMode(*request.medianMode);
            // When the first button's caption is not already kModeNext, it is clicked once more
            // first. The click after that is taken in every case.
            if (mode.button1Caption() != kModeNext) mode.Button1Click();
            mode.Button1Click();
            const std::size_t before = shell.readCount();
            // Apply must end in an area read, and the block read after it supplies the mode that
            // is printed.
            if (mode.Button2Click() != ModeApplyResult::AreaRead) return 1;
            if (!shell.awaitRead(before, image)) return 1;
            printMode(mode, parts.out);
            return 0;
        }
        case Kind::ModeClearError: {
            const std::size_t before = shell.readCount();
            if (mode.Button4Click() != FramWriteResult::Confirmed) return 1;
            if (!shell.awaitRead(before, image)) return 1;
            std::fprintf(parts.out, "error code: %s\n", mode.edit3().c_str());
            return 0;
        }
    }
    // Reached only by a kind the switch does not list.
    return 1;
}

}  // namespace avz::cli
