// Cell names, the pieces of a pasted table, and the escapes cell texts take in a workbook.
#include "sheet/sheet_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace avz {
namespace {

// Columns count in base 26 with letters 1 to 26 and no zero: AA = 1*26+1 = 27, ZZ = 26*26+26 =
// 702, and XFD = 24*676+6*26+4 = 16384, the last column. 1048576 is the last row. Each name must
// also parse back to the same row and column.
TEST(SheetText, CellNamesBothWaysUpToXfd1048576) {
    const struct {
        int row, column;
        const char* name;
    } cases[] = {{1, 1, "A1"},
                 {3, 2, "B3"},
                 {1, 26, "Z1"},
                 {1, 27, "AA1"},
                 {12, 702, "ZZ12"},
                 {1, 703, "AAA1"},
                 {1048576, 16384, "XFD1048576"}};
    for (const auto& c : cases) {
        EXPECT_EQ(cellName(c.row, c.column), c.name);
        const auto back = parseCellName(c.name);
        ASSERT_TRUE(back) << c.name;
        EXPECT_EQ(back->row, c.row);
        EXPECT_EQ(back->column, c.column);
    }
    // Dollar signs are skipped and lower-case letters are accepted.
    EXPECT_EQ(parseCellName("$c$7")->column, 3);
    // Refused: empty, letters or digits alone, row 0, a column or row one past the last, four
    // letters, letters after the row, a sign, and more row digits than any row has.
    for (const char* bad : {"", "A", "1", "A0", "XFE1", "A1048577", "AAAA1", "A1B", "A-1", "A12345678"})
        EXPECT_FALSE(parseCellName(bad)) << bad;
}

// What each piece of a pasted line becomes: a number only for [+-]?(digits[.digits]|.digits) within spaces.
TEST(SheetText, PastedPiecesAreNumbersOnlyInPlainDecimalForm) {
    // Outlives the table that points into it.
    const std::string kLongDigits(400, '9');
    const struct {
        const char* piece;
        PastePiece::Kind kind;
        double number;
    } cases[] = {
        {"12", PastePiece::Kind::Number, 12},
        {" 12 ", PastePiece::Kind::Number, 12},
        {"-0.5", PastePiece::Kind::Number, -0.5},
        {"+7", PastePiece::Kind::Number, 7},
        {".5", PastePiece::Kind::Number, 0.5},
        {"007", PastePiece::Kind::Number, 7},
        {"-0", PastePiece::Kind::Number, 0},
        {"", PastePiece::Kind::Clear, 0},
        {"1E5", PastePiece::Kind::Text, 0},
        {"3/12", PastePiece::Kind::Text, 0},
        {"2024/01/02", PastePiece::Kind::Text, 0},
        {"5.", PastePiece::Kind::Text, 0},
        {"-", PastePiece::Kind::Text, 0},
        {".", PastePiece::Kind::Text, 0},
        {"1,000", PastePiece::Kind::Text, 0},
        {"0x10", PastePiece::Kind::Text, 0},
        {"inf", PastePiece::Kind::Text, 0},
        {"1 2", PastePiece::Kind::Text, 0},
        {"\t", PastePiece::Kind::Text, 0},
        {" ", PastePiece::Kind::Text, 0},
        {"=A1+1", PastePiece::Kind::Text, 0},
        {"１２", PastePiece::Kind::Text, 0},
        {kLongDigits.c_str(), PastePiece::Kind::Text, 0},
    };
    for (const auto& c : cases) {
        const PastePiece p = classifyPiece(c.piece);
        EXPECT_EQ(p.kind, c.kind) << '"' << c.piece << '"';
        if (c.kind == PastePiece::Kind::Number) {
            EXPECT_EQ(p.number, c.number) << c.piece;
            // "-0" must come back as positive zero, not a negative one.
            EXPECT_FALSE(std::signbit(p.number) && p.number == 0) << c.piece;
        }
        if (c.kind == PastePiece::Kind::Text) {
            // Text pieces keep every byte, spaces included. " " and "\t" are text; only the empty
            // piece clears.
            EXPECT_EQ(p.text, c.piece);
        }
    }
}

// Records each piece as "row,column=text" with row and column counted from 0, returning true every
// time.
std::vector<std::string> walk(const std::string& text) {
    std::vector<std::string> seen;
    forEachPastedPiece(text, [&](int r, int c, std::string_view piece) {
        seen.push_back(std::to_string(r) + "," + std::to_string(c) + "=" + std::string(piece));
        return true;
    });
    return seen;
}

// A line splits at TAB and the table at LF. The piece after a line's last TAB makes no cell, so
// the program's own "a\tb\t\n" form gives only a and b.
TEST(SheetText, TableSplitsAtLfAndTabWithTheTrailingTabPieceNoCell) {
    using V = std::vector<std::string>;
    EXPECT_EQ(walk("a\tb\t\nc\td\t\n"), (V{"0,0=a", "0,1=b", "1,0=c", "1,1=d"}));  // the program's own form
    EXPECT_EQ(walk("a\tb"), (V{"0,0=a", "0,1=b"}));                                // no final TAB or LF
    EXPECT_EQ(walk("a\r\nb\r\n"), (V{"0,0=a", "1,0=b"}));                          // CR before LF dropped
    EXPECT_EQ(walk("a\rb\n"), (V{"0,0=a\rb"}));                                    // a CR elsewhere stays
    EXPECT_EQ(walk("a\t\t\tb\n"), (V{"0,0=a", "0,1=", "0,2=", "0,3=b"}));          // inner empties clear
    EXPECT_EQ(walk("\t\n"), (V{"0,0="}));
    EXPECT_EQ(walk("\n\n\nx"), (V{"0,0=", "1,0=", "2,0=", "3,0=x"}));  // empty lines clear their first cell
    EXPECT_EQ(walk("x\n"), (V{"0,0=x"}));                              // a final LF adds no row
    EXPECT_EQ(walk(""), V{});
}

// These texts need escapes: a CR, control bytes, text already shaped like an escape, half of one,
// and non-ASCII. Each escaped form may hold no byte below 0x20 except TAB and LF, and must
// unescape to the text it came from.
TEST(SheetText, CellTextEscapesRoundTripAndLeaveNoXmlForbiddenCharacter) {
    const std::string texts[] = {"plain",
                                 "a\rb",
                                 std::string("nul\x01\x1f", 5),
                                 "_x0041_ literal",
                                 "_x00",
                                 "1_x0016\x04",
                                 "\xEF\xBF\xBE",
                                 "日本語 テキスト",
                                 "tab\tand\nlf"};
    for (const std::string& t : texts) {
        const std::string escaped = escapeCellText(t);
        for (char c : escaped)
            EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\t' || c == '\n') << t;
        EXPECT_EQ(unescapeCellText(escaped), t);
    }
    EXPECT_EQ(escapeCellText("a\rb"), "a_x000D_b");
    // Text that already looks like an escape gets its leading underscore escaped as _x005F_, so
    // unescaping gives _x0041_ back instead of A.
    EXPECT_EQ(escapeCellText("_x0041_"), "_x005F_x0041_");
    EXPECT_EQ(unescapeCellText("_x0041__xd83d__xde00_"), "A\xF0\x9F\x98\x80");  // a surrogate pair joins
    EXPECT_EQ(unescapeCellText("_x0000_"), "\xEF\xBF\xBD");                     // never a NUL
}

// Returns the index of the first byte that starts no valid UTF-8 sequence, and nothing for valid
// text. Overlong forms, encoded surrogates and NUL are invalid, and a sequence cut short is
// reported at its first byte.
TEST(SheetText, Utf8CheckFindsTheFirstBadByte) {
    EXPECT_FALSE(invalidUtf8At("ok 日本 \xF0\x9F\x98\x80"));
    EXPECT_EQ(invalidUtf8At("ab\xFF"), 2u);
    EXPECT_EQ(invalidUtf8At("a\xC0\xAF"), 1u);      // overlong
    EXPECT_EQ(invalidUtf8At("a\xED\xA0\x80"), 1u);  // surrogate
    EXPECT_EQ(invalidUtf8At(std::string("a\0b", 3)), 1u);
    EXPECT_EQ(invalidUtf8At("\xE6\x97"), 0u);  // cut short
}

// formatNumber drops the sign of -0.0. parseXmlNumber, unlike the paste rule, takes exponents and
// surrounding spaces, but refuses values that overflow and nan.
TEST(SheetText, NumbersPrintShortestAndParseStrictly) {
    EXPECT_EQ(formatNumber(1.5), "1.5");
    EXPECT_EQ(formatNumber(-3), "-3");
    EXPECT_EQ(formatNumber(-0.0), "0");
    EXPECT_EQ(formatNumber(0.1), "0.1");
    EXPECT_EQ(parseXmlNumber("1.5E+3"), 1500.0);
    EXPECT_EQ(parseXmlNumber(" 2 "), 2.0);
    EXPECT_FALSE(parseXmlNumber("abc"));
    EXPECT_FALSE(parseXmlNumber("1e999"));
    EXPECT_FALSE(parseXmlNumber("nan"));
}

}  // namespace
}  // namespace avz
