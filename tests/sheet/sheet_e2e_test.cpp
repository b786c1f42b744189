// With a real engine (soffice or ssconvert): a filled template is recalculated and read back, a workbook the
// engine wrote is read, and avuzevi-cli fills and reads workbooks. Skipped, saying why, when no engine is
// installed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "sheet/sheet_engine.h"
#include "sheet/xlsx_fixture.h"
#include "sheet/xlsx_spreadsheet.h"
#include "support/sim_process.h"

namespace avz {
namespace {

namespace fs = std::filesystem;

// GTEST_SKIP returns from the function it is written in, so this has to be a macro expanded inside
// the test body rather than a helper function; do/while(0) lets it stand as a single statement.
#define SKIP_WITHOUT_ENGINE()                                                                            \
    do {                                                                                                 \
        if (findSheetEngine(std::getenv(kEngineVariable), std::getenv("PATH")).kind == EngineKind::None) \
            GTEST_SKIP() << "No spreadsheet engine: neither soffice nor ssconvert is on PATH (or "       \
                         << kEngineVariable                                                              \
                         << " says none); scripts/install-deps installs gnumeric for this test";         \
    } while (0)

// Without a setting, engineSetting keeps its default. The tests pass "none" where they read
// workbooks with no engine.
XlsxOptions engine(const char* setting = nullptr) {
    XlsxOptions o;
    if (setting) o.engineSetting = setting;
    return o;
}

// Inputs at the saved current cell B2 of the active sheet "Input"; formulas around them, none computed yet,
// one on another sheet.
std::string templateBook() {
    // Summary!A1 depends on Input!D2, so a recalculation must reach across sheets. On Input, A1 is
    // shared string 0, E1 and D2 hold stale cached zeros, D3 has no cached value, and B2 and C2
    // share style 2.
    test::BookSpec b;
    b.sheets.push_back(
        {"Summary", test::worksheetXml("<row r=\"1\"><c r=\"A1\"><f>Input!D2*100</f></c></row>")});
    b.sheets.push_back(
        {"Input", test::worksheetXml("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                                     "<c r=\"E1\"><f>SUM(D2:D3)</f><v>0</v></c></row>"
                                     "<row r=\"2\"><c r=\"B2\" s=\"2\"><v>1</v></c><c r=\"C2\" s=\"2\"/>"
                                     "<c r=\"D2\"><f>B2+C2</f><v>0</v></c></row>"
                                     "<row r=\"3\"><c r=\"D3\"><f>B3*10</f></c></row>",
                                     "B2")});
    // Tab 1 is Input, so the paste lands on that sheet at its saved current cell, B2.
    b.activeTab = 1;
    b.sharedStrings = {"Input"};
    b.calcChain = true;
    return test::workbookXlsx(b);
}

TEST(SheetE2e, FilledTemplateIsRecalculatedThenSavedWithItsComputedValues) {
    SKIP_WITHOUT_ENGINE();
    const fs::path dir = test::freshDir("e2e-template");
    test::writeBytes(dir / "template.xlsx", templateBook());
    {
        XlsxSpreadsheet sheet(engine());
        ASSERT_TRUE(sheet.create());
        ASSERT_TRUE(sheet.openWorkbook((dir / "template.xlsx").string()));
        // The table fills B2 = 5, C2 = 6 and B3 = 7 and leaves C3 empty. That gives D2 = 5 + 6 =
        // 11, D3 = 7 × 10 = 70 and E1 = 11 + 70 = 81.
        ASSERT_TRUE(sheet.paste("5\t6\n7\t\n"));
        // cell(row, column) is 1-based: (2, 4) is D2 and (1, 5) is E1.
        const SheetCell d2 = sheet.cell(2, 4);
        ASSERT_TRUE(d2.status) << d2.status.reason();
        EXPECT_EQ(d2.value, 11);
        EXPECT_EQ(sheet.cell(3, 4).value, 70);
        EXPECT_EQ(sheet.cell(1, 5).value, 81);
        ASSERT_TRUE(sheet.saveAs((dir / "filled.xlsx").string()));
    }
    // Read back without any engine: the saved workbook carries the values the engine computed.
    XlsxSpreadsheet plain(engine("none"));
    ASSERT_TRUE(plain.create());
    ASSERT_TRUE(plain.openWorkbook((dir / "filled.xlsx").string()));
    const SheetCell d2 = plain.cell(2, 4);
    ASSERT_TRUE(d2.status) << d2.status.reason();
    EXPECT_EQ(d2.value, 11);
    EXPECT_EQ(plain.cell(3, 4).value, 70);
    EXPECT_EQ(plain.cell(1, 5).value, 81);
    // B2 holds the pasted 5, not the template's 1.
    EXPECT_EQ(plain.cell(2, 2).value, 5);
    // A1's shared-string index 0 resolves to "Input".
    EXPECT_EQ(plain.value(1, 1), (SheetValue{ValueKind::Text, 0, "Input"}));
    // D2 was saved as its formula, not flattened to a value.
    EXPECT_TRUE(plain.isFormula(2, 4));
}

TEST(SheetE2e, AWorkbookTheEngineWroteIsReadCellForCell) {
    SKIP_WITHOUT_ENGINE();
    const fs::path dir = test::freshDir("e2e-engine-written");
    test::BookSpec b;
    // None of the formulas has a cached value, so every computed result read below comes from the
    // engine.
    b.sheets.push_back(
        {"Data",
         test::worksheetXml("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>name 名前</t></is></c>"
                            "<c r=\"B1\"><v>12</v></c><c r=\"C1\"><v>-3.5</v></c></row>"
                            "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>  spaced  </t></is></c>"
                            "<c r=\"B2\"><f>B1*2</f></c><c r=\"C2\"><f>C1*3</f></c><c r=\"D2\"><f>1/0</f></c>"
                            "<c r=\"E2\" t=\"str\"><f>A1&amp;\"!\"</f></c></row>")});
    test::writeBytes(dir / "in.xlsx", test::workbookXlsx(b));
    const SheetEngine found = findSheetEngine(std::getenv(kEngineVariable), std::getenv("PATH"));
    // The engine rewrites in.xlsx into engine.xlsx inside dir, within kEngineTimeoutMs.
    ASSERT_TRUE(runSheetEngine(found, dir.string(), (dir / "in.xlsx").string(),
                               (dir / "engine.xlsx").string(), kEngineTimeoutMs, nullptr));
    XlsxSpreadsheet sheet(engine("none"));
    ASSERT_TRUE(sheet.create());
    ASSERT_TRUE(sheet.openWorkbook((dir / "engine.xlsx").string()));
    // Inline strings with non-ASCII characters and surrounding spaces come through the engine's
    // rewrite unchanged.
    EXPECT_EQ(sheet.value(1, 1), (SheetValue{ValueKind::Text, 0, "name 名前"}));
    EXPECT_EQ(sheet.value(2, 1), (SheetValue{ValueKind::Text, 0, "  spaced  "}));
    EXPECT_EQ(sheet.cell(1, 2).value, 12);
    EXPECT_EQ(sheet.cell(1, 3).value, -4);  // -3.5 rounds away from zero
    // B2 = 12 × 2 = 24, and C2 = −3.5 × 3 = −10.5.
    EXPECT_EQ(sheet.cell(2, 2).value, 24);
    EXPECT_EQ(sheet.cell(2, 3).value, -11);  // -10.5
    // An error result is reported through the status reason, which names the cell and the error.
    EXPECT_EQ(sheet.cell(2, 4).status.reason(), "Cell D2 holds the error #DIV/0!");
    // E2 is a string formula that joins A1 with "!".
    EXPECT_EQ(sheet.value(2, 5), (SheetValue{ValueKind::Text, 0, "name 名前!"}));
}

TEST(SheetE2e, CliFillsATemplateAndReadsTheComputedCell) {
    SKIP_WITHOUT_ENGINE();
    const fs::path dir = test::freshDir("e2e-cli");
    test::writeBytes(dir / "template.xlsx", templateBook());
    // The same table as the in-process paste, this time with CRLF line ends.
    test::writeBytes(dir / "table.txt", "5\t6\r\n7\t\r\n");
    const std::string cli = test::SimProcess::binary("avuzevi-cli");
    // With --template, the paste fills the template and writes out.xlsx; the long time-out leaves
    // room for the engine to run.
    const auto paste = test::runProgram({cli, "sheet", "paste", (dir / "table.txt").string(), "--template",
                                         (dir / "template.xlsx").string(), (dir / "out.xlsx").string()},
                                        150000);
    ASSERT_EQ(paste.exitCode, 0) << paste.err;
    // Reading with AVZ_SPREADSHEET_ENGINE=none shows that the computed value was saved: D2 gives
    // 11.
    const auto read = test::runProgram({cli, "sheet", "cell", (dir / "out.xlsx").string(), "2", "D"}, 30000,
                                       {"AVZ_SPREADSHEET_ENGINE=none"});
    EXPECT_EQ(read.exitCode, 0) << read.err;
    EXPECT_EQ(read.out, "11\n");
    // Without --template, the paste targets out.xlsx itself, which by now already exists.
    const auto again = test::runProgram(
        {cli, "sheet", "paste", (dir / "table.txt").string(), (dir / "out.xlsx").string()}, 30000);
    // The refusal exits with 1 and prints the message below on stderr.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(
        again.err,
        "[Error] 表計算ソフトの自動操作で例外が発生しました。表計算ソフトがないか、種類が異なります。\n\nThe "
        "file " +
            (dir / "out.xlsx").string() + " already exists\n");
}

}  // namespace
}  // namespace avz
