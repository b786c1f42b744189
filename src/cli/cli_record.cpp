// avuzevi-cli "play-info" and "record" over the recording cores.
#include "cli/cli_record.h"
#include "cli/cli_session.h"
#include "cli/console_dialogs.h"

#include <filesystem>
#include <memory>

#include "core/whole_number.h"
#include "link/exchange.h"
#include "link/scan_decoder.h"
#include "record/data_record.h"
#include "record/recorded_file.h"
#include "record/recording.h"
#include "sensor/identify.h"

namespace avz::cli {

namespace {

// Identification of a file's header must not ask anything on a terminal.
class QuietDialogs : public Dialogs {
public:
    // Every question gets its negative answer without printing anything: Ok for an Ok box, No for
    // a Yes/No box and Cancel for any other buttons.
    Answer message(const std::string&, const std::string&, Buttons buttons, Icon) override {
        return buttons == Buttons::Ok ? Answer::Ok : (buttons == Buttons::YesNo ? Answer::No : Answer::Cancel);
    }
    // Both file dialogs return nothing, as if the user had closed them.
    std::optional<std::string> openFile(const FileDialogSpec&) override { return std::nullopt; }
    std::optional<std::string> saveFile(const FileDialogSpec&) override { return std::nullopt; }
};

class QuietIdentifyHost : public IdentifyHost {
public:
    void setFiveMeterBox(bool) override {}
    void hideDetectingPanel() override {}
    void clearVersionTree() override {}
};

// The main window's part in a recording, for a shell: the table has S + 5 rows and nothing is shown.
class CliRecording : public RecordingHost, public DataRecordHost, public ScanHost {
public:
    // The public fields and m_pacer are declared, and so built, before m_recorder and m_window,
    // which take references to them through parts(); declaring those two any earlier would hand
    // them unbuilt objects.
    CliRecording(Pump& pump, const Clock& clock, const SensorModel& model, Dialogs& dialogs, std::FILE* err)
        : m_err(err), m_pacer(pump), m_model(model), m_recorder(parts(), *this, dialogs, clock),
          m_window(parts(), model, *this, dialogs, clock) {}

    // Its active flag keeps the loop in recordToFile going, and its frameIndex is read there as
    // the count of scans taken so far.
    RecordingState state;
    RecordTable table;
    // parts() passes *playback, so this pointer must stay non-null for as long as the recorder and
    // window live.
    std::unique_ptr<PlaybackBuffer> playback = std::make_unique<PlaybackBuffer>();
    RecordMenuState menu;
    // Not owned; recordScan records nothing while it is null, and recordToFile points it at the
    // frame it owns.
    ScanFrame* frame = nullptr;

    RecordPacer& pacer() { return m_pacer; }
    Recorder& recorder() { return m_recorder; }

    // RecordingHost / DataRecordHost
    bool japanese() const override { return false; }
    void setProgressMax(int) override {}
    void setProgress(int) override {}
    void setTrackBarPosition(int) override {}
    void showDataRecord() override { m_window.formShow(); }
    void closeDataRecord() override { m_window.formClose(); }
    void refreshDataRecord() override {}
    // Status texts go to err, one per line; they are the only output this host gives during a
    // recording.
    void setStatusText(int, const std::string& text) override { std::fprintf(m_err, "%s\n", text.c_str()); }
    bool shuttingDown() const override { return false; }
    void focusView() override {}
    void refresh() override {}
    // ScanHost
    void repaint() override {}
    void refreshFramEditor() override {}
    void storeStep(int step, std::int32_t distance) override { m_recorder.storeStep(step, distance); }
    // Records model.stepCount distances from the current frame.
    void recordScan() override {
        if (frame) m_recorder.recordScan(frame->distances.data(), m_model.stepCount);
    }
    // The pacer is started only while recording, and recordToFile waits while it runs, so this
    // spaces the "$G" requests by the interval.
    void startRecordTimer() override {
        if (state.active) m_pacer.start();
    }
    void enableFramRead() override {}
    // Clearing active ends the loop in recordToFile, which then saves.
    void stopRecording() override { state.active = false; }
    void resetDataRecord() override { m_window.reset(); }
    TextGrid& dataRecordTable() override { return table; }

private:
    // A new bundle of references is built on each call; nothing is copied.
    RecordingParts parts() { return RecordingParts{state, table, *playback, menu, m_pacer}; }

    std::FILE* m_err;
    RecordPacer m_pacer;
    const SensorModel& m_model;
    Recorder m_recorder;
    DataRecord m_window;
};

}  // namespace

// Reads the file, parses its frames into a buffer and identifies the model from its header without
// asking anything, then prints the model name and frame count; exit 1 on a read failure, an
// incompatible file or a parse that did not reach its end.
int playInfo(const std::string& path, std::FILE* out, std::FILE* err) {
    std::string message;
    const auto text = readWholeFile(path, message);
    if (!text) {
        std::fprintf(err, "%s\n", message.c_str());
        return 1;
    }
    SensorIdentity identity;  // the start-up model, "Auto Detect" checked
    QuietDialogs dialogs;
    QuietIdentifyHost host;
    auto buffer = std::make_unique<PlaybackBuffer>();
    // The name is cleared before each identify, so a header that matches no model yields an empty
    // name rather than the model from an earlier header.
    const RecordedData data = parseRecordedData(*text, *buffer, [&](const std::string& header) {
        identity.model.name.clear();
        identify(header, identity, host, dialogs);
        return identity.model.name;
    });
    const std::string notice = readNotice(data);
    // An incompatible file gets only the file error line; its notice is not printed.
    if (data.end == ParseEnd::Incompatible) {
        std::fputs(messageLine(incompatibleFileText(false), kFileErrorCaption).c_str(), err);
        return 1;
    }
    if (!notice.empty()) std::fprintf(err, "%s\n", notice.c_str());
    // A notice is still printed above when the parse ended early, but the exit code is then 1.
    if (data.end != ParseEnd::Done) return 1;
    std::fprintf(out, "model: %s\nframes: %d\n", identity.model.name.c_str(), data.frameCount);
    return 0;
}

// For example "--scans 10 out.xls" sets scans to 10 and outPath to "out.xls" and leaves intervalMs
// as it was; a flag without its value, an unknown flag or a second path is a usage error.
bool parseRecordArgs(const std::vector<std::string>& args, RecordArgs& out, std::string& why) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a == "--scans" && i + 1 < args.size()) {
            if (!parseInt(args[++i], 1, 250, out.scans)) {
                why = "--scans takes 1 to 250";
                return false;
            }
        } else if (a == "--interval" && i + 1 < args.size()) {
            if (!parseInt(args[++i], 1, 3600000, out.intervalMs)) {
                why = "--interval takes milliseconds";
                return false;
            }
        } else if (a.rfind("--", 0) != 0 && out.outPath.empty()) {
            out.outPath = a;
        } else {
            why = "record takes --scans N [--interval MS] OUT.xls";
            return false;
        }
    }
    // Without --scans, scans keeps the value it came in with, and a 0 there is refused.
    if (out.scans == 0 || out.outPath.empty()) {
        why = "record takes --scans N [--interval MS] OUT.xls";
        return false;
    }
    return true;
}

int recordToFile(Link& link, Pump& pump, const Clock& clock, const SensorModel& model, const RecordArgs& args,
                 int timeoutMs, std::FILE* err) {
    std::error_code ec;
    // The path is checked before anything is sent; on a filesystem error exists reports false
    // through ec and recording goes ahead.
    if (std::filesystem::exists(args.outPath, ec)) {
        std::fprintf(err, "File Name Already Exist: %s\n", args.outPath.c_str());
        return 1;
    }
    double offset = 0;
    // Only a model with a scan angle offset is recorded.
    if (!scanAngleOffset(model.name, offset)) {
        std::fprintf(err, "Scan decoding is not available for model %s\n", model.name.c_str());
        return 1;
    }
    QuietDialogs dialogs;
    CliRecording rec(pump, clock, model, dialogs, err);
    auto frame = std::make_unique<ScanFrame>();
    rec.frame = frame.get();
    ScanRepaintState repaint;
    rec.pacer().setIntervalMs(args.intervalMs);
    rec.recorder().startSingleBlock(args.scans);
    // Each scan is asked for once the pacer has run out, so every reply that arrives is recorded; the
    // block ends with the scan after the last.
    const std::int64_t limitMs = pump.nowMs() + static_cast<std::int64_t>(args.scans + 2) * (args.intervalMs + timeoutMs);
    // The scans taken so far, when the recording ended early.
    const auto save = [&]() -> bool {
        // The file can still be refused here if it appeared while the scans were taken.
        const SaveResult saved =
            writeTableFile(args.outPath, saveHeader(rec.table, model, clock.shortDate()), rec.table,
                           saveLastColumn(rec.table), saveRowCount(rec.table, model.stepCount), false);
        if (saved == SaveResult::NotOverwritten) {
            std::fprintf(err, "File Name Already Exist: %s\n", args.outPath.c_str());
            return false;
        }
        if (saved != SaveResult::Saved) {
            std::fprintf(err, "Could not save DATA INTO FILE\n");
            return false;
        }
        return true;
    };
    // A link lost or a sensor fallen silent ends the recording; the scans already taken are kept.
    const auto endEarly = [&](ReceiveEnd end) {
        // With no scan taken nothing is saved and only the failure is printed.
        const int taken = rec.state.frameIndex;
        std::string more;
        if (taken > 0 && save()) more = "; " + std::to_string(taken) + " saved in " + args.outPath;
        printScanFailure(err, end, taken, args.scans, more);
        return 1;
    };
    while (rec.state.active) {
        // The bound allows each scan plus two more an interval and a timeout: 10 scans at 1000 ms
        // with a 500 ms timeout give now + 12 × 1500 = 18000 ms.
        if (pump.nowMs() > limitMs) return endEarly(ReceiveEnd::TimedOut);
        if (rec.pacer().running()) {
            pump.sleepMs(1);
            continue;
        }
        // One "$G" exchange a scan; any end but a lost link is reported as a timeout.
        const Transaction t = fetchScan(link, pump, timeoutMs);
        if (t.end != ReceiveEnd::Done)
            return endEarly(t.end == ReceiveEnd::LinkLost ? t.end : ReceiveEnd::TimedOut);
        // Rebuilt for each reply, so the decoder sees whether recording is still active and
        // whether the pacer was just restarted.
        ScanContext context;
        context.model = &model;
        context.recordingActive = rec.state.active;
        context.recordTimerRunning = rec.pacer().running();
        // A reply the decoder refuses ends the recording at once, and the scans taken so far are
        // not saved.
        if (handleScan(t.reply + "\n", context, *frame, repaint, rec) != ScanResult::Decoded) {
            std::fprintf(err, "A scan could not be decoded\n");
            return 1;
        }
    }
    return save() ? 0 : 1;
}

}  // namespace avz::cli
