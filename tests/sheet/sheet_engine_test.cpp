// The formula engine: which one is used, how it is run, and that a failing, hanging or idle engine never
// yields a made-up value or a saved file. Fake engines are shell scripts; the real ones run in the e2e test.
#include "sheet/sheet_engine.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/pump.h"
#include "sheet/xlsx_fixture.h"
#include "sheet/xlsx_spreadsheet.h"

namespace avz {
namespace {

namespace fs = std::filesystem;

// Writes an executable shell script: the body gets a #!/bin/sh line, and the file gets owner read,
// write and execute, replacing any earlier permissions, so a fake engine can be run by its path.
void script(const fs::path& path, const std::string& body) {
    test::writeBytes(path, "#!/bin/sh\n" + body);
    fs::permissions(path, fs::perms::owner_all);
}

// A process that still runs (a zombie has ended).
bool running(const std::string& pid) {
    // A pid whose /proc entry is gone fails the read and counts as not running.
    std::ifstream stat("/proc/" + pid + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The state letter is the field after the command name in parentheses. The last ')' is
    // searched because the name itself may hold one. For "123 (sleep) S ..." close+2 lands on 'S',
    // and only 'Z' counts as ended.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// One sheet with A1 = 4 and a formula A1*2 in B1 that has no stored result, so B1 can only get a
// value from an engine.
std::string formulaBook() {
    test::BookSpec b;
    b.sheets.push_back(
        {"S", test::worksheetXml("<row r=\"1\"><c r=\"A1\"><v>4</v></c><c r=\"B1\"><f>A1*2</f></c></row>")});
    return test::workbookXlsx(b);
}

// Each rig owns a fresh folder holding book.xlsx. sheet() builds a spreadsheet bound to the given
// engine setting, timeout and optional pump, and returns it by value.
struct EngineRig {
    fs::path dir;
    explicit EngineRig(const std::string& name) : dir(test::freshDir("engine-" + name)) {
        test::writeBytes(dir / "book.xlsx", formulaBook());
    }
    XlsxSpreadsheet sheet(const std::string& engine, int timeoutMs = kEngineTimeoutMs, Pump* pump = nullptr) {
        XlsxOptions o;
        o.engineSetting = engine;
        o.engineTimeoutMs = timeoutMs;
        o.pump = pump;
        return XlsxSpreadsheet(o);
    }
};

TEST(SheetEngine, SettingAndPathChooseTheEngine) {
    // The both folder has ssconvert and soffice, gnumeric has only ssconvert, and empty has
    // programs under other names plus a file that cannot run.
    const fs::path both = test::freshDir("path-both"), gnumeric = test::freshDir("path-gnumeric"),
                   empty = test::freshDir("path-empty");
    for (const auto& d : {both, gnumeric}) script(d / "ssconvert", "exit 0\n");
    script(both / "soffice", "exit 0\n");
    script(empty / "my-ssconvert", "exit 0\n");
    script(empty / "libreoffice", "exit 0\n");
    test::writeBytes(empty / "plain", "not executable");
    // The empty folder comes first, so a hit shows that the PATH search passes over my-ssconvert
    // and libreoffice and goes on to the next folder.
    const std::string pathBoth = empty.string() + ":" + both.string();
    const struct {
        const char* setting;
        std::string path;
        EngineKind kind;
        std::string program;
        std::string problem;
    } cases[] = {
        {nullptr, pathBoth, EngineKind::Soffice, (both / "soffice").string(), ""},
        {"", gnumeric.string(), EngineKind::Ssconvert, (gnumeric / "ssconvert").string(), ""},
        {nullptr, empty.string(), EngineKind::None, "", ""},
        {"none", pathBoth, EngineKind::None, "", ""},
        {"ssconvert", pathBoth, EngineKind::Ssconvert, (both / "ssconvert").string(), ""},
        {"soffice", gnumeric.string(), EngineKind::None, "",
         "AVZ_SPREADSHEET_ENGINE names soffice, but there is no soffice on PATH"},
        {"", "", EngineKind::None, "", ""},
    };
    // A null setting is unset and acts like the empty one. soffice wins when both engines are on
    // PATH, and none turns engines off even when they are present. A named engine missing from
    // PATH is a problem, not a quiet fallback. An empty PATH gives no engine and no problem.
    for (const auto& c : cases) {
        const SheetEngine e = findSheetEngine(c.setting, c.path.c_str());
        EXPECT_EQ(e.kind, c.kind) << (c.setting ? c.setting : "(unset)") << " " << c.path;
        EXPECT_EQ(e.program, c.program);
        EXPECT_EQ(e.problem, c.problem);
    }
    // A setting that is a path, with PATH empty so only the named file can decide: its name gives
    // the kind, my-ssconvert as Ssconvert and libreoffice as Soffice.
    EXPECT_EQ(findSheetEngine((empty / "my-ssconvert").c_str(), "").kind, EngineKind::Ssconvert);
    EXPECT_EQ(findSheetEngine((empty / "libreoffice").c_str(), "").kind, EngineKind::Soffice);
    // A named file that exists but cannot be executed is refused, with its full path in the
    // reason.
    EXPECT_EQ(findSheetEngine((empty / "plain").c_str(), "").problem,
              "AVZ_SPREADSHEET_ENGINE names " + (empty / "plain").string() + ", which is no program");
    // A word that is neither a known engine nor a path gets a reason listing the accepted values.
    EXPECT_EQ(
        findSheetEngine("excel", pathBoth.c_str()).problem,
        "AVZ_SPREADSHEET_ENGINE is \"excel\"; it takes soffice, ssconvert, none or the path of an engine");
}

// soffice is told to stay headless with a private profile and writes its result into a folder of its own.
TEST(SheetEngine, SofficeRunsHeadlessWithAPrivateProfile) {
    EngineRig rig("soffice");
    // The fake writes each argument on its own line into args beside itself and takes the value
    // after --outdir. It then copies the last argument there under its own name, as a real
    // conversion would.
    script(rig.dir / "soffice",
           "printf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args\"\n"
           "while [ $# -gt 1 ]; do [ \"$1\" = --outdir ] && out=\"$2\"; shift; done\n"
           "cp \"$1\" \"$out/$(basename \"$1\")\"\n");
    XlsxSpreadsheet sheet = rig.sheet((rig.dir / "soffice").string());
    ASSERT_TRUE(sheet.create());
    ASSERT_TRUE(sheet.openWorkbook((rig.dir / "book.xlsx").string()));
    ASSERT_TRUE(sheet.paste("5\n"));
    ASSERT_TRUE(sheet.saveAs((rig.dir / "out.xlsx").string()));
    std::ifstream argsFile(rig.dir / "args");
    std::vector<std::string> args;
    for (std::string line; std::getline(argsFile, line);) args.push_back(line);
    // Exactly eight arguments: three options, the conversion target, the output folder and, last,
    // the input file.
    ASSERT_EQ(args.size(), 8u);
    EXPECT_EQ(args[0], "--headless");
    EXPECT_EQ(args[1], "--norestore");
    // The input file lies in the engine's private work folder, so its parent is the folder that
    // the profile and the output folder must sit in.
    const std::string work = fs::path(args[7]).parent_path().string();
    EXPECT_EQ(args[2], "-env:UserInstallation=file://" + work + "/profile");
    EXPECT_EQ(args[3], "--convert-to");
    EXPECT_EQ(args[4], "xlsx");
    EXPECT_EQ(args[5], "--outdir");
    EXPECT_EQ(args[6], work + "/converted");
    EXPECT_TRUE(fs::exists(rig.dir / "out.xlsx"));
    sheet.quit();
    EXPECT_FALSE(fs::exists(work));  // the private folder goes with quit
}

// An engine that hands the workbook back without computing it: the formula is reported, never read as 0.
TEST(SheetEngine, AnEngineThatComputesNothingGivesNoValue) {
    EngineRig rig("idle");
    // The fake copies its second argument to its third, handing the workbook back unchanged, so B1
    // still has no result after the engine ran.
    script(rig.dir / "ssconvert", "cp \"$2\" \"$3\"\n");
    XlsxSpreadsheet sheet = rig.sheet((rig.dir / "ssconvert").string());
    ASSERT_TRUE(sheet.create());
    ASSERT_TRUE(sheet.openWorkbook((rig.dir / "book.xlsx").string()));
    // A plain value needs no engine and reads as stored.
    EXPECT_EQ(sheet.cell(1, 1).value, 4);
    const SheetCell formula = sheet.cell(1, 2);
    EXPECT_FALSE(formula);
    EXPECT_EQ(formula.status.reason(), "The spreadsheet engine left the formula in cell B1 uncomputed");
}

TEST(SheetEngine, AFailingEngineFailsTheReadAndTheSaveWithWhatItPrinted) {
    EngineRig rig("failing");
    // Prints to stderr and exits with 3. The reason must carry the script's file name, the exit
    // status and that text.
    script(rig.dir / "ssconvert-fail", "echo 'engine exploded' >&2\nexit 3\n");
    XlsxSpreadsheet sheet = rig.sheet((rig.dir / "ssconvert-fail").string());
    ASSERT_TRUE(sheet.create());
    ASSERT_TRUE(sheet.openWorkbook((rig.dir / "book.xlsx").string()));
    const std::string reason =
        "The spreadsheet engine ssconvert-fail failed (exit status 3): engine exploded";
    EXPECT_EQ(sheet.cell(1, 2).status.reason(), reason);
    // The save fails with the same reason and writes no file.
    EXPECT_EQ(sheet.saveAs((rig.dir / "out.xlsx").string()).reason(), reason);
    EXPECT_FALSE(fs::exists(rig.dir / "out.xlsx"));

    // A setting that names no engine is a failure too, not a save without computing.
    XlsxSpreadsheet misnamed = rig.sheet("excel");
    ASSERT_TRUE(misnamed.create());
    ASSERT_TRUE(misnamed.openWorkbook((rig.dir / "book.xlsx").string()));
    EXPECT_EQ(
        misnamed.saveAs((rig.dir / "out.xlsx").string()).reason(),
        "AVZ_SPREADSHEET_ENGINE is \"excel\"; it takes soffice, ssconvert, none or the path of an engine");
    EXPECT_FALSE(fs::exists(rig.dir / "out.xlsx"));
}

TEST(SheetEngine, AHangingEngineIsStoppedWithEverythingItStarted) {
    EngineRig rig("hanging");
    // The fake starts a background sleep and records its pid, then records its own pid and prints
    // to stdout. It then replaces itself with a second sleep, so both recorded pids stay alive for
    // 60 s unless stopped.
    script(rig.dir / "ssconvert-hang",
           "sleep 60 &\necho $! > \"$(dirname \"$0\")/child.pid\"\necho $$ > \"$(dirname \"$0\")/main.pid\"\n"
           "echo 'thinking'\nexec sleep 60\n");
    // With a 500 ms timeout the reason still reads 1 s, and the engine's stdout follows the colon.
    XlsxSpreadsheet sheet = rig.sheet((rig.dir / "ssconvert-hang").string(), 500);
    ASSERT_TRUE(sheet.create());
    ASSERT_TRUE(sheet.openWorkbook((rig.dir / "book.xlsx").string()));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(sheet.cell(1, 2).status.reason(),
              "The spreadsheet engine ssconvert-hang did not finish within 1 s and was stopped: thinking");
    // Well under the 60 s sleeps: the wait ended at the timeout, not when the engine would have
    // exited.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    // Pid files end with a newline, which is cut off before the lookup. Both the engine and the
    // sleep it left in the background must be gone.
    EXPECT_FALSE(running(
        test::readBytes(rig.dir / "main.pid").substr(0, test::readBytes(rig.dir / "main.pid").size() - 1)));
    const std::string child = test::readBytes(rig.dir / "child.pid");
    EXPECT_FALSE(running(child.substr(0, child.size() - 1)));

    // Closing the program stops it at once, while the pump keeps turning in between.
    struct ClosingPump : Pump {
        int turns = 0;
        void processEvents() override { ++turns; }
        void sleepMs(int) override {}
        std::int64_t nowMs() const override { return 0; }
        bool shuttingDown() const override { return turns >= 3; }
    } pump;
    XlsxSpreadsheet closing = rig.sheet((rig.dir / "ssconvert-hang").string(), kEngineTimeoutMs, &pump);
    ASSERT_TRUE(closing.create());
    ASSERT_TRUE(closing.openWorkbook((rig.dir / "book.xlsx").string()));
    const SheetCell c = closing.cell(1, 2);
    // rfind at 0 tests that the reason starts with this text; more may follow.
    EXPECT_EQ(c.status.reason().rfind(
                  "The spreadsheet engine ssconvert-hang was stopped: the program is closing", 0),
              0u)
        << c.status.reason();
    // Three turns: the stop came at the first check after the third event pass, with no further
    // turn.
    EXPECT_EQ(pump.turns, 3);
}

}  // namespace
}  // namespace avz
