// The correction upload end to end: a workbook made from the shipped template through the spreadsheet seam
// and computed by the installed engine, uploaded by avuzevi-cli to avuzevi-sim on a pseudo terminal; the
// simulator's flash at the region addresses holds this test's own evaluation of the template's formulas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "firmware/firmware_fixtures.h"
#include "firmware/firmware_image.h"
#include "sheet/formula_workbook.h"
#include "sheet/xlsx_spreadsheet.h"
#include "support/sim_process.h"
#include "tools/correction_templates.h"
#include "tools/correction_upload.h"
#include "tools/plain_correction_workbook.h"

namespace avz {
namespace {

// Path of the avuzevi-cli program that every runProgram call in this file starts.
const std::string kCli = test::SimProcess::binary("avuzevi-cli");

// The pasted table's cells the template reads: A and B of rows 2-18, C2, D2, W2 and X2.
struct Captured {
    // Column A of spreadsheet row n: row 2 gives 1800 and row 18 gives 8200.
    int a(int n) const { return 1000 + 400 * n; }
    // Final - target: 35 in every row but row 9 (38): candidates 0 and 1 miss, candidate 2 (degree 8) fits.
    int b(int n) const { return a(n) + (n == 9 ? 38 : 35); }
    // Row 2's single values, which come back below as offsets subtracted in the expected flash
    // tables.
    int c2 = 120, d2 = 233, w2 = 700, x2 = 41;

    // Builds a tab-separated block of 19 rows by 49 columns for the paste: row 1 is a header of
    // "mm" then 48 "h", and every cell, including the 49th, is followed by a tab.
    std::string text() const {
        std::string out;
        for (int row = 1; row <= 19; ++row) {
            for (int column = 1; column <= 49; ++column) {
                // The cell's row doubles as n, so row 2 gets A=1800 and B=1835, and row 9 gets
                // A=4600 and B=4638.
                const int n = row;
                int value = 0;
                // Any cell not chosen below stays 0, so row 19 and every column past B in rows
                // 3-18 is zeros.
                if (row <= 18 && column == 1)
                    value = a(n);
                else if (row <= 18 && column == 2)
                    value = b(n);
                else if (row == 2 && column == 3)
                    value = c2;
                else if (row == 2 && column == 4)
                    value = d2;
                else if (row == 2 && column == 23)
                    value = w2;
                else if (row == 2 && column == 24)
                    value = x2;
                // Row 1's computed value is discarded in favour of the header text.
                if (row == 1)
                    out.append(column == 1 ? "mm" : "h");
                else
                    out.append(std::to_string(value));
                out.push_back('\t');
            }
            out += "\n";
        }
        return out;
    }
};

// Reads a little-endian 16-bit word at an absolute flash address, with kFlashFirst as the dump's
// offset 0: bytes 0x34 then 0x12 give 0x1234.
std::uint16_t word(const std::string& flash, std::uint32_t address) {
    const auto at = [&](std::uint32_t a) { return static_cast<std::uint8_t>(flash[a - kFlashFirst]); };
    return static_cast<std::uint16_t>(at(address) | (at(address + 1) << 8));
}

TEST(CorrectionUploadE2E, ComputedWorkbookIntoTheSimulatorsFlash) {
    // The engine comes from the variable named by kEngineVariable, else from a search of PATH;
    // with none found the test is skipped, not failed.
    const SheetEngine engine = findSheetEngine(std::getenv(kEngineVariable), std::getenv("PATH"));
    if (engine.kind == EngineKind::None)
        GTEST_SKIP() << "No spreadsheet engine (soffice or ssconvert) to compute the workbook's formulas: "
                     << engine.problem;
    test::FirmwareTempDir dir("e2e-correction");
    const std::string templatePath = (dir / kHoseiTemplateName).string();
    std::vector<WorkbookCell> cells;
    for (const TemplateCell& c : hoseiTemplateCells()) cells.push_back({c.row, c.column, c.text, c.formula});
    // Refuse is expected to succeed because the temporary directory starts empty.
    ASSERT_TRUE(writeFormulaWorkbook(templatePath, cells, ExistingFile::Refuse).ok());

    const Captured captured;
    // The file name carries the same sensor name that is passed to --sensor.
    const std::string computed = (dir / "S0501234_HOSEI.xlsx").string();
    {
        XlsxSpreadsheet sheet;
        ASSERT_TRUE(sheet.create().ok());
        ASSERT_TRUE(sheet.setVisible(false).ok());
        ASSERT_TRUE(sheet.openWorkbook(templatePath).ok());
        ASSERT_TRUE(sheet.paste(captured.text()).ok());
        const SheetStatus saved = sheet.saveAs(computed);
        ASSERT_TRUE(saved.ok()) << saved.reason();
        // The sheet is quit inside this scope, so the computed workbook is saved and released
        // before the upload reads it.
        sheet.quit();
    }

    const auto dump = dir / "flash.bin";
    // --flash-out makes the simulator write its whole flash to the file when it stops.
    test::SimProcess sim({"--model", "LDM-PT", "--flash-out", dump.string()});
    ASSERT_TRUE(sim.ok());
    // The longest time limit in this file, since the upload writes 154 blocks.
    const auto r = test::runProgram(
        {kCli, "--port", sim.path(), "--yes", "correction", "upload", computed, "--sensor", "S0501234"},
        240000);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(r.out, "degree: 8\nmodel: LDM-PT\nblocks: 154\n") << r.err;
    EXPECT_NE(r.err.find("[RESTART] RESTART SENSOR\n"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("[RESTART] CONFIRM RESTART\n"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
    sim.stop();

    const std::string flash = test::readFile(dump);
    // A short dump would make every word() read below fall outside the data.
    ASSERT_EQ(flash.size(), kFlashBytes);
    // Candidate 2's tables as the template's formulas give them.
    const int k = 2;
    const struct {
        CorrectionRegion region;
        int rows;
        std::function<int(int)> value;  // of spreadsheet row r
    } tables[] = {
        {CorrectionRegion::DistF0, 5760, [&](int row) { return row - 250 - captured.c2 - k; }},
        {CorrectionRegion::DistF1, 5760, [&](int row) { return row - 250 - captured.d2 - k; }},
        {CorrectionRegion::Final, 5760,
         [&](int row) { return row - 250 - captured.b(2) + captured.a(2) - k; }},
        {CorrectionRegion::AgcF0, 1152, [&](int row) { return row - 250 - captured.w2; }},
        {CorrectionRegion::AgcF1, 1152, [&](int row) { return row - 250 - captured.x2; }},
    };
    // Table row w sits at the region's first address plus 2w and holds value(250 + w) cut to 16
    // bits: for DistF0 at w=0 that is 0 - 120 - 2 = -122, or 0xFF86, and for AgcF0 it is -700, or
    // 0xFD44.
    for (const auto& t : tables) {
        const std::uint32_t first = regionAddress(t.region, "LDM-PT");
        for (int w = 0; w < t.rows; ++w)
            ASSERT_EQ(word(flash, first + 2u * static_cast<std::uint32_t>(w)),
                      static_cast<std::uint16_t>(t.value(250 + w) & 0xFFFF))
                << regionInfo(t.region).name << " row " << w;
    }
    // Each of these words is compared as read little-endian, so 0x1234 means byte 0x34 at 0xFE002
    // and 0x12 at 0xFE003.
    EXPECT_EQ(word(flash, 0xFE000), 0x0053);
    EXPECT_EQ(word(flash, 0xFE002), 0x1234);
    EXPECT_EQ(word(flash, 0xFE004), 0x0050);
}

// The simulator answers the start with a status of one, so the CLI reports degree 4 from the
// workbook and then exits 1 with the start error.
TEST(CorrectionUploadE2E, AFailedStartStopsWithItsMessage) {
    test::FirmwareTempDir dir("e2e-correction-start");
    const auto workbook = dir / "plain.xlsx";
    ASSERT_EQ(test::writePlainCorrectionWorkbook(workbook), "");
    const auto log = dir / "sent.log";
    test::SimProcess sim({"--model", "LDM-PT", "--status-one", "$CS", "--log", log.string()});
    ASSERT_TRUE(sim.ok());
    const auto r =
        test::runProgram({kCli, "--port", sim.path(), "correction", "upload", workbook.string()}, 60000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "degree: 4\n");
    EXPECT_NE(r.err.find("[ERROR] StartCOMMAND ERROR\nRESTART AND TRY AGAIN\n"), std::string::npos) << r.err;
    sim.stop();
    const std::string sent = test::readFile(log);
    // Seven characters cover exactly the last two commands sent, the prepare "$P" and then "$CS".
    EXPECT_EQ(sent.substr(sent.size() - 7), "$P\n$CS\n");
}

// The simulator's default model, KVR-38PT, is refused even though none.xlsx is never created;
// without a workbook argument the CLI exits 2 instead.
TEST(CorrectionUploadE2E, AnotherModelIsNotAvailable) {
    test::SimProcess sim({});
    ASSERT_TRUE(sim.ok());
    const auto r = test::runProgram({kCli, "--port", sim.path(), "correction", "upload", "none.xlsx"}, 20000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "not available for KVR-38PT\n");
    const auto usage = test::runProgram({kCli, "--port", sim.path(), "correction", "upload"}, 20000);
    EXPECT_EQ(usage.exitCode, 2);
}

}  // namespace
}  // namespace avz
