// avuzevi-cli "inspect" and "inspect-record" over the reader loop, the dispatcher and the inspection cores.
#include "cli/cli_inspect.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

#include "cli/console_dialogs.h"
#include "cli/shell_host.h"
#include "sheet/xlsx_spreadsheet.h"
#include "tools/correction_record.h"
#include "tools/fram_editor.h"
#include "tools/inspection_decoder.h"
#include "tools/waveform.h"

namespace avz::cli {

namespace {

// The windows' side of the reader loop and the dispatcher for a shell: Timer1 and Timer4 run between the
// loop's turns, the request follows the "WaveForm" item and the waveform window's kind and step, and every
// inspection reply the dispatcher routes is decoded and its sample printed.
class InspectHost : public ShellReaderHost {
public:
    // The limit counts decoded samples, not replies: 0 means no limit, and inspect passes the
    // group total while inspectRecord passes 0.
    InspectHost(Pump& pump, LinkFlags& flags, InspectionState& state, CorrectionRecord* record, int limit,
                std::FILE* out, std::function<bool()> waveFormChecked)
        : ShellReaderHost(pump, flags),
          m_state(state),
          m_record(record),
          m_decoder(state, record),
          m_limit(limit),
          m_out(out),
          m_waveFormChecked(std::move(waveFormChecked)) {}

    // Counts only replies the decoder accepted. poll reads it both as the progress that keeps the
    // quiet timer from ending the run and, in inspect, as the count compared with the total.
    int decoded() const { return m_decoded; }
    // Called after each sample was printed, before any other reply is decoded.
    void setAfterSample(std::function<void()> after) { m_afterSample = std::move(after); }

    // The GUI thread's timers and the record window's.
    void runTimers() override {
        // The base timers run before the record's tick. The record is null in inspect, so only
        // inspectRecord ticks it.
        ShellReaderHost::runTimers();
        if (m_record) m_record->tick();
    }

    // Rebuilt on each turn of the loop, so a kind or step the window changes (a radio button, the
    // Step field) shapes the very next request. The check mark comes from the host's callback
    // rather than from a copy.
    ReaderInputs inputs() override {
        ReaderInputs in;
        in.waveFormChecked = m_waveFormChecked();
        in.waveFormKind = waveFormKindOf(m_state.inputs);
        in.waveFormStepText = m_state.inputs.stepText;
        return in;
    }
    void inspectionReply(std::string_view text) override {
        // Once the limit is met, every later reply is dropped unread. With limit 5, the sixth
        // decodable reply prints nothing and does not advance decoded().
        if (m_limit > 0 && m_decoded >= m_limit) return;
        const auto sample = m_decoder.decode(text);
        if (!sample) return;
        ++m_decoded;
        // The number after "sample" is the statistics count read after this sample was decoded,
        // followed by the sample's first count fields.
        std::string line = "sample\t" + std::to_string(m_state.stats.count);
        for (int i = 0; i < sample->count; ++i) {
            line += '\t';
            line += std::to_string(sample->fields[static_cast<std::size_t>(i)]);
        }
        std::fprintf(m_out, "%s\n", line.c_str());
        std::fflush(m_out);
        // Runs inside this reply's handling, so whatever the hook clicks happens before the
        // dispatcher can hand over another reply.
        if (m_afterSample) m_afterSample();
    }

private:
    InspectionState& m_state;
    CorrectionRecord* m_record;
    InspectionDecoder m_decoder;
    int m_limit;
    std::FILE* m_out;
    int m_decoded = 0;
    std::function<bool()> m_waveFormChecked;
    std::function<void()> m_afterSample;
};

// The waveform window for a shell: its menu item, the FRAM editor's grid it fills, the record window it arms,
// the save dialog answered with the name given on the command line, and no clipboard.
class ShellWaveformHost : public WaveformHost {
public:
    // The model is copied into m_model, so setFrontStep changes only this host's copy, never the
    // caller's const model.
    ShellWaveformHost(LinkFlags& flags, const SensorModel& model, bool fiveMeter, Dialogs& dialogs,
                      const Pump& pump, WaveformWindow& window)
        : m_flags(flags),
          m_model(model),
          m_fiveMeter(fiveMeter),
          m_dialogs(dialogs),
          m_pump(pump),
          m_window(window) {}

    void setRecord(CorrectionRecord* record) { m_record = record; }
    void setSavePath(std::string path) { m_savePath = std::move(path); }
    // The menu item clicked: its check mark toggles before the handler runs.
    void clickWaveForm1() {
        m_checked = !m_checked;
        m_window.WaveForm1Click();
    }
    const FramEditor& fram() const { return m_fram; }

    bool waveFormChecked() const override { return m_checked; }
    void setWaveFormChecked(bool checked) override { m_checked = checked; }
    void inspectionInputsChanged() override {}
    bool ioCheckChecked() const override { return false; }
    // Shutdown and polling are read from and written to the same LinkFlags the reader loop uses,
    // so the window's pausing of polling takes effect in the loop.
    bool shuttingDown() const override { return m_flags.shuttingDown; }
    bool pollingEnabled() const override { return m_flags.pollingEnabled; }
    void setPollingEnabled(bool enabled) override { m_flags.pollingEnabled = enabled; }
    const SensorModel& waveformModel() const override { return m_model; }
    void setFrontStep(int step) override { m_model.frontStep = step; }
    bool fiveMeter() const override { return m_fiveMeter; }
    FramEditor* framEditor() override { return &m_fram; }
    bool framEditorOpen() const override { return m_framShown; }
    void showFramEditor() override { m_framShown = true; }
    // FormShow runs on the first call only; later calls change nothing.
    void showWaveformWindow() override {
        if (m_shown) return;
        m_shown = true;
        m_window.FormShow();
    }
    void raiseWaveformWindow() override {}
    // Does nothing unless setRecord gave a record, which only inspectRecord does.
    void armRecord() override {
        if (!m_record) return;
        // The record window shows (FormShow, "Hosei" unchecked), then is armed.
        m_record->formShow(false);
        m_record->armAndCheck();
    }
    // The window gets SaveDialogs rather than the console dialogs, so its save prompt is answered
    // by m_savePath while its messages still reach the console.
    Dialogs& waveformDialogs() override { return m_saveDialogs; }
    const Pump* waveformPump() const override { return &m_pump; }
    std::unique_ptr<Spreadsheet> makeSpreadsheet() override { return std::make_unique<XlsxSpreadsheet>(); }
    // The clipboard text is discarded.
    void putOnClipboard(const std::string&) override {}

private:
    // Messages go to the console; the save dialog answers with the name from the command line.
    class SaveDialogs : public Dialogs {
    public:
        explicit SaveDialogs(ShellWaveformHost& host) : m_host(host) {}
        Answer message(const std::string& text, const std::string& caption, Buttons buttons,
                       Icon icon) override {
            return m_host.m_dialogs.message(text, caption, buttons, icon);
        }
        std::optional<std::string> openFile(const FileDialogSpec&) override { return std::nullopt; }
        std::optional<std::string> saveFile(const FileDialogSpec&) override {
            // An empty path answers as a cancelled dialog would.
            if (m_host.m_savePath.empty()) return std::nullopt;
            return m_host.m_savePath;
        }

    private:
        ShellWaveformHost& m_host;
    };

    LinkFlags& m_flags;
    SensorModel m_model;
    bool m_fiveMeter;
    Dialogs& m_dialogs;
    const Pump& m_pump;
    WaveformWindow& m_window;
    // Holds a reference back to this host. It reads m_dialogs and m_savePath only when called,
    // after construction is complete.
    SaveDialogs m_saveDialogs{*this};
    FramEditor m_fram;
    CorrectionRecord* m_record = nullptr;
    std::string m_savePath;
    bool m_checked = false;
    bool m_shown = false;
    bool m_framShown = false;
};

// The window opened with the choices of the command line, as an operator would make them: the APD fields
// typed in and left, the window opened from its menu item, the kind chosen and the step typed in and left.
// False when the step was refused ("Invalid Data Step!").
bool openWindow(WaveformWindow& window, ShellWaveformHost& host, const InspectArgs& args) {
    // Each field is entered, given its text and left in that order, so the window's enter and exit
    // handlers run as they would for typing.
    window.LabeledEdit10Enter();
    window.setStdApdText(args.stdApd);
    window.LabeledEdit10Exit();
    window.LabeledEdit11Enter();
    window.setMagRateText(args.magRate);
    window.LabeledEdit11Exit();
    // Clicked after both APD fields are left, so the window opens with those values.
    host.clickWaveForm1();
    // Origin needs no click; only Hosei and Old change the kind.
    if (args.kind == InspectKind::Hosei) window.RadioButton15Click();
    if (args.kind == InspectKind::Old) window.RadioButton1Click(true);
    // Without --step the window keeps the step it opened with.
    if (!args.step) return true;
    window.LabeledEdit1Change(*args.step);
    window.LabeledEdit1Exit();
    // The same text is checked again with stepFieldText; an empty result is the refusal, and it
    // makes inspect return 1.
    return stepFieldText(*args.step, 0).has_value();
}

void printStatistics(const InspectionState& state, std::FILE* out) {
    // One line per grid row: "grid", the row index, then each column's cell. Note that cell takes
    // the column first.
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

// Turns the reader loop until done() says so; a sensor that sends nothing decodable for quietMs ends it.
PollEnd poll(ReaderLoop& loop, InspectHost& host, Pump& pump, int quietMs, std::function<bool()> done) {
    // progress is the decoded count, so replies that fail to decode do not count as activity
    // toward quietMs.
    PollRules rules;
    rules.done = std::move(done);
    rules.progress = [&host] { return host.decoded(); };
    rules.quietMs = quietMs;
    return pollReader(loop, host, pump, rules);
}

// Done maps to 0. A lost link gets a message box style line and Quiet a plain line; both end with
// 1.
int reportEnd(PollEnd end, std::FILE* err) {
    if (end == PollEnd::LinkLost) printMessage(err, "LINK LOST", "COM ERROR");
    if (end == PollEnd::Quiet) std::fprintf(err, "%s\n", kNoInspectionDataText);
    return end == PollEnd::Done ? 0 : 1;
}

// The save dialog answered with the name given on the command line; messages go to the console.
class NamedSaveDialogs : public Dialogs {
public:
    // saveFile always answers m_path. For inspect-record, parseInspectArgs has already required
    // that path to be non-empty.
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

std::optional<InspectGroup> parseInspectGroup(const std::string& text) {
    // Split at the last slash: "White Sheet/6.2m" gives reflector "White Sheet" and distance
    // "6.2m". Text without a slash is refused.
    const std::size_t slash = text.rfind('/');
    if (slash == std::string::npos) return std::nullopt;
    const std::string reflector = text.substr(0, slash);
    const std::string distance = text.substr(slash + 1);
    InspectGroup g;
    // Each reflector matches its caption exactly. "White Refl." is a second spelling accepted for
    // Oht.
    if (reflector == captionOf(Reflector::Retro))
        g.reflector = Reflector::Retro;
    else if (reflector == captionOf(Reflector::Oht) || reflector == "White Refl.")
        g.reflector = Reflector::Oht;
    else if (reflector == captionOf(Reflector::WhiteSheet))
        g.reflector = Reflector::WhiteSheet;
    else
        return std::nullopt;
    // Tries the seven distances against their captions and returns the first match. An unknown
    // distance gives nullopt even when the reflector matched.
    for (const Distance d : {Distance::M1_4, Distance::M3_2, Distance::M6_0, Distance::M5_0, Distance::M3_4,
                             Distance::M6_2, Distance::M8_0})
        if (distance == captionOf(d)) {
            g.distance = d;
            return g;
        }
    return std::nullopt;
}

bool parseInspectArgs(const std::vector<std::string>& args, bool record, InspectArgs& out, std::string& why) {
    const char* kUsage = record ? "inspect-record takes --rows R [--real-time] [--step TEXT] "
                                  "[--kind origin|hosei|old] [--std-apd TEXT] [--m-rate TEXT] OUT.xls"
                                : "inspect takes --samples N [--step TEXT] [--kind origin|hosei|old] "
                                  "[--std-apd TEXT] [--m-rate TEXT] [--group REFLECTOR/DISTANCE ...] "
                                  "[--set-fram] [--save OUT]";
    // An option whose value is missing (last argument) falls through to the usage error. So does
    // an option that belongs only to the other command, such as --rows for inspect.
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (!record && a == "--samples" && hasValue) {
            // ++i consumes the value, so the loop resumes after it. A number outside 1..1000000 is
            // refused with its own message.
            if (!parseInt(args[++i], 1, 1000000, out.samples)) {
                why = "--samples takes 1 to 1000000";
                return false;
            }
        } else if (record && a == "--rows" && hasValue) {
            if (!parseInt(args[++i], 1, 10799, out.rows)) {
                why = "--rows takes 1 to 10799";
                return false;
            }
        } else if (record && a == "--real-time") {
            out.realTime = true;
        } else if (a == "--step" && hasValue) {
            // Checked as the Step field checks what is typed into it, when the window is open.
            out.step = args[++i];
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
        } else if (!record && a == "--group" && hasValue) {
            const auto group = parseInspectGroup(args[++i]);
            if (!group) {
                why =
                    "--group takes REFLECTOR/DISTANCE: RETRO, OHT (or White Refl.) or White Sheet, then "
                    "1.4m, "
                    "3.2m, 6.0m, 5.0m, 3.4m, 6.2m or 8.0m";
                return false;
            }
            out.groups.push_back(*group);
        } else if (!record && a == "--set-fram") {
            out.setFram = true;
        } else if (!record && a == "--save" && hasValue && out.savePath.empty()) {
            out.savePath = args[++i];
            if (out.savePath.empty()) {
                why = "--save takes the name of a new workbook";
                return false;
            }
        } else if (record && a.rfind("--", 0) != 0 && out.outPath.empty()) {
            out.outPath = a;
        } else {
            why = kUsage;
            return false;
        }
    }
    // parseInt accepts nothing below 1, so a zero means the option was never given. inspect-record
    // needs both --rows and a path; inspect needs --samples.
    if ((record && (out.rows == 0 || out.outPath.empty())) || (!record && out.samples == 0)) {
        why = kUsage;
        return false;
    }
    return true;
}

namespace {

bool refuseTakenName(const std::string& path, const char* text, Dialogs& dialogs) {
    std::error_code ec;
    // symlink_status counts a dangling link as a taken name. The error_code keeps a failed lookup
    // from throwing, and an unknown status counts as free.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return false;
    dialogs.message(text, kPlainCaption, Buttons::Ok, Icon::None);
    return true;
}

void printSheet(const InspectionState& state, std::FILE* out) {
    // The cells are numbered from 1, matching the "EditK" names printed.
    for (int k = 1; k <= ReflectorSheet::kCells; ++k)
        std::fprintf(out, "sheet\tEdit%d\t%s\n", k, state.sheet.text(k).c_str());
}

// The group's reflector selected and its distance clicked, and what the window shows selected after it.
void measureGroup(WaveformWindow& window, const InspectGroup& group, std::FILE* out) {
    // Reflector first, then distance. The printed line reads back what the window shows as
    // selected, not what was asked, and Oht prints the window's second reflector caption.
    window.selectReflector(group.reflector);
    window.selectDistance(group.distance);
    const char* reflector = window.reflector() == Reflector::Oht ? window.secondReflectorCaption().c_str()
                                                                 : captionOf(window.reflector());
    std::fprintf(out, "group\t%s\t%s\n", reflector, captionOf(window.distance()));
    std::fflush(out);
}

}  // namespace

int inspect(Link& link, Pump& pump, LinkFlags& flags, const SensorModel& model, const InspectArgs& args,
            int timeoutMs, Dialogs& dialogs, bool fiveMeter, std::FILE* out, std::FILE* err) {
    // The workbook is made new only, so a name already taken is refused before the sensor is asked.
    if (!args.savePath.empty() && refuseTakenName(args.savePath, kWorkbookExistsText, dialogs)) return 1;
    InspectionState state;
    WaveformWindow window;
    ShellWaveformHost host(flags, model, fiveMeter, dialogs, pump, window);
    host.setSavePath(args.savePath);
    window.attach(&host, state);
    if (!openWindow(window, host, args)) return 1;

    const int groups = static_cast<int>(args.groups.size());
    // With --samples 10 and three groups the run takes 30 samples; with no groups it takes 10.
    const int total = args.samples * std::max(groups, 1);
    InspectHost reader(pump, flags, state, nullptr, total, out, [&host] { return host.waveFormChecked(); });
    if (groups == 0) {
        // Without groups, "Start" is clicked once. With groups, the first group's distance click
        // starts the measuring instead.
        window.Button2Click();
    } else {
        measureGroup(window, args.groups.front(), out);
        // The next group's click follows the last sample of a group before any other reply is decoded.
        reader.setAfterSample([&] {
            const int done = reader.decoded();
            // With 10 samples and three groups: after 10 decoded, group 1 is clicked; after 20,
            // group 2. At 30, done equals total, so nothing more is clicked.
            if (done % args.samples == 0 && done < total)
                measureGroup(window, args.groups[static_cast<std::size_t>(done / args.samples)], out);
        });
    }
    ReaderLoop loop(link, pump, flags, reader);
    // The quiet bound is at least kInspectQuietMs even when a shorter timeout is given.
    const PollEnd end = poll(loop, reader, pump, std::max(timeoutMs, kInspectQuietMs),
                             [&] { return reader.decoded() >= total; });
    // Statistics of no sample would only repeat the reset.
    if (reader.decoded() > 0) printStatistics(state, out);
    // Statistics of the samples taken are already printed when a lost link or silence ends the
    // run.
    if (end != PollEnd::Done) return reportEnd(end, err);
    // The sheet is printed only when groups, Set FRAM or a save make use of it.
    if (groups > 0 || args.setFram || !args.savePath.empty()) printSheet(state, out);
    if (args.setFram) {
        // "Set FRAM" runs only after every sample arrived. On an error nothing is printed here and
        // the exit code is 1.
        const SetFramOutcome fram = window.Button5Click();
        if (fram.error) return 1;
        // The result fields are printed as LabeledEdit2 onward, each with its label and text.
        for (int i = 0; i < kResultFields; ++i)
            std::fprintf(out, "set-fram\tLabeledEdit%d\t%s\t%s\n", i + 2,
                         window.resultLabels()[static_cast<std::size_t>(i)].c_str(),
                         window.resultTexts()[static_cast<std::size_t>(i)].c_str());
        for (const FramWordText& w : fram.words) std::fprintf(out, "fram\t%d\t%s\n", w.word, w.text.c_str());
    }
    // Flushed so all printed lines reach out before the save's dialogs run.
    std::fflush(out);
    // Any outcome of "Save" other than Saved gives exit 1.
    if (!args.savePath.empty() && window.Button6Click() != WaveformSaveResult::Saved) return 1;
    return 0;
}

int inspect(Link& link, Pump& pump, LinkFlags& flags, const SensorModel& model, const InspectArgs& args,
            int timeoutMs, std::FILE* out, std::FILE* err) {
    // Console dialogs writing to err, with the five-meter box left off.
    ConsoleDialogs dialogs(false, nullptr, err);
    return inspect(link, pump, flags, model, args, timeoutMs, dialogs, false, out, err);
}

int inspectRecord(Link& link, Pump& pump, LinkFlags& flags, const SensorModel& model, const InspectArgs& args,
                  int timeoutMs, const Clock& clock, Dialogs& dialogs, std::FILE* out, std::FILE* err) {
    // The record can only make a new file, so a taken name is refused before anything is sent.
    if (refuseTakenName(args.outPath, CorrectionRecord::kExistsText, dialogs)) return 1;
    InspectionState state;
    NamedSaveDialogs saveDialogs(dialogs, args.outPath);
    // The record's "Save as.." goes through NamedSaveDialogs, so it is answered with outPath,
    // while its messages reach the console.
    CorrectionRecord record(pump, saveDialogs, clock);
    record.formCreate();
    WaveformWindow window;
    ShellWaveformHost host(flags, model, false, dialogs, pump, window);
    // Must come before the window's "Record" click, since armRecord does nothing without a record.
    host.setRecord(&record);
    window.attach(&host, state);
    if (!openWindow(window, host, args)) return 1;
    // "Start" first, then the window's "Record" (Button9Click), which arms the record through
    // armRecord.
    window.Button2Click();
    window.Button9Click();
    // Real Time is chosen only after arming, as the window's own order has it.
    if (args.realTime) record.chooseInterval(SampleInterval::RealTime);
    // Limit 0: every decodable reply is printed until the record's rule ends the loop.
    InspectHost reader(pump, flags, state, &record, 0, out, [&host] { return host.waveFormChecked(); });
    ReaderLoop loop(link, pump, flags, reader);
    const CorrectionRecordState& s = record.state();
    const PollEnd end = poll(loop, reader, pump, std::max(timeoutMs, kInspectQuietMs),
                             [&] { return s.recordCounter > args.rows || s.stopped; });
    // The record window is closed before the end is examined, so it also closes on a lost link or
    // silence.
    record.formClose();
    if (end != PollEnd::Done) return reportEnd(end, err);
    return record.save() == RecordSaveResult::Saved ? 0 : 1;
}

}  // namespace avz::cli
