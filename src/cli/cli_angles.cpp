// avuzevi-cli "angles export" over the angle export core and the spreadsheet.
#include "cli/cli_angles.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <system_error>

#include "sheet/xlsx_spreadsheet.h"
#include "tools/correction_templates.h"

namespace avz::cli {

namespace {

namespace fs = std::filesystem;

// Caption for every refusal message in this file, so the console shows each one as an error.
constexpr const char* kErrorCaption = "ERROR";

// Queries the entry itself through symlink_status, so a symlink counts as existing even when its
// target is gone; a path whose status cannot be read counts as missing.
bool exists(const std::string& path) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(path, ec));
}

// fs::equivalent only succeeds when both files exist, and the workbook is normally not yet
// written, so the fallback compares the weakly canonical paths, whose missing tail is normalized
// lexically: "dir/../a.xlsx" and "a.xlsx" in the current folder match before a.xlsx exists. An
// error on either side means not the same file.
bool sameFile(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    std::error_code ea, eb;
    const fs::path ca = fs::weakly_canonical(a, ea);
    const fs::path cb = fs::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

// Reads the /proc/self/exe link to get the running executable's folder; when the link cannot be
// read, the current folder "." is used instead.
std::string programDir() {
    std::error_code ec;
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : self.parent_path().string();
}

// The save dialog answered with OUT; messages go to the console.
class OutDialogs : public Dialogs {
public:
    // Messages pass straight to the console, every open request is declined, and every save
    // request is answered with the workbook name fixed here, so the export writes there without
    // asking. The console is held by reference and must outlive this object.
    OutDialogs(Dialogs& console, std::string out) : m_console(console), m_out(std::move(out)) {}
    Answer message(const std::string& text, const std::string& caption, Buttons buttons, Icon icon) override {
        return m_console.message(text, caption, buttons, icon);
    }
    std::optional<std::string> openFile(const FileDialogSpec&) override { return std::nullopt; }
    std::optional<std::string> saveFile(const FileDialogSpec&) override { return m_out; }

private:
    Dialogs& m_console;
    std::string m_out;
};

// The main window's part for a shell: a table of the program's own, no windows, no progress.
class CliAngleHost : public AngleExportHost {
public:
    // A shell has no link state, progress bar or clipboard to feed, so connected is always true
    // and those calls do nothing; the template comes from the command line. The pump is held by
    // reference and must outlive the host.
    CliAngleHost(Pump& pump, std::string templatePath) : m_pump(pump), m_template(std::move(templatePath)) {}
    bool connected() const override { return true; }
    void setProgressMax(int) override {}
    void setProgress(int) override {}
    // The table only grows, to kAngleTableColumns columns and at least rows rows, and the same
    // grid is returned on every call, so records put in earlier stay in place.
    TextGrid& showRecordTable(int rows) override {
        if (m_table.rows() < rows) m_table.resize(kAngleTableColumns, rows);
        return m_table;
    }
    void refreshRecordTable() override {}
    void putOnClipboard(const std::string&) override {}
    // The string argument is ignored and no choice is offered: the answer is always the path that
    // prepareAnglesExport resolved.
    std::optional<std::string> angleTemplate(std::string&) override { return m_template; }
    // Each call makes a new spreadsheet driven by the same pump; the caller owns it.
    std::unique_ptr<Spreadsheet> newSpreadsheet() override {
        XlsxOptions options;
        options.pump = &m_pump;
        return std::make_unique<XlsxSpreadsheet>(options);
    }

private:
    Pump& m_pump;
    std::string m_template;
    TextGrid m_table{kAngleTableColumns, kAngleTableRows};
};

// Builds the error-stream reason for a record that was not read. For WrongLength the expected
// count is the record's characters plus the lead characters, so with spec.chars 10 and
// kAngleLeadChars 2 a 9-character reply gives "9 characters, not 12". Read yields an empty string,
// and anglesExport never asks for it.
std::string missingReason(const AngleRecordOutcome& o, const AngleRecordSpec& spec) {
    switch (o.state) {
        case AngleRecordState::Late:
            return "no reply within " + std::to_string(kAngleRecordTimeoutMs) + " ms";
        case AngleRecordState::WrongLength:
            return std::to_string(o.length) + " characters, not " +
                   std::to_string(spec.chars + kAngleLeadChars);
        case AngleRecordState::BadCharacter:
            return "a character outside the coding";
        case AngleRecordState::NotAsked:
            return "not asked for: the link was lost";
        case AngleRecordState::Read:
            break;
    }
    return {};
}

}  // namespace

// why holds the usage text from the start, so every false return carries it unless a narrower
// message replaces it; it is cleared only on success. Fields of out with no option given keep
// their prior values. Example: {"export","--record","17HC","a.xlsx"} sets Ldm17HC and outPath
// "a.xlsx".
bool parseAnglesArgs(const std::vector<std::string>& args, AnglesArgs& out, std::string& why) {
    why = "angles takes export [--record 38PT|17HC] [--template PATH] OUT.xlsx";
    if (args.empty() || args[0] != "export") return false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // A value option given as the last argument fails the hasValue test and falls to the final
        // branch, so the parse fails instead of reading past the end.
        const bool hasValue = i + 1 < args.size();
        if (a == "--record" && hasValue) {
            const std::string& r = args[++i];
            if (r == "38PT") {
                out.action = AngleAction::Ldm38PT;
            } else if (r == "17HC") {
                out.action = AngleAction::Ldm17HC;
            } else {
                why = "--record takes 38PT or 17HC";
                return false;
            }
        } else if (a == "--template" && hasValue) {
            out.templatePath = args[++i];
        } else if (a.rfind("--", 0) != 0 && out.outPath.empty()) {
            out.outPath = a;
        } else {
            return false;
        }
    }
    if (out.outPath.empty()) return false;
    why.clear();
    return true;
}

// The order is needed: the template is settled first, so that args.templatePath is final for the
// comparison below and for anglesExport. The shipped template is searched for with the program
// folder and the value of the kTemplatesVariable environment variable, which getenv returns as
// null when it is unset. Each refusal shows one error and returns false before the sensor is asked
// anything.
bool prepareAnglesExport(AnglesArgs& args, std::string& workbook, Dialogs& dialogs) {
    if (args.templatePath.empty()) {
        const auto found =
            findShippedTemplate(kAngleTemplateName, programDir(), std::getenv(kTemplatesVariable));
        if (!found) {
            dialogs.message(std::string("The angle template ") + kAngleTemplateName +
                                " is not installed; name one with --template PATH.",
                            kErrorCaption, Buttons::Ok, Icon::Error);
            return false;
        }
        args.templatePath = *found;
    } else if (!exists(args.templatePath)) {
        dialogs.message("The template " + args.templatePath + " does not exist.", kErrorCaption, Buttons::Ok,
                        Icon::Error);
        return false;
    }
    // The checks below apply to the name angleWorkbookName derives from OUT, not to OUT as typed.
    workbook = angleWorkbookName(args.outPath);
    // A shell has no save dialog to ask about a file that exists: it is never replaced.
    if (exists(workbook)) {
        dialogs.message("The file " + workbook + " already exists; it is not replaced.", kErrorCaption,
                        Buttons::Ok, Icon::Error);
        return false;
    }
    // An existing workbook was already refused, so here it normally does not exist yet, which is
    // why sameFile needs its canonical-path fallback.
    if (sameFile(args.templatePath, workbook)) {
        dialogs.message(kAngleTemplateTargetText, kErrorCaption, Buttons::Ok, Icon::Error);
        return false;
    }
    return true;
}

// Builds the export context: OutDialogs sends the save to workbook, the host supplies the
// template, and the lock is local to this call. Counts go to out and each unread record goes to
// err with a 1-based number, before the end state is checked. Exit 1 without a "saved:" line when
// not saved; a save with 100/100 and 97/100 prints "saved:" yet still returns 1.
int anglesExport(Port& port, Pump& pump, const AnglesArgs& args, const std::string& workbook,
                 Dialogs& dialogs, std::FILE* out, std::FILE* err) {
    OutDialogs files(dialogs, workbook);
    CliAngleHost host(pump, args.templatePath);
    NoReader reader;
    ExchangeLock lock;
    AngleExportContext ctx{port, pump, files, reader, lock, host};
    const AngleRecordSpec spec = angleRecordSpec(args.action);
    const AngleExportResult result = exportAngles(ctx, spec);
    std::fprintf(out, "first: %d/%d\nsecond: %d/%d\n", result.firstRead(), kAngleRecordsPerSeries,
                 result.secondRead(), kAngleRecordsPerSeries);
    // The series entries refer into result, which lives until the function returns.
    const struct {
        const char* name;
        const std::array<AngleRecordOutcome, kAngleRecordsPerSeries>& outcomes;
    } series[] = {{"first", result.first}, {"second", result.second}};
    for (const auto& s : series)
        for (int r = 0; r < kAngleRecordsPerSeries; ++r) {
            // r stays int for the printf field and is cast only to index the array.
            const AngleRecordOutcome& o = s.outcomes[static_cast<std::size_t>(r)];
            if (o.state != AngleRecordState::Read)
                std::fprintf(err, "%s record %d: %s\n", s.name, r + 1, missingReason(o, spec).c_str());
        }
    if (result.end != AngleExportEnd::Saved) return 1;
    std::fprintf(out, "saved: %s\n", result.workbook.c_str());
    const bool complete =
        result.firstRead() == kAngleRecordsPerSeries && result.secondRead() == kAngleRecordsPerSeries;
    return complete ? 0 : 1;
}

}  // namespace avz::cli
