// The correction capture reply, the correction table's layout and texts, and the shipped templates' cells.
#include "tools/correction_capture.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "tools/correction_replies.h"
#include "tools/correction_table.h"
#include "tools/correction_templates.h"

namespace avz {
namespace {

using test::captureReply;
using test::cat;
using test::kCapture;

TEST(CaptureReply, FormDecidesWhatIsASample) {
    // The tests read a reply as the letter H at offset 0, a header through offset 7, a status at
    // offset 8, and then fields of four hexadecimal digits from offset 9. With 15 fields that is
    // 69 characters before the LF.
    const std::string good = captureReply(kCapture);
    std::string digit = good;
    // Field k's first digit is at offset 9 + 4k; this puts 'G' in field 2's second digit.
    digit[9 + 2 * 4 + 1] = 'G';
    std::string lower = good;
    // Only upper-case hexadecimal digits are taken, so 'a' in field 5 is refused.
    lower[9 + 5 * 4] = 'a';
    std::string space = good;
    space[9 + 14 * 4 + 3] = ' ';
    std::string nul = good;
    nul[9 + 7 * 4] = '\0';
    struct Case {
        const char* name;
        std::string text;
        bool taken;
        CaptureReject why;
    };
    // Empty text is rejected as NoH, not Short, so the H is checked before the length. In "68
    // characters then LF", the LF ends the reply at 68, and the characters after it do not count
    // toward the length.
    const Case cases[] = {
        {"Hosei Data", captureReply(kCapture, "H3840000"), true, CaptureReject::None},
        // Offset 4 carries the mode and is not looked at.
        {"Origin Data", captureReply(kCapture, "H3845000"), true, CaptureReject::None},
        {"another step", captureReply(kCapture, "H0050000"), true, CaptureReject::None},
        {"no LF at the end", good.substr(0, 69), true, CaptureReject::None},
        {"more after the fields", good.substr(0, 69) + "0A0B", true, CaptureReject::None},
        {"status 1 at offset 8", captureReply(kCapture, "H3840000", '1'), false, CaptureReject::Form},
        {"1 at offset 5", captureReply(kCapture, "H3840100"), false, CaptureReject::Form},
        {"1 at offset 7", captureReply(kCapture, "H3840010"), false, CaptureReject::Form},
        {"no H", cat({"h", good.substr(1)}), false, CaptureReject::NoH},
        {"a scan reply", cat({"$G0000", good}), false, CaptureReject::NoH},
        {"empty", "", false, CaptureReject::NoH},
        {"just H", "H", false, CaptureReject::Short},
        {"68 characters", good.substr(0, 68), false, CaptureReject::Short},
        {"68 characters then LF", cat({good.substr(0, 68), "\n0"}), false, CaptureReject::Short},
        {"non-hexadecimal digit", digit, false, CaptureReject::Digit},
        {"lower-case digit", lower, false, CaptureReject::Digit},
        {"space in the last field", space, false, CaptureReject::Digit},
        {"NUL in a field", nul, false, CaptureReject::Digit},
    };
    // why starts at None and must still be None after an accepted reply.
    for (const Case& c : cases) {
        CaptureReject why = CaptureReject::None;
        const auto v = parseCaptureReply(c.text, &why);
        EXPECT_EQ(v.has_value(), c.taken) << c.name;
        EXPECT_EQ(why, c.why) << c.name;
        // Only accepted replies are compared with kCapture.
        if (v && c.taken) {
            EXPECT_EQ(*v, kCapture) << c.name;
        }
    }
}

TEST(CaptureReply, OnlyTheTwoDistancesAreSigned) {
    // Fields 0, 8 and 14 stay unsigned up to 65535. Fields 1 and 2, headed Dist0 and Dist1, turn
    // 0x8000 and above negative. Field 3 at 0x7FFF reads the same either way.
    CaptureValues v = kCapture;
    v[0] = 0xFFFE;
    v[1] = 0xFFFE;
    v[2] = 0x8000;
    v[3] = 0x7FFF;
    v[8] = 0xFFFE;
    v[14] = 0xFFFF;
    const auto parsed = parseCaptureReply(captureReply(v));
    ASSERT_TRUE(parsed);
    EXPECT_EQ((*parsed)[0], 65534);
    EXPECT_EQ((*parsed)[1], -2);
    EXPECT_EQ((*parsed)[2], -32768);
    EXPECT_EQ((*parsed)[3], 32767);
    EXPECT_EQ((*parsed)[8], 65534);
    EXPECT_EQ((*parsed)[14], 65535);
}

TEST(CorrectionTableLayout, HeadingsDistancesBlocksAndShading) {
    // The table is 100 columns by 43 rows, with column 0 giving the distance in mm and row 0 the
    // headings.
    const CorrectionTable t;
    EXPECT_EQ(t.columns(), 100);
    EXPECT_EQ(t.rows(), 43);
    EXPECT_EQ(t.cell(0, 0), "mm");
    // From row 6 on, the distance rises by 400 a row. Row 12 is 1000 + 6 * 400 = 3400, and row 41
    // is 1000 + 35 * 400 = 15000. Row 42 has no distance.
    const std::map<int, std::string> distances = {{1, "60"},     {2, "100"},    {3, "200"},   {4, "400"},
                                                  {5, "600"},    {6, "1000"},   {12, "3400"}, {17, "5400"},
                                                  {30, "10600"}, {41, "15000"}, {42, ""}};
    for (const auto& [row, text] : distances) EXPECT_EQ(t.cell(0, row), text) << row;
    EXPECT_EQ(CorrectionTable::distanceOfRow(42), std::nullopt);
    EXPECT_EQ(CorrectionTable::distanceOfRow(0), std::nullopt);
    for (int item = 1; item <= 6; ++item) {
        // Blocks are 16 columns wide: 15 field headings and one empty column. They start at 1, 17,
        // 33, 49, 65 and 81, with the empty columns at 16, 32, up to 96.
        const int first = CorrectionTable::blockColumn(item);
        EXPECT_EQ(first, 1 + 16 * (item - 1));
        for (int f = 0; f < kCorrectionFields; ++f) EXPECT_EQ(t.cell(first + f, 0), kCorrectionFieldNames[f]);
        EXPECT_TRUE(CorrectionTable::isShadedColumn(first + 3));
        EXPECT_TRUE(CorrectionTable::isShadedColumn(first + 4));
        EXPECT_FALSE(CorrectionTable::isShadedColumn(first + 2));
        EXPECT_FALSE(CorrectionTable::isShadedColumn(first + 5));
    }
    EXPECT_EQ(kCorrectionFieldNames[0], std::string("Final"));
    EXPECT_EQ(kCorrectionFieldNames[14], std::string("OR_Apd"));
    for (int c : {16, 32, 48, 64, 80, 96}) EXPECT_EQ(t.cell(c, 0), "") << c;
    // Only the first three empty block columns are narrow.
    for (int c : {16, 32, 48}) EXPECT_TRUE(CorrectionTable::isNarrowColumn(c));
    EXPECT_FALSE(CorrectionTable::isNarrowColumn(64));
    // Only the seventh block's first three headings fit.
    EXPECT_EQ(t.cell(97, 0), "Final");
    EXPECT_EQ(t.cell(98, 0), "Dist0");
    EXPECT_EQ(t.cell(99, 0), "Dist1");
    // Outside the headings and distances, a new table is empty.
    for (int r = 1; r <= 42; ++r)
        for (int c = 1; c < 100; ++c) ASSERT_EQ(t.cell(c, r), "") << r << "," << c;
}

std::vector<std::string> lines(const std::string& text) {
    // Splits at every LF. A text ending in LF gives a last empty piece, so n LFs give n+1 lines.
    std::vector<std::string> out;
    std::size_t start = 0;
    while (true) {
        const std::size_t lf = text.find('\n', start);
        out.push_back(text.substr(start, lf == std::string::npos ? std::string::npos : lf - start));
        if (lf == std::string::npos) break;
        start = lf + 1;
    }
    return out;
}

TEST(CorrectionTableText, CreateWritesRowsZeroToSeventeenRowSeventeenTwiceTheDateAndTheSensor) {
    CorrectionTable t;
    t.setCell(1, 1, "90");
    t.setCell(2, 1, "-3");
    t.setCell(48, 5, "x48");     // the last column exported
    t.setCell(49, 5, "beyond");  // not exported
    t.setCell(1, 17, "5430");
    t.setCell(1, 18, "5830");  // not exported
    // Only columns 0 to 48 are exported, which is the distance column, three blocks and their
    // empty columns, along with rows 0 to 17.
    const std::string text = t.createText("2026/12/11", "S0501234");

    std::string names;
    for (const char* n : kCorrectionFieldNames) names += std::string(n) + "\t";
    // Row 0 holds "mm", then three blocks of 15 headings, each block followed by its empty column:
    // 49 cells, each ended by a tab.
    const std::string row0 = cat({"mm\t", names, "\t", names, "\t", names, "\t"});
    const std::string empty47(47, '\t');
    // Row 1 holds 60 mm, then columns 1 and 2, then 46 empty cells up to column 48.
    const std::vector<std::string> expected = {
        row0,
        cat({"60\t90\t-3\t", std::string(46, '\t')}),
        cat({"100\t", std::string(48, '\t')}),
        cat({"200\t", std::string(48, '\t')}),
        cat({"400\t", std::string(48, '\t')}),
        cat({"600\t", empty47, "x48\t"}),
    };
    const auto got = lines(text);
    ASSERT_EQ(got.size(), 21u);  // 19 table lines, the date, the sensor number without LF
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(got[i], expected[i]) << "line " << i;
    EXPECT_EQ(got[17], cat({"5400\t5430\t", std::string(47, '\t')}));
    EXPECT_EQ(got[18], got[17]);
    EXPECT_EQ(got[19], "2026/12/11");
    EXPECT_EQ(got[20], "S0501234");
    EXPECT_EQ(text.find("beyond"), std::string::npos);
    EXPECT_EQ(text.find("5830"), std::string::npos);
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST(CorrectionTableText, SaveTextRoundTripsAndBadTablesAreRefusedWithTheirPlace) {
    CorrectionTable t;
    t.setCell(1, 1, "630");
    t.setCell(5, 42, "-7");
    t.setCell(99, 41, "12");
    const std::string text = t.saveText();
    // saveText writes all 43 rows, unlike createText.
    EXPECT_EQ(lines(text).size(), 44u);  // 43 rows, each ended by LF
    CorrectionTable back;
    std::string why;
    ASSERT_TRUE(parseCorrectionTable(text, back, why)) << why;
    for (int r = 0; r < 43; ++r)
        for (int c = 0; c < 100; ++c) ASSERT_EQ(back.cell(c, r), t.cell(c, r)) << r << "," << c;

    // CR LF as a text editor may leave it reads the same.
    std::string crlf;
    for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    CorrectionTable fromCrlf;
    EXPECT_TRUE(parseCorrectionTable(crlf, fromCrlf, why)) << why;
    EXPECT_EQ(fromCrlf.cell(5, 42), "-7");

    // Replaces the first match only, so "\t630\t" changes row 1, column 1 alone.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = text;
        s.replace(s.find(from), from.size(), to);
        return s;
    };
    struct Case {
        const char* name;
        std::string text;
        std::string why;
    };
    const Case cases[] = {
        {"a word in a value cell", replaced("\t630\t", "\tabc\t"), "line 2, cell 2: \"abc\" is no integer"},
        {"a changed heading", replaced("mm\t", "cm\t"),
         "line 1, cell 1: \"cm\" where a correction table has \"mm\""},
        {"a changed distance", replaced("\n600\t", "\n601\t"),
         "line 6, cell 1: \"601\" where a correction table has \"600\""},
        {"one row short", text.substr(0, text.rfind('\n', text.size() - 2) + 1),
         "a correction table has 43 rows, this text 42"},
        {"a row too many", text + "\t\n", "line 44: a correction table has 43 rows"},
        {"a cell too many", replaced("\t630\t", cat({"\t630\t", std::string(100, '\t')})),
         "line 2: more than 100 cells"},
        {"a huge number", replaced("\t630\t", "\t99999999999\t"),
         "line 2, cell 2: \"99999999999\" is no integer"},
    };
    // A refused text must leave the target untouched, so a table changes only when the whole text
    // passes.
    for (const Case& c : cases) {
        CorrectionTable target;
        target.setCell(1, 1, "kept");
        std::string reason;
        EXPECT_FALSE(parseCorrectionTable(c.text, target, reason)) << c.name;
        EXPECT_EQ(reason, c.why) << c.name;
        EXPECT_EQ(target.cell(1, 1), "kept") << c.name;
    }
}

// The cell texts of a template by their place.
std::map<std::pair<int, int>, TemplateCell> byPlace(const std::vector<TemplateCell>& cells) {
    // Keyed by row, then column; a second cell at the same place fails the EXPECT.
    std::map<std::pair<int, int>, TemplateCell> out;
    for (const TemplateCell& c : cells) {
        EXPECT_TRUE(out.emplace(std::make_pair(c.row, c.column), c).second) << c.row << "," << c.column;
    }
    return out;
}

std::string formulaAt(const std::map<std::pair<int, int>, TemplateCell>& cells, int row, int column) {
    const auto it = cells.find({row, column});
    if (it == cells.end()) return "<none>";
    return it->second.formula ? it->second.text : cat({"text:", it->second.text});
}

TEST(ShippedTemplates, HoseiTemplateFormulasForEveryCandidate) {
    const auto cells = byPlace(hoseiTemplateCells());
    // For candidate k, f moves left by 5 columns from 36 (36, 31, down to 6) and l moves left by 3
    // from 67 (down to 49). Each formula subtracts 10*k or ends in -k.
    for (int k = 0; k <= 6; ++k) {
        const int f = 36 - 5 * k;
        const int l = 67 - 3 * k;
        const std::string mk = cat({"-", std::to_string(k)});
        EXPECT_EQ(formulaAt(cells, 212, f), cat({"=B2-A2-", std::to_string(10 * k)})) << k;
        EXPECT_EQ(formulaAt(cells, 220, f), cat({"=B10-A10-", std::to_string(10 * k)})) << k;
        EXPECT_EQ(formulaAt(cells, 228, f), cat({"=B18-A18-", std::to_string(10 * k)})) << k;
        EXPECT_EQ(formulaAt(cells, 229, f), "<none>") << k;
        // Rows 250 to 6009 are filled; the first, a middle and the last row are checked.
        for (int row : {250, 1401, 6009}) {
            EXPECT_EQ(formulaAt(cells, row, f - 1), cat({"=ROW()-250-$C$2", mk})) << k << " " << row;
            EXPECT_EQ(formulaAt(cells, row, f), cat({"=ROW()-250-$D$2", mk})) << k << " " << row;
            EXPECT_EQ(formulaAt(cells, row, l), cat({"=ROW()-250-$B$2+$A$2", mk})) << k << " " << row;
        }
        EXPECT_EQ(formulaAt(cells, 6010, f), "<none>") << k;
        EXPECT_EQ(formulaAt(cells, 6010, l), "<none>") << k;
    }
    for (int row : {250, 800, 1401}) {
        EXPECT_EQ(formulaAt(cells, row, 45), "=ROW()-250-$W$2") << row;
        EXPECT_EQ(formulaAt(cells, row, 46), "=ROW()-250-$X$2") << row;
    }
    EXPECT_EQ(formulaAt(cells, 1402, 45), "<none>");
    EXPECT_EQ(formulaAt(cells, 1402, 46), "<none>");
    // What "Create" pastes (rows 1-21 from A1) meets no cell of the template.
    for (const auto& [place, cell] : cells) ASSERT_GT(place.first, 21) << cell.text;
}

TEST(ShippedTemplates, AngleTemplateMeansEveryRowInColumnDa) {
    const auto cells = byPlace(angleTemplateCells());
    // D is the 4th letter, so DA is 4 * 26 + 1 = 105. B to CW are columns 2 to 101, which makes
    // 100 columns.
    EXPECT_EQ(AngleTemplateLayout::kMeanColumn, 105);  // DA
    EXPECT_EQ(formulaAt(cells, 5, 105), "=IF(COUNT(B5:CW5)=0,\"\",AVERAGE(B5:CW5))");
    EXPECT_EQ(formulaAt(cells, 1603, 105), "=IF(COUNT(B1603:CW1603)=0,\"\",AVERAGE(B1603:CW1603))");
    EXPECT_EQ(formulaAt(cells, 1604, 105), "<none>");
    // Every cell of the angle template is in that one column.
    for (const auto& [place, cell] : cells) ASSERT_EQ(place.second, 105) << cell.text;
}

TEST(ShippedTemplates, FoundInTheVariablesFolderThenBesideTheProgramThenInTheInstall) {
    // The arguments are the program folder, then the variables folder. The install folder is
    // share/avuzevi/templates beside the program folder's parent.
    const auto dirs = templateSearchDirs("/opt/avz/bin", "/srv/t");
    EXPECT_EQ(dirs, (std::vector<std::string>{"/srv/t", "/opt/avz/bin/templates",
                                              "/opt/avz/share/avuzevi/templates"}));
    // Without a variables folder, only the two folders found from the program's own folder remain.
    EXPECT_EQ(templateSearchDirs("/opt/avz/bin", nullptr).size(), 2u);
    EXPECT_EQ(findShippedTemplate(kHoseiTemplateName, "/nonexistent", nullptr), std::nullopt);
}

}  // namespace
}  // namespace avz
