// avuzevi-cli "inspect" and "inspect-record" over the reader loop, the dispatcher and the inspection cores.
#include "cli/cli_inspect.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include "cli/console_dialogs.h"
#include "link/dispatcher.h"
#include "tools/correction_record.h"
#include "tools/inspection_decoder.h"

namespace avz::cli {

namespace {

bool parseCount(const std::string& s, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (s.empty() || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

// The windows' side of the reader loop and the dispatcher for a shell: Timer1 and Timer4 run between the
// loop's turns, "WaveForm" is checked with the chosen kind and step, and every inspection reply the
// dispatcher routes is decoded and its sample printed.
class InspectHost : public ReaderHost, public DispatchTarget {
public:
    InspectHost(Pump& pump, LinkFlags& flags, InspectionState& state, CorrectionRecord* record, int limit,
                std::FILE* out)
        : m_pump(pump),
          m_flags(flags),
          m_state(state),
          m_decoder(state, record),
          m_limit(limit),
          m_out(out),
          m_dispatcher(flags, *this) {}

    int decoded() const { return m_decoded; }

    void runTimers() {
        const std::int64_t now = m_pump.nowMs();
        if (m_timer1At && now >= *m_timer1At) watchdogExpiry(m_flags, *this);
        if (m_timer4At && now >= *m_timer4At) {
            m_flags.versionRequested = true;
            m_timer4At = now + kVersionRefreshMs;
        }
    }

    // ReaderHost
    ReaderInputs inputs() override {
        ReaderInputs in;
        in.waveFormChecked = true;
        in.waveFormKind = waveFormKindOf(m_state.inputs);
        in.waveFormStepText = m_state.inputs.stepText;
        return in;
    }
    void setLamp(Lamp) override {}
    void showConnectionPicture(ConnectionPicture) override {}
    void startTimer1(int intervalMs) override { m_timer1At = m_pump.nowMs() + intervalMs; }
    void stopTimer1() override { m_timer1At.reset(); }
    void startTimer4() override { m_timer4At = m_pump.nowMs() + kVersionRefreshMs; }
    void stopTimer4() override { m_timer4At.reset(); }
    void resetAfterWatchdog() override {}
    void clearVersionTree() override {}
    void showBufferExceed(int) override {}
    void handOver(const ReplyEnvelope& reply) override { m_dispatcher.dispatch(reply); }

    // DispatchTarget
    bool bufferEchoChecked() const override { return false; }
    bool hoseiChecked() const override { return false; }
    bool ioCheckChecked() const override { return false; }
    void clearDebugMemo() override {}
    void appendDebugMemo(const std::string&) override {}
    void showDebugLength(int) override {}
    void showDebugCommand(std::string_view) override {}
    void setFramWriteButtonEnabled(bool) override {}
    void setFramReadButtonEnabled(bool) override {}
    void enableSensorVersionButton() override {}
    void setAreaComboBoxesEnabled(bool) override {}
    std::string hoseiIntervalCaption() const override { return "5sec"; }
    bool hoseiRepeatChecked() const override { return false; }
    void setHoseiRepeatTimer(int, bool) override {}
    void versionReply(std::string_view) override {}
    void correctionReply(std::string_view) override {}
    void framReply(std::string_view) override {}
    void ioReply(std::string_view) override {}
    void scanReply(std::string_view) override {}
    void inspectionReply(std::string_view text) override {
        if (m_limit > 0 && m_decoded >= m_limit) return;
        const auto sample = m_decoder.decode(text);
        if (!sample) return;
        ++m_decoded;
        std::string line = "sample\t" + std::to_string(m_state.stats.count);
        for (int i = 0; i < sample->count; ++i) {
            line += '\t';
            line += std::to_string(sample->fields[static_cast<std::size_t>(i)]);
        }
        std::fprintf(m_out, "%s\n", line.c_str());
        std::fflush(m_out);
    }

private:
    Pump& m_pump;
    LinkFlags& m_flags;
    InspectionState& m_state;
    InspectionDecoder m_decoder;
    int m_limit;
    std::FILE* m_out;
    Dispatcher m_dispatcher;
    std::optional<std::int64_t> m_timer1At;
    std::optional<std::int64_t> m_timer4At;
    int m_decoded = 0;
};

// "Start" with the chosen step and kind, as the waveform window leaves it.
void prepare(InspectionState& state, const SensorModel& model, const InspectArgs& args) {
    InspectionInputs& in = state.inputs;
    in.stepText = args.step.empty() ? std::to_string(model.frontStep) : args.step;
    if (in.stepText.size() < 3) in.stepText = std::string(3 - in.stepText.size(), '0') + in.stepText;
    in.oldVersion = args.kind == InspectKind::Old;
    in.hoseiData = args.kind == InspectKind::Hosei;
    in.stdApdText = args.stdApd;
    in.magRateText = args.magRate;
    showInspectionStep(state.grid, in.stepText);
    startInspection(state.stats);
}

void printStatistics(const InspectionState& state, std::FILE* out) {
    for (int r = 0; r < kInspectionGridRows; ++r) {
        std::string line = "grid\t" + std::to_string(r);
        for (int c = 0; c < kInspectionGridColumns; ++c) {
            line += '\t';
            line += state.grid.cell(c, r);
        }
        std::fprintf(out, "%s\n", line.c_str());
    }
    std::fprintf(out, "result\t%s\nsetting-parameter\t%s\n", state.result.c_str(),
                 state.settingParameter.c_str());
}

enum class PollEnd { Done, Quiet, LinkLost };

// Turns the reader loop until done() says so; a sensor that sends nothing decodable for quietMs ends it.
template <class Done>
PollEnd poll(ReaderLoop& loop, InspectHost& host, Pump& pump, int quietMs, CorrectionRecord* record,
             Done done) {
    std::int64_t lastSampleAt = pump.nowMs();
    int decodedBefore = host.decoded();
    while (!done()) {
        host.runTimers();
        if (record) record->tick();
        if (done()) break;
        if (loop.step() == ReaderLoop::Turn::Ended) return PollEnd::LinkLost;
        const std::int64_t now = pump.nowMs();
        if (host.decoded() != decodedBefore) {
            decodedBefore = host.decoded();
            lastSampleAt = now;
        } else if (now - lastSampleAt > quietMs) {
            return PollEnd::Quiet;
        }
    }
    return PollEnd::Done;
}

int reportEnd(PollEnd end, std::FILE* err) {
    if (end == PollEnd::LinkLost) printMessage(err, "LINK LOST", "COM ERROR");
    if (end == PollEnd::Quiet) std::fprintf(err, "%s\n", kNoInspectionDataText);
    return end == PollEnd::Done ? 0 : 1;
}

// The save dialog answered with the name given on the command line; messages go to the console.
class NamedSaveDialogs : public Dialogs {
public:
    NamedSaveDialogs(Dialogs& console, std::string path) : m_console(console), m_path(std::move(path)) {}
    Answer message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override {
        return m_console.message(text, caption, buttons, icon);
    }
    std::optional<std::string> openFile(const FileDialogSpec&) override { return std::nullopt; }
    std::optional<std::string> saveFile(const FileDialogSpec&) override { return m_path; }

private:
    Dialogs& m_console;
    std::string m_path;
};

}  // namespace

bool parseInspectArgs(const std::vector<std::string>& args, bool record, InspectArgs& out, std::string& why) {
    const char* kUsage = record ? "inspect-record takes --rows R [--real-time] [--step DIGITS] "
                                  "[--kind origin|hosei|old] [--std-apd TEXT] [--m-rate TEXT] OUT.xls"
                                : "inspect takes --samples N [--step DIGITS] [--kind origin|hosei|old] "
                                  "[--std-apd TEXT] [--m-rate TEXT]";
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (!record && a == "--samples" && hasValue) {
            if (!parseCount(args[++i], 1, 1000000, out.samples)) {
                why = "--samples takes 1 to 1000000";
                return false;
            }
        } else if (record && a == "--rows" && hasValue) {
            if (!parseCount(args[++i], 1, 10799, out.rows)) {
                why = "--rows takes 1 to 10799";
                return false;
            }
        } else if (record && a == "--real-time") {
            out.realTime = true;
        } else if (a == "--step" && hasValue) {
            out.step = args[++i];
            if (out.step.empty() || out.step.size() > 3 ||
                out.step.find_first_not_of("0123456789") != std::string::npos) {
                why = "--step takes 1 to 3 digits";
                return false;
            }
            out.step = std::string(3 - out.step.size(), '0') + out.step;
        } else if (a == "--kind" && hasValue) {
            const std::string& k = args[++i];
            if (k == "origin")
                out.kind = InspectKind::Origin;
            else if (k == "hosei")
                out.kind = InspectKind::Hosei;
            else if (k == "old")
                out.kind = InspectKind::Old;
            else {
                why = "--kind takes origin, hosei or old";
                return false;
            }
        } else if (a == "--std-apd" && hasValue) {
            out.stdApd = args[++i];
        } else if (a == "--m-rate" && hasValue) {
            out.magRate = args[++i];
        } else if (record && a.rfind("--", 0) != 0 && out.outPath.empty()) {
            out.outPath = a;
        } else {
            why = kUsage;
            return false;
        }
    }
    if ((record && (out.rows == 0 || out.outPath.empty())) || (!record && out.samples == 0)) {
        why = kUsage;
        return false;
    }
    return true;
}

int inspect(Link& link, Pump& pump, LinkFlags& flags, const SensorModel& model, const InspectArgs& args,
            int timeoutMs, std::FILE* out, std::FILE* err) {
    InspectionState state;
    prepare(state, model, args);
    InspectHost host(pump, flags, state, nullptr, args.samples, out);
    ReaderLoop loop(link, pump, flags, host);
    const PollEnd end = poll(loop, host, pump, std::max(timeoutMs, kInspectQuietMs), nullptr,
                             [&] { return host.decoded() >= args.samples; });
    // Statistics of no sample would only repeat the reset.
    if (host.decoded() > 0) printStatistics(state, out);
    return reportEnd(end, err);
}

int inspectRecord(Link& link, Pump& pump, LinkFlags& flags, const SensorModel& model, const InspectArgs& args,
                  int timeoutMs, const Clock& clock, Dialogs& dialogs, std::FILE* out, std::FILE* err) {
    std::error_code ec;
    if (std::filesystem::exists(std::filesystem::symlink_status(args.outPath, ec))) {
        dialogs.message(CorrectionRecord::kExistsText, kPlainCaption, Buttons::Ok, Icon::None);
        return 1;
    }
    InspectionState state;
    prepare(state, model, args);
    NamedSaveDialogs saveDialogs(dialogs, args.outPath);
    CorrectionRecord record(pump, saveDialogs, clock);
    record.formCreate();
    // The waveform window's "Record": the record window shows (FormShow, "Hosei" unchecked), then is armed.
    record.formShow(false);
    record.armAndCheck();
    if (args.realTime) record.chooseInterval(SampleInterval::RealTime);
    InspectHost host(pump, flags, state, &record, 0, out);
    ReaderLoop loop(link, pump, flags, host);
    const CorrectionRecordState& s = record.state();
    const PollEnd end = poll(loop, host, pump, std::max(timeoutMs, kInspectQuietMs), &record,
                             [&] { return s.recordCounter > args.rows || s.stopped; });
    record.formClose();
    if (end != PollEnd::Done) return reportEnd(end, err);
    return record.save() == RecordSaveResult::Saved ? 0 : 1;
}

}  // namespace avz::cli
