// avuzevi-cli "correction" and "templates" over the workbench core, the reader loop and the spreadsheet.
#include "cli/cli_correction.h"

#include <algorithm>
#include <filesystem>

#include "cli/console_dialogs.h"
#include "cli/shell_host.h"
#include "sheet/formula_workbook.h"
#include "sheet/xlsx_spreadsheet.h"
#include "tools/correction_templates.h"

namespace avz::cli {

namespace {

namespace fs = std::filesystem;

// 1 MiB cap for reading a table file.
constexpr std::uint64_t kTableFileLimit = 1024 * 1024;
constexpr const char* kErrorCaption = "ERROR";

// Same check as the angle export: a dangling symlink counts as existing, and an unreadable path
// counts as missing.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// The workbench's needs in a shell: "Hosei" is a flag the reader reads, nothing is shown or raised.
class CliWorkbenchHost : public CorrectionWorkbenchHost {
public:
    // hosei is set through setHoseiChecked and read by CaptureHost on each turn; the model is kept
    // as a copy.
    explicit CliWorkbenchHost(SensorModel model) : m_model(std::move(model)) {}
    void setHoseiChecked(bool checked) override { hosei = checked; }
    SensorModel sensorModel() const override { return m_model; }
    void armRecordWindow() override {}
    void bringToFront(bool) override {}
    void putOnClipboard(const std::string&) override {}

    // Public so CaptureHost can read it directly.
    bool hosei = false;

private:
    SensorModel m_model;
};

// The file dialogs answered with the names given on the command line; messages go to the console.
class NamedFileDialogs : public Dialogs {
public:
    // Every open request gets the open name and every save request gets the save name; for create
    // these are the template and OUT.
    NamedFileDialogs(Dialogs& console, std::string open, std::string save)
        : m_console(console), m_open(std::move(open)), m_save(std::move(save)) {}
    Answer message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override {
        return m_console.message(text, caption, buttons, icon);
    }
    std::optional<std::string> openFile(const FileDialogSpec&) override { return m_open; }
    std::optional<std::string> saveFile(const FileDialogSpec&) override { return m_save; }

private:
    Dialogs& m_console;
    std::string m_open;
    std::string m_save;
};

// The reader loop's and the dispatcher's window side for a capture: Timer1 and Timer4 run between the loop's
// turns, the request follows the workbench's Step and mode while "Hosei" is checked, and every reply goes to
// the capture decoder.
class CaptureHost : public ShellReaderHost {
public:
    // The workbench and the window flags are held by reference and must outlive the host.
    CaptureHost(Pump& pump, LinkFlags& flags, CorrectionWorkbench& workbench, CliWorkbenchHost& windows)
        : ShellReaderHost(pump, flags), m_workbench(workbench), m_windows(windows) {}

    int replies() const { return m_replies; }
    std::int64_t lastReplyAt() const { return m_lastReplyAt; }

    // The GUI thread's timers and the workbench's own.
    void runTimers() override {
        // The base timers run before the workbench tick on every turn.
        ShellReaderHost::runTimers();
        m_workbench.tick();
    }

    // Built fresh on each turn, so the request always carries the current Hosei flag, origin-data
    // choice and step text.
    ReaderInputs inputs() override {
        ReaderInputs in;
        in.hoseiChecked = m_windows.hosei;
        in.hoseiOriginData = m_workbench.originData();
        in.hoseiStepText = m_workbench.stepText();
        return in;
    }
    bool hoseiChecked() const override { return m_windows.hosei; }
    std::string hoseiIntervalCaption() const override { return m_workbench.intervalCaption(); }
    bool hoseiRepeatChecked() const override { return m_workbench.autoCapture(); }
    // The repeat timer the dispatcher sets lives in the workbench, which fires it from tick.
    void setHoseiRepeatTimer(int intervalMs, bool enabled) override {
        m_workbench.setRepeatTimer(intervalMs, enabled);
    }
    void correctionReply(std::string_view text) override {
        // Scans and version records reach the decoder too while "Hosei" is checked; only the answers to the
        // capture request count towards the limit.
        if (!text.empty() && text.front() == 'H') {
            // The time of the last counted reply comes from the pump's clock.
            ++m_replies;
            m_lastReplyAt = pump().nowMs();
        }
        m_workbench.decode(text);
    }

private:
    CorrectionWorkbench& m_workbench;
    CliWorkbenchHost& m_windows;
    int m_replies = 0;
    std::int64_t m_lastReplyAt = 0;
};

// The whole table text replaces any existing file at path; on failure the writer's reason is
// shown.
bool saveTable(const std::string& path, const CorrectionTable& table, Dialogs& dialogs) {
    const SheetStatus written = writeFileAtomically(path, table.saveText(), ExistingFile::Replace);
    if (written) return true;
    dialogs.message(written.reason(), kErrorCaption, Buttons::Ok, Icon::Error);
    return false;
}

}  // namespace

// Options are accepted only for the kinds that use them: a capture-only option after create, or an
// output name after capture, falls to the final branch and fails with the usage text. At the end
// table is required, capture needs item and row (0 means not given), create needs a template, and
// create and save need OUT.
bool parseCorrectionArgs(const std::vector<std::string>& args, CorrectionArgs& out, std::string& why) {
    const char* kUsage =
        "correction takes capture --table T.tsv --item K --row R [--type hosei|seido|io-sync] "
        "[--wave f0|f1|both] [--step NNN] [--origin], create --table T.tsv --template T.xlsx "
        "[--sensor S0500000] OUT.xlsx, or save --table T.tsv OUT.xlsx";
    why = kUsage;
    if (args.empty()) return false;
    if (args[0] == "capture")
        out.kind = CorrectionArgs::Kind::Capture;
    else if (args[0] == "create")
        out.kind = CorrectionArgs::Kind::Create;
    else if (args[0] == "save")
        out.kind = CorrectionArgs::Kind::Save;
    else
        return false;
    const bool capture = out.kind == CorrectionArgs::Kind::Capture;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--table" && hasValue) {
            out.table = args[++i];
        } else if (capture && a == "--item" && hasValue) {
            if (!parseInt(args[++i], 1, CorrectionWorkbench::kItems, out.item)) {
                why = "--item takes 1 to 6";
                return false;
            }
        } else if (capture && a == "--row" && hasValue) {
            if (!parseInt(args[++i], 1, CorrectionWorkbench::kRows, out.row)) {
                why = "--row takes 1 to 42";
                return false;
            }
        } else if (capture && a == "--type" && hasValue) {
            const std::string& t = args[++i];
            if (t == "hosei")
                out.type = CorrectionDataType::Hosei;
            else if (t == "seido")
                out.type = CorrectionDataType::Seido;
            else if (t == "io-sync")
                out.type = CorrectionDataType::IoSync;
            else {
                why = "--type takes hosei, seido or io-sync";
                return false;
            }
        } else if (capture && a == "--wave" && hasValue) {
            const std::string& w = args[++i];
            if (w == "f0")
                out.wave = CaptureWave::F0;
            else if (w == "f1")
                out.wave = CaptureWave::F1;
            else if (w == "both")
                out.wave = CaptureWave::Both;
            else {
                why = "--wave takes f0, f1 or both";
                return false;
            }
        } else if (capture && a == "--step" && hasValue) {
            out.step = args[++i];
        } else if (capture && a == "--origin") {
            out.origin = true;
        } else if (out.kind == CorrectionArgs::Kind::Create && a == "--template" && hasValue) {
            out.templatePath = args[++i];
        } else if (out.kind == CorrectionArgs::Kind::Create && a == "--sensor" && hasValue) {
            out.sensor = args[++i];
            // The sensor text must be exactly 8 characters, all digits from index 1 on; the first
            // character is not checked, so "S0500000" and "X1234567" pass.
            if (out.sensor.size() != 8 ||
                out.sensor.find_first_not_of("0123456789", 1) != std::string::npos) {
                why = "--sensor takes a letter and seven digits (S0500000)";
                return false;
            }
        } else if (!capture && a.rfind("--", 0) != 0 && out.outPath.empty()) {
            out.outPath = a;
        } else {
            return false;
        }
    }
    if (out.table.empty()) return false;
    if (capture && (out.item == 0 || out.row == 0)) return false;
    if (out.kind == CorrectionArgs::Kind::Create && out.templatePath.empty()) return false;
    if (!capture && out.outPath.empty()) return false;
    why.clear();
    return true;
}

// With missingIsNew, a path that does not exist yields a new default table without reading
// anything. Otherwise a read failure or text that does not parse shows one error and yields
// nothing.
std::optional<CorrectionTable> loadCorrectionTable(const std::string& path, bool missingIsNew,
                                                   Dialogs& dialogs) {
    CorrectionTable table;
    if (missingIsNew && !exists(path)) return table;
    std::string text;
    if (const SheetStatus read = readFile(path, kTableFileLimit, text); !read) {
        dialogs.message(read.reason(), kErrorCaption, Buttons::Ok, Icon::Error);
        return std::nullopt;
    }
    std::string why;
    if (!parseCorrectionTable(text, table, why)) {
        dialogs.message(path + " is no correction table: " + why, kErrorCaption, Buttons::Ok, Icon::Error);
        return std::nullopt;
    }
    return table;
}

int correctionCapture(Link& link, Pump& pump, LinkFlags& flags, const SensorModel& model,
                      const CorrectionArgs& args, Dialogs& dialogs, const Clock& clock, std::FILE* out,
                      std::FILE* err) {
    std::optional<CorrectionTable> loaded = loadCorrectionTable(args.table, true, dialogs);
    if (!loaded) return 1;
    CliWorkbenchHost windows(model);
    CorrectionWorkbench workbench(pump, dialogs, clock, windows);
    workbench.FormCreate();
    CorrectionTable& table = workbench.table();
    // The copy runs over the workbench table's own rows and columns, after FormCreate has built
    // it.
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.columns(); ++c) table.setCell(c, r, loaded->cell(c, r));

    // As the window is used: shown (the front step), the Step typed and left, the data type, the item, the
    // wave, the mode and the row chosen.
    workbench.FormShow();
    // Change then Exit follow the window's order of use. checkStep judges the same text against
    // the model's step count and default step, so a refused step ends the capture before polling
    // starts.
    if (!args.step.empty()) {
        workbench.LabeledEdit2Change(args.step);
        const auto check =
            CorrectionWorkbench::checkStep(args.step, model.stepCount, workbench.defaultStep());
        workbench.LabeledEdit2Exit();
        // A script must not capture another step than it asked for.
        if (check.refused) return 1;
    }
    workbench.chooseDataType(args.type);
    workbench.chooseItem(args.item);
    if (args.wave) workbench.chooseWave(*args.wave);
    workbench.chooseOriginData(args.origin);
    workbench.chooseRow(args.row);

    CaptureHost host(pump, flags, workbench, windows);
    ReaderLoop loop(link, pump, flags, host);
    // Done means the averages count moved from its value before polling. gaveUp triggers at
    // kCaptureReplyLimit counted replies, and Quiet ends the poll after kCaptureQuietMs with no
    // new reply.
    const long before = workbench.averages();
    PollRules rules;
    rules.done = [&] { return workbench.averages() != before; };
    rules.progress = [&] { return host.replies(); };
    rules.quietMs = kCaptureQuietMs;
    rules.gaveUp = [&] { return host.replies() >= kCaptureReplyLimit; };
    switch (pollReader(loop, host, pump, rules)) {
        case PollEnd::Done:
            break;
        case PollEnd::LinkLost:
            printMessage(err, "LINK LOST", "COM ERROR");
            return 1;
        case PollEnd::Quiet:
            std::fprintf(err, "%s\n", kNoCorrectionAverageText);
            return 1;
    }
    // The table file is written only after an average lands. The printout is the kCorrectionFields
    // cells from the block's first column in the chosen row, separated by tabs.
    if (!saveTable(args.table, workbench.table(), dialogs)) return 1;
    const int first = workbench.block();
    std::string line = "average: ";
    for (int f = 0; f < kCorrectionFields; ++f) {
        if (f > 0) line += '\t';
        line += workbench.table().cell(first + f, args.row);
    }
    std::fprintf(out, "%s\nrejected: %ld\n", line.c_str(), workbench.rejected());
    return 0;
}

// Nothing is sent to a sensor here, so the model is empty. An existing OUT is refused before the
// workbench is built. For create, "S0500000" is split as "S", "050", "0000"; create runs the
// Create button path into the template, and save runs the save-as path.
int correctionFiles(const CorrectionArgs& args, Pump& pump, Dialogs& dialogs, const Clock& clock) {
    const std::optional<CorrectionTable> loaded = loadCorrectionTable(args.table, false, dialogs);
    if (!loaded) return 1;
    // A shell has no save dialog to ask about a file that exists: it is never replaced.
    if (exists(args.outPath)) {
        dialogs.message("The file " + args.outPath + " already exists; it is not replaced.", kErrorCaption,
                        Buttons::Ok, Icon::Error);
        return 1;
    }
    const bool create = args.kind == CorrectionArgs::Kind::Create;
    NamedFileDialogs files(dialogs, args.templatePath, args.outPath);
    CliWorkbenchHost windows(SensorModel{});
    CorrectionWorkbench workbench(pump, files, clock, windows);
    workbench.FormCreate();
    CorrectionTable& table = workbench.table();
    for (int r = 0; r < table.rows(); ++r)
        for (int c = 0; c < table.columns(); ++c) table.setCell(c, r, loaded->cell(c, r));
    if (create)
        workbench.setSensorNumber(args.sensor.substr(0, 1), args.sensor.substr(1, 3), args.sensor.substr(4));
    XlsxOptions options;
    options.pump = &pump;
    XlsxSpreadsheet sheet(options);
    const bool saved = create ? workbench.Button1Click(sheet) : workbench.Saveas1Click(sheet);
    return saved ? 0 : 1;
}

int templatesCommand(const std::vector<std::string>& args, Dialogs& dialogs, std::FILE* out,
                     std::string& why) {
    // Exit 2 is a usage error with why set; 1 means a folder or file failure already reported; 0
    // means success.
    if (args.size() != 1 || args[0].empty()) {
        why = "templates takes DIR";
        return 2;
    }
    const fs::path dir(args[0]);
    std::error_code ec;
    // Creating a folder that already exists is not an error; the is_directory check then also
    // refuses a DIR that names an ordinary file.
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
        dialogs.message("Cannot make the folder " + args[0], kErrorCaption, Buttons::Ok, Icon::Error);
        return 1;
    }
    const struct {
        const char* name;
        std::vector<TemplateCell> (*cells)();
    } kTemplates[] = {{kHoseiTemplateName, &hoseiTemplateCells}, {kAngleTemplateName, &angleTemplateCells}};
    // Each template's cells are converted to workbook cells and written with existing files
    // refused. The first failure stops the loop; templates already written stay on disk and were
    // already printed.
    for (const auto& t : kTemplates) {
        std::vector<WorkbookCell> cells;
        for (const TemplateCell& c : t.cells()) cells.push_back({c.row, c.column, c.text, c.formula});
        const std::string path = (dir / t.name).string();
        if (const SheetStatus s = writeFormulaWorkbook(path, cells, ExistingFile::Refuse); !s) {
            dialogs.message(s.reason(), kErrorCaption, Buttons::Ok, Icon::Error);
            return 1;
        }
        std::fprintf(out, "%s\n", path.c_str());
    }
    return 0;
}

}  // namespace avz::cli
