// avuzevi-cli "angles export" against avuzevi-sim on a pseudo terminal: the workbook saved from the shipped
// angle template holds, cell for cell, the words the simulated sensor sent; a missing record is reported and
// fails the run; a file that exists is not replaced.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sheet/sheet_engine.h"
#include "sheet/xlsx_spreadsheet.h"
#include "sim/sim_angle.h"
#include "support/sim_process.h"
#include "tools/correction_templates.h"

namespace avz {
namespace {

namespace fs = std::filesystem;

// Path of the built CLI program, used by every runProgram call in this file.
const std::string kCli = test::SimProcess::binary("avuzevi-cli");

// The directory is emptied first so a workbook from an earlier run cannot trigger the "already
// exists" refusal.
fs::path freshDir(const std::string& name) {
    const fs::path dir = fs::current_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::string fileText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The simulator leaves one record unanswered, and the exported workbook is then read back and
// checked against simAngleWord.
TEST(AnglesCliE2E, TheWorkbookHoldsTheWordsTheSensorSent) {
    const fs::path dir = freshDir("angles_export");
    test::SimProcess sim({"--model", "LDM-PT", "--baud", "115200", "--angle-silent", "2", "3"});
    ASSERT_TRUE(sim.ok());
    const std::string out = (dir / "angles").string();
    // A 120 s limit, as the run reads two series of 100 records at 115200 baud.
    const auto r =
        test::runProgram({kCli, "--port", sim.path(), "--baud", "115200", "angles", "export", out}, 120000);
    // Record 3 of the second series did not come: the run fails, the workbook is saved all the same.
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // Counts are received over expected records per series. The output name is given without an
    // extension and saved with ".xlsx".
    EXPECT_EQ(r.out, "first: 100/100\nsecond: 99/100\nsaved: " + out + ".xlsx\n");
    EXPECT_EQ(r.err, "[FRAM READ] TIMEOUT ERROR\nsecond record 3: no reply within 3000 ms\n");
    ASSERT_TRUE(fs::exists(out + ".xlsx"));

    // Read back through the spreadsheet seam: the table's row 0 is the sheet's row 4, column r is column r
    // + 1.
    XlsxSpreadsheet sheet;
    // create must come before openWorkbook; quit ends the session after the reads.
    ASSERT_TRUE(sheet.create());
    ASSERT_TRUE(sheet.openWorkbook(out + ".xlsx"));
    using L = AngleTemplateLayout;
    // Row kPasteFirstRow holds each record's number: record rec sits in column rec + 1.
    for (int rec = 1; rec <= 100; ++rec) {
        const SheetCell number = sheet.cell(L::kPasteFirstRow, rec + 1);
        ASSERT_TRUE(number) << number.status.reason();
        EXPECT_EQ(number.value, rec);
    }
    int compared = 0;
    for (const int series : {1, 2}) {
        // Series 1 words fill rows firstRow to firstRow + 769 below the number row. Series 2
        // starts 781 rows below it, leaving 10 rows between the two blocks.
        const int firstRow = L::kPasteFirstRow + (series == 1 ? 1 : 781);
        for (int rec = 1; rec <= 100; ++rec) {
            // Every word of a few records, the first, a middle and the last word of all others.
            const bool whole = rec == 1 || rec == 2 || rec == 57 || rec == 100;
            // Each record has 770 words, index 0 to 769.
            for (int i = 0; i < 770; ++i) {
                if (!whole && i != 0 && i != 385 && i != 769) continue;
                const SheetCell c = sheet.cell(firstRow + i, rec + 1);
                if (series == 2 && rec == 3) {
                    EXPECT_FALSE(c) << "a missing record leaves its column empty, word " << i;
                    continue;
                }
                ASSERT_TRUE(c) << c.status.reason();
                ASSERT_EQ(c.value, sim::simAngleWord(series, rec, i))
                    << "series " << series << " record " << rec << " word " << i;
                ++compared;
            }
            // Row firstRow + 770 is checked empty for every record of both series.
            EXPECT_FALSE(sheet.cell(firstRow + 770, rec + 1)) << "nothing past the record's words";
        }
    }
    // Each series checks 4 whole records times 770, plus 96 others times 3 words, giving 3368.
    // Twice that is 6736, less 3 gives 6733.
    EXPECT_EQ(compared, 2 * (4 * 770 + 96 * 3) - 3);  // less the missing record's three
    sheet.quit();

    // The template's row means, computed by a spreadsheet engine when there is one.
    const SheetEngine engine = findSheetEngine(std::getenv(kEngineVariable), std::getenv("PATH"));
    if (engine.kind == EngineKind::None) GTEST_SKIP() << "row means not checked: " << kNoEngineReason;
    XlsxSpreadsheet computed;
    ASSERT_TRUE(computed.create());
    ASSERT_TRUE(computed.openWorkbook(out + ".xlsx"));
    for (const int i : {0, 1, 2, 400, 769}) {
        for (const int series : {1, 2}) {
            double sum = 0;
            int n = 0;
            for (int rec = 1; rec <= 100; ++rec) {
                // The missing record is left out of both the sum and n, so series 2 means are over
                // 99 records.
                if (series == 2 && rec == 3) continue;
                sum += sim::simAngleWord(series, rec, i);
                ++n;
            }
            const int row = L::kPasteFirstRow + (series == 1 ? 1 : 781) + i;
            const SheetCell mean = computed.cell(row, L::kMeanColumn);
            ASSERT_TRUE(mean) << mean.status.reason();
            // The expected mean is sum / n rounded to the nearest whole number and cast to int32.
            EXPECT_EQ(mean.value, static_cast<std::int32_t>(std::round(sum / n))) << "row " << row;
        }
    }
    computed.quit();
}

// Each refusal must come before any angle command reaches the simulator, which the log checks
// below.
TEST(AnglesCliE2E, AnExistingFileOrTheTemplateIsRefusedBeforeTheSensorIsAsked) {
    const fs::path dir = freshDir("angles_refused");
    const fs::path log = dir / "sent";
    test::SimProcess sim({"--model", "LDM-PT", "--baud", "115200", "--log", log.string()});
    ASSERT_TRUE(sim.ok());
    const fs::path old = dir / "old.xlsx";
    // The contents "keep" and "template" let the test show neither file was replaced.
    std::ofstream(old) << "keep";
    const fs::path templ = dir / "M0000_ANGLE.xlsx";
    std::ofstream(templ) << "template";
    const struct {
        std::vector<std::string> args;
        std::string err;
    } kCases[] = {
        {{"angles", "export", (dir / "old").string()},
         "[ERROR] The file " + old.string() + " already exists; it is not replaced.\n"},
        {{"angles", "export", "--template", templ.string(), templ.string()},
         "[ERROR] The file " + templ.string() + " already exists; it is not replaced.\n"},
        {{"angles", "export", "--template", (dir / "none.xlsx").string(), (dir / "new").string()},
         "[ERROR] The template " + (dir / "none.xlsx").string() + " does not exist.\n"},
    };
    // Every refused case exits 1, writes only its message to stderr, and prints nothing on stdout.
    for (const auto& c : kCases) {
        std::vector<std::string> argv{kCli, "--port", sim.path(), "--baud", "115200"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const auto r = test::runProgram(argv, 60000);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(fileText(old), "keep");
    EXPECT_EQ(fileText(templ), "template");
    // No "$A" in the log means none of the refused runs sent an angle command.
    EXPECT_EQ(fileText(log).find("$A"), std::string::npos);

    // These usage errors exit 2: no subcommand, no output name, an unknown --record value, an
    // unknown subcommand, and two output names.
    for (const std::vector<std::string>& usage : {std::vector<std::string>{"angles"},
                                                  {"angles", "export"},
                                                  {"angles", "export", "--record", "17PT", "x"},
                                                  {"angles", "import", "x"},
                                                  {"angles", "export", "a", "b"}}) {
        std::vector<std::string> argv{kCli};
        argv.insert(argv.end(), usage.begin(), usage.end());
        EXPECT_EQ(test::runProgram(argv, 60000).exitCode, 2) << usage.back();
    }
}

}  // namespace
}  // namespace avz
