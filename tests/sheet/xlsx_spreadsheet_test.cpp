// The program's own spreadsheet without any engine: paste, read, save, template filling and bad files.
#include "sheet/xlsx_spreadsheet.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/spreadsheet.h"
#include "sheet/xlsx_fixture.h"
#include "support/scripted_dialogs.h"

namespace avz {
namespace {

namespace fs = std::filesystem;
using test::BookSpec;
using test::worksheetXml;

// Turns the engine off, so formulas whose stored results are not current read as kNoEngineReason.
XlsxOptions noEngine() {
    XlsxOptions o;
    o.engineSetting = "none";
    return o;
}

// Expected values for value(): a number, a text, and kEmpty, the default value that an empty cell
// compares equal to.
SheetValue num(double v) {
    return SheetValue{ValueKind::Number, v, ""};
}
SheetValue txt(std::string t) {
    return SheetValue{ValueKind::Text, 0, std::move(t)};
}
const SheetValue kEmpty{};

// A spreadsheet already created and hidden. EXPECT lets the test go on and report a failed start.
struct Started {
    XlsxSpreadsheet sheet{noEngine()};
    Started() {
        EXPECT_TRUE(sheet.create());
        EXPECT_TRUE(sheet.setVisible(false));
    }
};

// A template: the first sheet computes from the second, which is active, with its current cell at B2, inputs
// styled, formulas whose stored results are stale zeros, and a calculation chain.
std::string templateBook(bool fullCalcOnLoad = false) {
    BookSpec b;
    b.sheets.push_back(
        {"Summary", worksheetXml("<row r=\"1\"><c r=\"A1\"><f>Input!D2*100</f><v>0</v></c></row>")});
    // Input puts shared strings 0 and 1 (Head, Sum) in A1 and D1, has styled inputs in B2 and C2,
    // a sum in D2 and a string formula in D3. Its last argument makes B2 the active cell.
    b.sheets.push_back(
        {"Input",
         worksheetXml("<row r=\"1\" spans=\"1:4\"><c r=\"A1\" s=\"1\" t=\"s\"><v>0</v></c>"
                      "<c r=\"D1\" t=\"s\"><v>1</v></c></row>"
                      "<row r=\"2\" spans=\"1:4\"><c r=\"B2\" s=\"2\"><v>0</v></c><c r=\"C2\" s=\"2\"/>"
                      "<c r=\"D2\"><f>B2+C2</f><v>0</v></c></row>"
                      "<row r=\"3\" spans=\"1:4\"><c r=\"D3\" t=\"str\"><f>TEXT(B3*10,\"0\")</f><v>0</v></c>"
                      "</row>",
                      "B2")});
    // Index 1 makes Input, the second sheet, the active one.
    b.activeTab = 1;
    b.sharedStrings = {"Head", "Sum"};
    b.calcChain = true;
    b.fullCalcOnLoad = fullCalcOnLoad;
    return test::workbookXlsx(b);
}

TEST(XlsxSpreadsheet, PasteSplitsTheTableFromA1OfANewWorkbook) {
    Started s;
    ASSERT_TRUE(s.sheet.addWorkbook());
    // Row 2 ends in CRLF. Row 3 sends each classify rule through paste: only 12, -0.5, +7 and .5
    // become numbers, and spaces around a text piece are kept.
    ASSERT_TRUE(
        s.sheet.paste("1\t2\t3\t4\n"
                      "5\t6\r\n"
                      "1E5\t3/12\t 12 \t-0.5\t+7\t.5\t5.\t  spaced  \t距離\t=A1\n"));
    const struct {
        int row, column;
        SheetValue value;
    } cells[] = {{1, 1, num(1)},
                 {1, 4, num(4)},
                 {2, 1, num(5)},
                 {2, 2, num(6)},
                 {2, 3, kEmpty},
                 {3, 1, txt("1E5")},
                 {3, 2, txt("3/12")},
                 {3, 3, num(12)},
                 {3, 4, num(-0.5)},
                 {3, 5, num(7)},
                 {3, 6, num(0.5)},
                 {3, 7, txt("5.")},
                 {3, 8, txt("  spaced  ")},
                 {3, 9, txt("距離")},
                 {3, 10, txt("=A1")},
                 {4, 1, kEmpty}};
    // C2 is empty because row 2 had two pieces, and row 4 is empty because the final LF adds no
    // row.
    for (const auto& c : cells)
        EXPECT_EQ(s.sheet.value(c.row, c.column), c.value) << cellName(c.row, c.column);

    // Empty pieces clear their cell, the piece after a line's last TAB is no cell, an empty line clears its
    // first.
    ASSERT_TRUE(s.sheet.paste("\t\tx\t\n\n"));
    // Row 1's pieces are "", "", x and the trailing one: A1 and B1 clear, C1 becomes x, and D1
    // keeps 4. The empty line clears only A2, so B2 keeps 6.
    EXPECT_EQ(s.sheet.value(1, 1), kEmpty);
    EXPECT_EQ(s.sheet.value(1, 2), kEmpty);
    EXPECT_EQ(s.sheet.value(1, 3), txt("x"));
    EXPECT_EQ(s.sheet.value(1, 4), num(4));
    EXPECT_EQ(s.sheet.value(2, 1), kEmpty);
    EXPECT_EQ(s.sheet.value(2, 2), num(6));
}

TEST(XlsxSpreadsheet, WhatOursWritesOursReadsBack) {
    const fs::path dir = test::freshDir("roundtrip");
    // Texts that must come back as text: spaces at either end or alone, forms that look like
    // numbers, an escape, a formula, a boolean, an error, a CR, and the longest text a cell takes.
    const std::string texts[] = {"  lead",
                                 "trail  ",
                                 " both ",
                                 "   ",
                                 "1E5",
                                 "3/12",
                                 "_x0041_",
                                 "a\rb",
                                 "日本語",
                                 "=SUM(A1:A2)",
                                 "TRUE",
                                 "#N/A",
                                 std::string(kMaxCellTextBytes, 'w')};
    // Row 1 spans the int32 limits; 1e3 stays text because paste takes no exponent.
    std::string table = "1\t-2\t3.25\t-0.125\t2147483647\t-2147483648\t1e3\t.000000001\n";
    // Each text ends with a TAB, so the trailing piece after the last one makes no cell.
    for (const auto& t : texts) table += t + "\t";
    table += "\n";
    {
        Started s;
        ASSERT_TRUE(s.sheet.addWorkbook());
        ASSERT_TRUE(s.sheet.paste(table));
        ASSERT_TRUE(s.sheet.saveAs((dir / "ours.xlsx").string()));
        s.sheet.quit();
    }
    Started s;
    ASSERT_TRUE(s.sheet.openWorkbook((dir / "ours.xlsx").string()));
    const SheetValue numbers[] = {
        num(1), num(-2), num(3.25), num(-0.125), num(2147483647), num(-2147483648.0), txt("1e3"), num(1e-9)};
    for (int c = 0; c < 8; ++c) EXPECT_EQ(s.sheet.value(1, c + 1), numbers[c]) << c;
    for (int c = 0; c < static_cast<int>(std::size(texts)); ++c)
        EXPECT_EQ(s.sheet.value(2, c + 1), txt(texts[c])) << texts[c].substr(0, 20);
    // cell() reads the same stored numbers as int32.
    EXPECT_EQ(s.sheet.cell(1, 2).value, -2);
    // The lowest int32 is written as -2147483647 - 1, since 2147483648 alone does not fit an int.
    EXPECT_EQ(s.sheet.cell(1, 6).value, -2147483647 - 1);
    // A workbook saved by this program opens with A1 current.
    EXPECT_EQ(s.sheet.currentCell(), (CellRef{1, 1}));
}

TEST(XlsxSpreadsheet, CellReadsIntegersAndRefusesWhatIsNoNumberNamingTheCell) {
    BookSpec b;
    // Shared string 0 is numeric text; string 1 is not.
    b.sharedStrings = {"42", "abc"};
    b.sheets.push_back(
        {"S",
         worksheetXml(
             "<row r=\"1\"><c r=\"A1\"><v>2.5</v></c><c r=\"B1\"><v>-2.5</v></c>"
             "<c r=\"C1\"><v>1.4999</v></c><c r=\"D1\"><v>2147483647.4</v></c>"
             "<c r=\"E1\"><v>2147483647.5</v></c><c r=\"F1\"><v>-2147483648.5</v></c>"
             "<c r=\"G1\"><v>-2147483648.4</v></c></row>"
             "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"inlineStr\"><is><t> -7 "
             "</t></is></c>"
             "<c r=\"C2\" t=\"s\"><v>1</v></c><c r=\"D2\" t=\"inlineStr\"><is><t>99999999999</t></is></c>"
             "<c r=\"E2\" t=\"inlineStr\"><is><t>1.0</t></is></c></row>"
             "<row r=\"3\"><c r=\"A3\" t=\"b\"><v>1</v></c><c r=\"B3\" t=\"e\"><v>#DIV/0!</v></c>"
             "<c r=\"C3\" s=\"1\"/><c r=\"D3\"><f>1/0</f><v>12</v></c><c r=\"E3\" t=\"str\"><f>\"17\"</f>"
             "<v>17</v></c><c r=\"F3\" t=\"e\"><f>NA()</f><v>#N/A</v></c><c r=\"G3\"><f>A1*2</f></c>"
             "</row>")});
    Started s;
    const fs::path dir = test::freshDir("cells");
    test::writeBytes(dir / "cells.xlsx", test::workbookXlsx(b));
    ASSERT_TRUE(s.sheet.openWorkbook((dir / "cells.xlsx").string()));
    // Numbers round half away from zero (2.5 to 3, -2.5 to -3) and must then fit int32:
    // 2147483647.4 gives the maximum, while 2147483647.5 would round past it. Texts count only in
    // integer form, surrounding spaces allowed, so " -7 " is -7 and "1.0" is refused. Booleans,
    // errors and empty cells are refused, and a stored formula result is read.
    const struct {
        int row, column;
        std::int32_t value;
        const char* reason;  // empty: the value
    } cases[] = {
        {1, 1, 3, ""},
        {1, 2, -3, ""},
        {1, 3, 1, ""},
        {1, 4, 2147483647, ""},
        {1, 5, 0, "Cell E1 holds 2147483647.5, beyond the 32-bit range"},
        {1, 6, 0, "Cell F1 holds -2147483648.5, beyond the 32-bit range"},
        {1, 7, -2147483647 - 1, ""},
        {2, 1, 42, ""},
        {2, 2, -7, ""},
        {2, 3, 0, "Cell C2 holds the text \"abc\", not a number"},
        {2, 4, 0, "Cell D2 holds \"99999999999\", beyond the 32-bit range"},
        {2, 5, 0, "Cell E2 holds the text \"1.0\", not a number"},
        {3, 1, 0, "Cell A3 holds TRUE, not a number"},
        {3, 2, 0, "Cell B3 holds the error #DIV/0!"},
        {3, 3, 0, "Cell C3 is empty"},
        {3, 4, 12, ""},  // a formula's stored result, the workbook not asking for a new calculation
        {3, 5, 17, ""},
        {3, 6, 0, "Cell F3 holds the error #N/A"},
        {3, 7, 0, kNoEngineReason},  // a formula never computed is no 0
        {9, 9, 0, "Cell I9 is empty"},
        {0, 1, 0, "There is no cell at row 0, column 1"},
        {1, 16385, 0, "There is no cell at row 1, column 16385"},
    };
    for (const auto& c : cases) {
        const SheetCell got = s.sheet.cell(c.row, c.column);
        // An empty reason marks a case that expects a value.
        if (*c.reason == '\0') {
            EXPECT_TRUE(got.status) << cellName(c.row, c.column) << ": " << got.status.reason();
            EXPECT_EQ(got.value, c.value) << cellName(c.row, c.column);
        } else {
            EXPECT_FALSE(got.status) << c.row << "," << c.column;
            EXPECT_EQ(got.status.reason(), c.reason);
        }
    }
}

TEST(XlsxSpreadsheet, StoredFormulaResultsAreNotReadOnceStaleOrWhenTheFileAsksForACalculation) {
    const fs::path dir = test::freshDir("stale");
    // Two copies of the template, the second asking for a full calculation on load.
    test::writeBytes(dir / "computed.xlsx", templateBook(false));
    test::writeBytes(dir / "full.xlsx", templateBook(true));
    Started s;
    ASSERT_TRUE(s.sheet.openWorkbook((dir / "computed.xlsx").string()));
    // D2 on the active Input sheet: stored 0, and nothing has changed since.
    EXPECT_EQ(s.sheet.cell(2, 4).value, 0);  // stored and current: the file's own result
    // Lands at B2 and C2, the inputs of D2, so D2's stored result is no longer current.
    ASSERT_TRUE(s.sheet.paste("5\t6\n"));
    EXPECT_EQ(s.sheet.cell(2, 4).status.reason(), kNoEngineReason);  // stored, but from before the paste
    // Opening replaces the pasted workbook. In this one fullCalcOnLoad makes even untouched stored
    // results untrusted.
    ASSERT_TRUE(s.sheet.openWorkbook((dir / "full.xlsx").string()));
    EXPECT_EQ(s.sheet.cell(2, 4).status.reason(), kNoEngineReason);
    EXPECT_EQ(s.sheet.cell(2, 2).value, 0);  // a plain value is read whatever the workbook asks
}

TEST(XlsxSpreadsheet, TemplatePasteLandsAtTheSavedCurrentCellAndSavingRewritesOnlyThatSheet) {
    const fs::path dir = test::freshDir("template");
    // Kept to compare the parts that saving must not touch.
    const std::string original = templateBook();
    test::writeBytes(dir / "template.xlsx", original);
    {
        Started s;
        ASSERT_TRUE(s.sheet.openWorkbook((dir / "template.xlsx").string()));
        EXPECT_EQ(s.sheet.currentCell(), (CellRef{2, 2}));
        EXPECT_EQ(s.sheet.value(1, 1), txt("Head"));  // the active sheet, not the first
        // The paste starts at B2. Row 2 fills B2 and C2. Row 3 fills B3, and its trailing piece
        // makes no cell. Row 4 clears B4 to E4, which do not exist and so write nothing, and puts
        // 9 in F4.
        ASSERT_TRUE(s.sheet.paste("5\t6\n7\t\n\t\t\t\t9\n"));
        ASSERT_TRUE(s.sheet.saveAs((dir / "filled.xlsx").string()));
    }
    const std::string saved = test::readBytes(dir / "filled.xlsx");
    const std::string sheet = test::partOf(saved, "xl/worksheets/sheet2.xml");
    // Pasted cells keep their style; formulas stay with their stored results gone; new cells in order.
    EXPECT_NE(
        sheet.find(
            "<c r=\"B2\" s=\"2\"><v>5</v></c><c r=\"C2\" s=\"2\"><v>6</v></c><c r=\"D2\"><f>B2+C2</f></c>"),
        std::string::npos)
        << sheet;
    // D3 keeps its formula but loses its stored result and its t="str" type.
    EXPECT_NE(sheet.find("<c r=\"B3\"><v>7</v></c><c r=\"D3\"><f>TEXT(B3*10,\"0\")</f></c>"),
              std::string::npos)
        << sheet;
    // A new row follows the existing ones and holds only its one cell.
    EXPECT_NE(sheet.find("<row r=\"4\"><c r=\"F4\"><v>9</v></c></row>"), std::string::npos) << sheet;
    // The dimension grows to cover F4.
    EXPECT_NE(sheet.find("<dimension ref=\"A1:F4\"/>"), std::string::npos) << sheet;
    EXPECT_NE(sheet.find("<row r=\"2\"><c r=\"B2\""),
              std::string::npos);  // no extent hint a new cell would make wrong
    const std::string workbook = test::partOf(saved, "xl/workbook.xml");
    // The saved workbook asks for a full calculation when it is next opened.
    EXPECT_NE(workbook.find("fullCalcOnLoad=\"1\""), std::string::npos) << workbook;
    // The calculation chain goes with its listing; every other part is as it was.
    EXPECT_EQ(test::partOf(saved, "xl/calcChain.xml"), "");
    EXPECT_EQ(test::partOf(saved, "[Content_Types].xml").find("calcChain"), std::string::npos);
    EXPECT_EQ(test::partOf(saved, "xl/_rels/workbook.xml.rels").find("calcChain"), std::string::npos);
    // Compared byte for byte with the template: the other sheet, the styles, the shared strings
    // and the package relationships are copied, not rewritten.
    for (const char* part :
         {"xl/worksheets/sheet1.xml", "xl/styles.xml", "xl/sharedStrings.xml", "_rels/.rels"})
        EXPECT_EQ(test::partOf(saved, part), test::partOf(original, part)) << part;

    // Opened again: the current cell, the pasted values and D2's formula survive. D2 still has no
    // result without an engine, and D1's shared string is intact.
    Started again;
    ASSERT_TRUE(again.sheet.openWorkbook((dir / "filled.xlsx").string()));
    EXPECT_EQ(again.sheet.currentCell(), (CellRef{2, 2}));
    EXPECT_EQ(again.sheet.cell(2, 2).value, 5);
    EXPECT_EQ(again.sheet.cell(3, 2).value, 7);
    EXPECT_EQ(again.sheet.cell(4, 6).value, 9);
    EXPECT_TRUE(again.sheet.isFormula(2, 4));
    EXPECT_EQ(again.sheet.cell(2, 4).status.reason(), kNoEngineReason);
    EXPECT_EQ(again.sheet.value(1, 4), txt("Sum"));
}

TEST(XlsxSpreadsheet, PrefixedNamespacesAndImplicitCellPlacesReadAndRewrite) {
    // Some writers prefix the main namespace and leave out the r attributes.
    const std::string sheet =
        std::string("<x:worksheet xmlns:x=\"") + test::kMainNs +
        "\"><x:sheetViews><x:sheetView workbookViewId=\"0\"><x:pane xSplit=\"1\" activePane=\"topRight\"/>"
        "<x:selection pane=\"topRight\" activeCell=\"C2\"/></x:sheetView></x:sheetViews><x:sheetData>"
        "<x:row><x:c><x:v>1</x:v></x:c><x:c><x:v>2</x:v></x:c></x:row><x:row><x:c r=\"B2\"><x:v>3</x:v></x:c>"
        "<x:c><x:v>4</x:v></x:c></x:row></x:sheetData></x:worksheet>";
    // Row 1's cells have no r, so they take A1 and B1. Row 2's second cell follows the explicit B2
    // and becomes C2. The selection belongs to the topRight pane, which is the active one.
    BookSpec b;
    b.sheets.push_back({"P", sheet});
    const fs::path dir = test::freshDir("prefixed");
    test::writeBytes(dir / "p.xlsx", test::workbookXlsx(b));
    Started s;
    ASSERT_TRUE(s.sheet.openWorkbook((dir / "p.xlsx").string()));
    EXPECT_EQ(s.sheet.value(1, 2), num(2));
    EXPECT_EQ(s.sheet.value(2, 3), num(4));
    EXPECT_EQ(s.sheet.currentCell(), (CellRef{2, 3}));  // the active pane's selection
    // x lands at C2 over the 4. It is written with the file's x: prefix, its own r attribute and
    // an inline string.
    ASSERT_TRUE(s.sheet.paste("x\n"));
    ASSERT_TRUE(s.sheet.saveAs((dir / "p2.xlsx").string()));
    const std::string out = test::partOf(test::readBytes(dir / "p2.xlsx"), "xl/worksheets/sheet1.xml");
    EXPECT_NE(
        out.find("<x:c r=\"C2\" t=\"inlineStr\"><x:is><x:t xml:space=\"preserve\">x</x:t></x:is></x:c>"),
        std::string::npos)
        << out;
    Started again;
    ASSERT_TRUE(again.sheet.openWorkbook((dir / "p2.xlsx").string()));
    // Cells without r still read back in their implied places after the rewrite.
    EXPECT_EQ(again.sheet.value(1, 1), num(1));
    EXPECT_EQ(again.sheet.value(2, 2), num(3));
    EXPECT_EQ(again.sheet.value(2, 3), txt("x"));
}

TEST(XlsxSpreadsheet, XlsNameSavesTheTabTextFromA1ToTheLastUsedCell) {
    const fs::path dir = test::freshDir("xls");
    Started s;
    ASSERT_TRUE(s.sheet.addWorkbook());
    // Row 1 holds x and 1.5, row 2 is empty, and row 3 has y in C3, the last used cell.
    ASSERT_TRUE(s.sheet.paste("x\t1.5\n\n\t\ty\t\n"));
    ASSERT_TRUE(s.sheet.saveAs((dir / "t.xls").string()));
    // The extension check ignores case.
    ASSERT_TRUE(s.sheet.saveAs((dir / "T2.XLS").string()));
    // Three rows of three cells each: every cell, empty ones included, is followed by a TAB, and
    // every row by CRLF.
    const std::string expected = "x\t1.5\t\t\r\n\t\t\t\r\n\t\ty\t\r\n";
    EXPECT_EQ(test::readBytes(dir / "t.xls"), expected);
    EXPECT_EQ(test::readBytes(dir / "T2.XLS"), expected);
    ASSERT_TRUE(s.sheet.addWorkbook());
    // A workbook with no used cell saves as an empty file.
    ASSERT_TRUE(s.sheet.saveAs((dir / "empty.xls").string()));
    EXPECT_EQ(test::readBytes(dir / "empty.xls"), "");

    // The program's text opens again as a workbook.
    ASSERT_TRUE(s.sheet.openWorkbook((dir / "t.xls").string()));
    EXPECT_EQ(s.sheet.value(1, 2), num(1.5));
    EXPECT_EQ(s.sheet.value(3, 3), txt("y"));

    // A sheet with formulas is refused, and nothing is written.
    test::writeBytes(dir / "template.xlsx", templateBook());
    ASSERT_TRUE(s.sheet.openWorkbook((dir / "template.xlsx").string()));
    // The template holds formulas, so an .xls name is refused before any file is created.
    const SheetStatus refused = s.sheet.saveAs((dir / "f.xls").string());
    EXPECT_EQ(refused.reason(), "A workbook with formulas can only be saved as .xlsx");
    EXPECT_FALSE(fs::exists(dir / "f.xls"));
}

TEST(XlsxSpreadsheet, AnExistingFileIsReplacedOnlyWhenAskedAndAFailedSaveLeavesNoFile) {
    const fs::path dir = test::freshDir("existing");
    test::writeBytes(dir / "out.xlsx", "old");
    Started s;
    ASSERT_TRUE(s.sheet.addWorkbook());
    ASSERT_TRUE(s.sheet.paste("1\n"));
    // ExistingFile defaults to refusing, which leaves the old bytes in place.
    const SheetStatus refused = s.sheet.saveAs((dir / "out.xlsx").string());
    EXPECT_EQ(refused.reason(), "The file " + (dir / "out.xlsx").string() + " already exists");
    EXPECT_EQ(test::readBytes(dir / "out.xlsx"), "old");
    ASSERT_TRUE(s.sheet.saveAs((dir / "out.xlsx").string(), ExistingFile::Replace));
    // A zip package starts with PK.
    EXPECT_EQ(test::readBytes(dir / "out.xlsx").substr(0, 2), "PK");
    // The replace leaves no temporary file in the folder.
    EXPECT_EQ(test::filesIn(dir), std::vector<std::string>{"out.xlsx"});  // no temporary file left

    // A missing folder makes the save fail; the folder is not created.
    const SheetStatus noFolder = s.sheet.saveAs((dir / "missing" / "out.xlsx").string());
    EXPECT_FALSE(noFolder);
    EXPECT_EQ(noFolder.reason().rfind("Cannot save ", 0), 0u) << noFolder.reason();

    // The disk fills up half-way: the save fails with its reason and leaves neither the file nor a part of
    // it.
    std::string big;
    // 2000 rows of about 20 bytes each, far over the 4096-byte file limit set below.
    for (int r = 0; r < 2000; ++r) big += "row " + std::to_string(r) + "\t12345\t67890\n";
    ASSERT_TRUE(s.sheet.paste(big));
    ::signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, passing RLIMIT_FSIZE makes the write fail with EFBIG ("File too
    // large") instead of ending the process. The old limit is kept so it can be restored right
    // after the save.
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    const SheetStatus full = s.sheet.saveAs((dir / "full.xls").string());
    ::setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(full.reason(), "Cannot save " + (dir / "full.xls").string() + ": File too large");
    // Neither full.xls nor a temporary part of it is left.
    EXPECT_EQ(test::filesIn(dir), std::vector<std::string>{"out.xlsx"});
}

TEST(XlsxSpreadsheet, ARefusedPasteChangesNothing) {
    const fs::path dir = test::freshDir("refused");
    BookSpec b;
    // B1 starts a shared formula over B1:B3 that B2 and B3 reuse, and A2 holds an array formula
    // over A2:A3. The active cell is A1, so every paste starts there.
    b.sheets.push_back(
        {"S",
         worksheetXml(
             "<row r=\"1\"><c r=\"A1\"><v>1</v></c><c r=\"B1\"><f t=\"shared\" ref=\"B1:B3\" "
             "si=\"0\">A1*2</f>"
             "<v>2</v></c></row>"
             "<row r=\"2\"><c r=\"A2\"><f t=\"array\" ref=\"A2:A3\">C1:C2*3</f><v>3</v></c>"
             "<c r=\"B2\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>"
             "<row r=\"3\"><c r=\"A3\"><v>0</v></c><c r=\"B3\"><f t=\"shared\" si=\"0\"/><v>0</v></c></row>",
             "A1")});
    test::writeBytes(dir / "shared.xlsx", test::workbookXlsx(b));
    Started s;
    ASSERT_TRUE(s.sheet.openWorkbook((dir / "shared.xlsx").string()));
    // 9\t9 reaches B1, the head of the shared group. 1\n2 reaches A2 but not A3. 0xFF sits at byte
    // 3, counting from 0. One case is one byte over kMaxCellTextBytes, and 16384 TABs put x in
    // column 16385.
    const struct {
        std::string text;
        std::string reason;
    } cases[] = {
        {"9\t9\n", "The paste would overwrite cell B1, whose formula cell B2 and others share"},
        {"1\n2\n", "The paste would change part of the array formula in A2:A3"},
        {"ok\t\xFF\n", "The pasted table is no UTF-8 text (byte 3)"},
        {std::string(kMaxCellTextBytes + 1, 'x'),
         "The pasted text for cell A1 has 32768 bytes, more than a cell holds (32767)"},
        {std::string(16384, '\t') + "x",
         "The pasted table reaches beyond XFD1048576 (its row 1, column 16385 from A1)"},
    };
    for (const auto& c : cases) {
        const SheetStatus r = s.sheet.paste(c.text);
        EXPECT_EQ(r.reason(), c.reason);
        EXPECT_EQ(s.sheet.value(1, 1), num(1));
        EXPECT_TRUE(s.sheet.isFormula(1, 2));
        EXPECT_EQ(s.sheet.cell(1, 2).value, 2);  // results stay current: nothing changed
    }
    // Pasting over the whole shared group, or the whole array, is fine.
    EXPECT_TRUE(s.sheet.paste("1\t4\n2\t4\n3\t4\n"));
    EXPECT_FALSE(s.sheet.isFormula(2, 2));
    EXPECT_FALSE(s.sheet.isFormula(2, 1));
    ASSERT_TRUE(s.sheet.saveAs((dir / "pasted.xlsx").string()));
    Started again;
    ASSERT_TRUE(again.sheet.openWorkbook((dir / "pasted.xlsx").string()));
    // B3 was part of the shared group and now holds 4; A2, once the array's first cell, holds 2.
    EXPECT_EQ(again.sheet.cell(3, 2).value, 4);
    EXPECT_EQ(again.sheet.cell(2, 1).value, 2);
}

TEST(XlsxSpreadsheet, BadFilesFailWithAReasonAndNeverCrash) {
    // A one-sheet book with the given rows, active tab and shared strings.
    auto book = [](const std::string& rows, int activeTab = 0, std::vector<std::string> strings = {}) {
        BookSpec b;
        b.sheets.push_back({"S", worksheetXml(rows)});
        b.activeTab = activeTab;
        b.sharedStrings = std::move(strings);
        return test::workbookXlsx(b);
    };
    test::Parts many;
    // 10001 empty parts, one over the part count allowed.
    for (int i = 0; i <= 10000; ++i) many.push_back({std::to_string(i) + ".xml", ""});
    BookSpec hugePart;
    // Padding after the worksheet pushes the part past kMaxPartBytes.
    hugePart.sheets.push_back({"S", worksheetXml("") + std::string(kMaxPartBytes, ' ')});
    // Cut in half below, it is no longer a readable zip.
    const std::string valid = book("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    // A shared string index must lie within the string count, so 5 and -1 both fail with one
    // string. activeTab 3 and -1 are reported counting from 1, as sheets 4 and 0.
    const struct {
        std::string bytes;
        std::string reasonPart;
    } cases[] = {
        {std::string("\x00\x01\x02 binary", 9), "it is neither an .xlsx workbook nor a TAB text"},
        {"\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 old", "it is an Excel 97-2003 workbook"},
        {valid.substr(0, valid.size() / 2), "no valid zip package"},
        {test::zipParts({{"hello.txt", "hi"}}), "zip package but no workbook"},
        {test::zipParts(many), "more than 10000"},
        {test::workbookXlsx(hugePart), "is larger than 64 MiB"},
        {book("<row r=\"1\"><c r=\"XFE1\"><v>1</v></c></row>"), "a cell named \"XFE1\", beyond XFD1048576"},
        {book("<row r=\"1048577\"><c><v>1</v></c></row>"), "a row numbered \"1048577\", beyond XFD1048576"},
        {book("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>", 0, {"one"}),
         "Cell A1 refers to shared string \"5\", but the workbook has 1"},
        {book("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>-1</v></c></row>", 0, {"one"}),
         "refers to shared string \"-1\""},
        {book("<row r=\"1\"><c r=\"A1\"><v>abc</v></c></row>"), "Cell A1 holds \"abc\", which is no number"},
        {book("<row r=\"1\"><c r=\"A1\" t=\"q\"><v>1</v></c></row>"), "unknown type"},
        {book("<row r=\"1\"><c r=\"A1\"><v>1</v></c>"), "is no valid XML"},
        {book("", 3), "active sheet 4 does not exist"},
        {book("", -1), "active sheet 0 does not exist"},
    };
    const fs::path dir = test::freshDir("bad");
    for (const auto& c : cases) {
        Started s;
        // openBytes reads the bytes directly; the given name appears in the reason.
        const SheetStatus r = s.sheet.openBytes(c.bytes, "bad.xlsx");
        EXPECT_FALSE(r);
        EXPECT_NE(r.reason().find(c.reasonPart), std::string::npos) << r.reason();
        EXPECT_EQ(r.reason().rfind("Cannot open bad.xlsx: ", 0), 0u) << r.reason();
        // A failed open leaves no workbook, not a half-read one.
        EXPECT_EQ(s.sheet.paste("1").reason(), "No workbook is open");
    }
    Started s;
    EXPECT_EQ(s.sheet.openWorkbook((dir / "none.xlsx").string()).reason(),
              "Cannot open " + (dir / "none.xlsx").string() + ": No such file or directory");
    // A folder path is refused as no file.
    EXPECT_EQ(s.sheet.openWorkbook(dir.string()).reason(), "Cannot open " + dir.string() + ": it is no file");
}

TEST(XlsxSpreadsheet, QuitDropsTheWorkbookAndItsTemporaryFiles) {
    const fs::path dir = test::freshDir("quit");
    // TMPDIR points at the test folder so that the spreadsheet's private temporary folder appears
    // there. The old value is restored at the end because later tests' freshDir reads it.
    const std::string oldTmp = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", dir.c_str(), 1);
    {
        Started s;
        ASSERT_TRUE(s.sheet.addWorkbook());
        ASSERT_TRUE(s.sheet.paste("1\n"));
        ASSERT_TRUE(s.sheet.saveAs((dir / "book.xlsx").string()));
        EXPECT_EQ(test::filesIn(dir).size(), 2u);  // the book and the private temporary folder
        s.sheet.quit();
        EXPECT_EQ(test::filesIn(dir), std::vector<std::string>{"book.xlsx"});
        // After quit, every call reports that the spreadsheet was not started.
        EXPECT_EQ(s.sheet.paste("1").reason(), "The spreadsheet was not started");
        EXPECT_EQ(s.sheet.cell(1, 1).status.reason(), "The spreadsheet was not started");
        s.sheet.quit();  // twice is harmless
        // create after quit starts over with no workbook.
        ASSERT_TRUE(s.sheet.create());
        EXPECT_EQ(s.sheet.cell(1, 1).status.reason(), "No workbook is open");
        // Hiding succeeds in Started, but showing is refused.
        EXPECT_EQ(s.sheet.setVisible(true).reason(), "This spreadsheet has no window to show");
    }
    if (oldTmp.empty())
        ::unsetenv("TMPDIR");
    else
        ::setenv("TMPDIR", oldTmp.c_str(), 1);
}

// The tools' export sequence on the real spreadsheet: a failure shows the dialog with its reason.
TEST(XlsxSpreadsheet, ExportSequenceReportsAFailedSaveThroughTheErrorDialog) {
    const fs::path dir = test::freshDir("export");
    test::writeBytes(dir / "taken.xlsx", "old");
    XlsxSpreadsheet sheet(noEngine());
    test::ScriptedDialogs dialogs;
    // One sheet object runs several sequences, each starting with create and ending with quit.
    EXPECT_TRUE(pasteIntoWorkbook(sheet, dialogs, "1\t2\n", std::nullopt, (dir / "new.xlsx").string(),
                                  ExistingFile::Refuse));
    EXPECT_TRUE(dialogs.shown.empty());
    // The default refusal of an existing file fails the save, and its reason follows the dialog's
    // lead text.
    EXPECT_FALSE(pasteIntoWorkbook(sheet, dialogs, "1\t2\n", std::nullopt, (dir / "taken.xlsx").string(),
                                   ExistingFile::Refuse));
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0], (test::Shown{std::string(kSpreadsheetErrorText) + "\n\nThe file " +
                                                 (dir / "taken.xlsx").string() + " already exists",
                                             "Error", Buttons::Ok, Icon::Error}));
    // The old file is untouched.
    EXPECT_EQ(test::readBytes(dir / "taken.xlsx"), "old");
    // A template that does not exist fails at openWorkbook.
    EXPECT_FALSE(pasteIntoWorkbook(sheet, dialogs, "1\n", std::string((dir / "nothing.xlsx").string()),
                                   (dir / "other.xlsx").string(), ExistingFile::Refuse));
    EXPECT_EQ(dialogs.shown.back().text, std::string(kSpreadsheetErrorText) + "\n\nCannot open " +
                                             (dir / "nothing.xlsx").string() + ": No such file or directory");
    EXPECT_EQ(sheet.paste("1").reason(), "The spreadsheet was not started");  // quit after the failure too
}

}  // namespace
}  // namespace avz

namespace avz {
namespace {

// gnumeric makes the first sheet active when it computes a workbook; the saved workbook must open where it
// did.
TEST(XlsxSpreadsheet, TheActiveSheetIsRestoredAfterAnEngineMovedIt) {
    // Sheet 1 is marked tabSelected and activeTab is 0, as after such an engine; selectActiveSheet
    // must move both to Input.
    test::BookSpec b;
    std::string first = worksheetXml("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>");
    // A zero-length replace inserts the attribute before workbookViewId.
    first.replace(first.find("workbookViewId"), 0, "tabSelected=\"1\" ");
    b.sheets.push_back({"Summary", first});
    b.sheets.push_back({"Input", worksheetXml("<row r=\"1\"><c r=\"A1\"><v>2</v></c></row>")});
    const std::string moved = test::workbookXlsx(b);
    std::string restored, reason;
    // Writes the corrected package into restored, or a reason on failure.
    ASSERT_TRUE(selectActiveSheet(moved, "Input", restored, reason)) << reason;
    EXPECT_NE(test::partOf(restored, "xl/workbook.xml").find("activeTab=\"1\""), std::string::npos);
    EXPECT_EQ(test::partOf(restored, "xl/worksheets/sheet1.xml").find("tabSelected"), std::string::npos);
    EXPECT_NE(test::partOf(restored, "xl/worksheets/sheet2.xml").find("tabSelected=\"1\""),
              std::string::npos);
    XlsxSpreadsheet sheet(noEngine());
    ASSERT_TRUE(sheet.create());
    // Opened without an engine, the active sheet is Input, whose A1 is 2.
    ASSERT_TRUE(sheet.openBytes(restored, "restored.xlsx"));
    EXPECT_EQ(sheet.cell(1, 1).value, 2);

    std::string same;
    ASSERT_TRUE(selectActiveSheet(restored, "Input", same, reason));
    EXPECT_EQ(same, restored);  // already right: untouched
    // A sheet name the workbook lacks fails, with that name in the reason.
    EXPECT_FALSE(selectActiveSheet(moved, "Gone", same, reason));
    EXPECT_EQ(reason, "The workbook has no sheet \"Gone\"");
}

}  // namespace
}  // namespace avz
