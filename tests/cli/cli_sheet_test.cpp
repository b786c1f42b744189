// avuzevi-cli "sheet paste" and "sheet cell" on the real spreadsheet, without any engine.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace avz::cli {
namespace {

namespace fs = std::filesystem;

// The fixed first part of every spreadsheet failure on stderr: the dialog text and a blank line,
// to which each case below adds its own reason. A paste whose text file cannot be opened does not
// get it.
const std::string kError =
    "[Error] 表計算ソフトの自動操作で例外が発生しました。表計算ソフトがないか、種類が異なります。\n\n";

// The outcome of one in-process run: the exit code and everything written to stdout and stderr.
struct CliRun {
    int code = -1;
    std::string out, err;
};

// Runs the command in this process with stdout and stderr sent to anonymous temporary files, then
// reads both back. No standard input is given.
CliRun cli(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CliIo io;
    io.in = nullptr;
    io.out = out;
    io.err = err;
    CliRun r;
    r.code = run(args, io);
    // Each file is rewound because run leaves its position at the end of what it wrote. It is
    // closed after reading, which also removes a tmpfile.
    for (auto [file, text] : {std::pair{out, &r.out}, std::pair{err, &r.err}}) {
        std::rewind(file);
        char buf[4096];
        std::size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file)) > 0) text->append(buf, n);
        std::fclose(file);
    }
    return r;
}

// Each test gets AVZ_SPREADSHEET_ENGINE set to "none" and an emptied directory, so no engine is
// used and no file is left over from another test.
class CliSheet : public ::testing::Test {
protected:
    void SetUp() override {
        ::setenv("AVZ_SPREADSHEET_ENGINE", "none", 1);
        const char* tmp = std::getenv("TMPDIR");
        // TMPDIR is used when it is set and not empty, otherwise /tmp. Clearing it matters because
        // paste refuses an existing OUT file.
        dir = fs::path(tmp && *tmp ? tmp : "/tmp") / "cli-sheet";
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    // Removes the variable so later tests in the same process do not inherit "none".
    void TearDown() override { ::unsetenv("AVZ_SPREADSHEET_ENGINE"); }
    std::string file(const std::string& name, const std::string& content) {
        // Written in binary mode so CRLF line ends reach the program exactly as given. Returns the
        // full path.
        std::ofstream(dir / name, std::ios::binary) << content;
        return (dir / name).string();
    }
    // Only builds the path; no file is created.
    std::string path(const std::string& name) { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(CliSheet, PasteThenReadCellsOfTheNewWorkbook) {
    // Two rows of two TAB-separated fields with CRLF line ends; "x" is a text cell.
    const std::string table = file("table.txt", "1\t-2\r\n3.5\tx\r\n");
    CliRun paste = cli({"sheet", "paste", table, path("book.xlsx")});
    EXPECT_EQ(paste.code, 0) << paste.err;
    EXPECT_EQ(paste.err, "");
    const struct {
        std::string row, column, out;
    } cells[] = {{"1", "1", "1\n"}, {"1", "B", "-2\n"}, {"2", "1", "4\n"}};
    for (const auto& c : cells) {
        const CliRun r = cli({"sheet", "cell", path("book.xlsx"), c.row, c.column});
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    // The same table as the program's .xls text, and a template filled from its current cell.
    EXPECT_EQ(cli({"sheet", "paste", table, path("book.xls")}).code, 0);
    std::ifstream xls(path("book.xls"), std::ios::binary);
    // The .xls output is TAB text in which every row ends with an extra TAB before its CRLF.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(xls), {}), "1\t-2\t\r\n3.5\tx\t\r\n");
    // "7" goes into A1 of a copy of book.xlsx. The copy keeps the template's other cells, so B1
    // still reads -2.
    EXPECT_EQ(
        cli({"sheet", "paste", file("more.txt", "7\n"), "--template", path("book.xlsx"), path("filled.xlsx")})
            .code,
        0);
    EXPECT_EQ(cli({"sheet", "cell", path("filled.xlsx"), "1", "A"}).out, "7\n");
    EXPECT_EQ(cli({"sheet", "cell", path("filled.xlsx"), "1", "B"}).out, "-2\n");
}

// Each failing case exits 1 and writes only to stderr; the one case with no expected message must
// exit 0.
TEST_F(CliSheet, FailuresPrintTheErrorDialogAndExit1) {
    const std::string table = file("table.txt", "1\tx\n");
    // Creates book.xlsx so the first case can hit "already exists"; ASSERT stops the test if that
    // fails.
    ASSERT_EQ(cli({"sheet", "paste", table, path("book.xlsx")}).code, 0);
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"sheet", "paste", table, path("book.xlsx")},
         kError + "The file " + path("book.xlsx") + " already exists\n"},
        {{"sheet", "cell", path("book.xlsx"), "1", "2"},
         kError + "Cell B1 holds the text \"x\", not a number\n"},
        {{"sheet", "cell", path("book.xlsx"), "5", "1"}, kError + "Cell A5 is empty\n"},
        {{"sheet", "cell", path("none.xlsx"), "1", "1"},
         kError + "Cannot open " + path("none.xlsx") + ": No such file or directory\n"},
        {{"sheet", "paste", path("none.txt"), path("x.xlsx")},
         "[Error] Cannot open " + path("none.txt") + ": No such file or directory\n"},
        {{"sheet", "paste", table, "--template", table, path("x.xlsx")},
         ""},  // a TAB text opens as a template too
    };
    for (const auto& c : cases) {
        const CliRun r = cli(c.args);
        // The expected exit code follows from the expected message: empty gives 0, anything else
        // gives 1.
        EXPECT_EQ(r.code, c.err.empty() ? 0 : 1) << c.args[1];
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    // A failed read of a missing workbook does not create it.
    EXPECT_FALSE(fs::exists(path("none.xlsx")));
}

TEST_F(CliSheet, UsageErrorsExit2) {
    // Row 0 is below the first row. Row 1048577 and column XFE are one past the last row and last
    // column of an xlsx sheet. "$A" is an absolute reference and is not accepted. The last three
    // cases lack OUT, lack the template's value, or pass an unknown option.
    const std::vector<std::vector<std::string>> cases = {{"sheet"},
                                                         {"sheet", "bogus"},
                                                         {"sheet", "cell", "f.xlsx", "1"},
                                                         {"sheet", "cell", "f.xlsx", "0", "1"},
                                                         {"sheet", "cell", "f.xlsx", "1", "XFE"},
                                                         {"sheet", "cell", "f.xlsx", "1", "$A"},
                                                         {"sheet", "cell", "f.xlsx", "1048577", "1"},
                                                         {"sheet", "paste", "t.txt"},
                                                         {"sheet", "paste", "t.txt", "--template"},
                                                         {"sheet", "paste", "t.txt", "--force", "o.xlsx"}};
    for (const auto& args : cases) {
        const CliRun r = cli(args);
        // args.back() names the failing case in the message.
        EXPECT_EQ(r.code, 2) << args.back();
        EXPECT_NE(r.err.find("usage:"), std::string::npos);
    }
    EXPECT_NE(cli({"--help"}).out.find("sheet paste TEXTFILE [--template FILE] OUT"), std::string::npos);
}

}  // namespace
}  // namespace avz::cli
