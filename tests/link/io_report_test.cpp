// The "$IR" report: which texts are reports, what each input, output and the state show, the area number, and
// how the main window's area list follows it.
#include "link/io_report.h"

#include <gtest/gtest.h>

#include <ostream>

namespace avz {

// Lets gtest print an IoAreaOutcome when an EXPECT_EQ on outcomes fails. It sits in namespace avz
// so argument-dependent lookup finds it, and an empty select prints as "none".
std::ostream& operator<<(std::ostream& os, const IoAreaOutcome& o) {
    os << "{select ";
    if (o.select)
        os << *o.select;
    else
        os << "none";
    return os << ", change " << o.runChange << ", ioPending " << o.ioPending << "}";
}

namespace {

constexpr auto kGray = IoBox::Grayed;
constexpr auto kChk = IoBox::Checked;
constexpr auto kUnchk = IoBox::Unchecked;
// kRedGrey is the only shorthand that also sets an outline; kRed and kMaroon leave it Unchanged.
constexpr IoLamp kRed{IoLampColour::Red, IoLampOutline::Unchanged};
constexpr IoLamp kMaroon{IoLampColour::Maroon, IoLampOutline::Unchanged};
constexpr IoLamp kRedGrey{IoLampColour::Red, IoLampOutline::Grey};

// Box, lamp and value of one input; no box and no lamp: the input keeps what it shows.
IoInputView in(std::optional<IoBox> box, std::optional<IoLamp> lamp, int value) {
    return IoInputView{box, lamp, value};
}
// What an input shows when its a, b and c bits are all 0, as input 1 does in the second case.
const IoInputView kOff = in(kGray, kRed, 0);

// fifth says whether input 5 counts, accepted whether decodeIoReport returns a value, and area the
// expected areaNumber; an empty raw skips the raw check.
struct Case {
    const char* name;
    std::string text;
    bool fifth;
    bool accepted;
    std::array<IoInputView, 5> inputs{};
    std::array<bool, 3> outputs{};
    std::optional<int> state;
    int area = 0;
    std::string raw{};
};

TEST(IoReport, DecodesWhatEachInputOutputAndTheStateShow) {
    // The area number reads the inputs' values as bits, with input 1 lowest. In "$IR05A0C141"
    // inputs 2, 3 and 5 show 1, giving 2 + 4 + 16 = 22, or 6 with input 5 off; all bits set give
    // 15 or 31. Position 10 gives the state: "1" is 1, "0" is 0, and "7" or nothing is nullopt.
    const Case cases[] = {
        {"the simulator's start: input 1 and output 1 on",
         "$IR02100001\n",
         true,
         true,
         {in(kGray, kMaroon, 1), kOff, kOff, kOff, kOff},
         {true, false, false},
         1,
         1,
         "$IR02100001"},
        // Input 1: a=b=c=0; 2: a=1 alone; 3: b=c=1; 4: b=1, c=0 (a=1); 5: a=1, b=0, c=1. A=1A B=0C C=14,
        // output 2 on.
        {"every row of the table",
         "$IR05A0C141\n",
         true,
         true,
         {kOff, in(kGray, kMaroon, 1), in(kUnchk, kMaroon, 1), in(kChk, kRedGrey, 0), in({}, {}, 1)},
         {false, true, false},
         1,
         2 + 4 + 16},
        {"b=0, c=1 with a=0 keeps the box, value 0",
         "$IR00000011",
         true,
         true,
         {in({}, {}, 0), kOff, kOff, kOff, kOff},
         {},
         1,
         0},
        {"with input 5 disabled its bits count as 0",
         "$IR05A0C141\n",
         false,
         true,
         {kOff, in(kGray, kMaroon, 1), in(kUnchk, kMaroon, 1), in(kChk, kRedGrey, 0), kOff},
         {false, true, false},
         1,
         2 + 4},
        {"every bit set, input 5 disabled: N is 15",
         "$IR0FFFFFF1",
         false,
         true,
         {in(kUnchk, kMaroon, 1), in(kUnchk, kMaroon, 1), in(kUnchk, kMaroon, 1), in(kUnchk, kMaroon, 1),
          kOff},
         {true, true, true},
         1,
         15},
        {"every bit set, input 5 enabled: N is 31",
         "$IR0FFFFFF1",
         true,
         true,
         {in(kUnchk, kMaroon, 1), in(kUnchk, kMaroon, 1), in(kUnchk, kMaroon, 1), in(kUnchk, kMaroon, 1),
          in(kUnchk, kMaroon, 1)},
         {true, true, true},
         1,
         31},
        {"position 10 \"0\"", "$IR00000000\n", true, true, {kOff, kOff, kOff, kOff, kOff}, {}, 0, 0},
        {"position 10 \"7\" shows no state",
         "$IR00000007\n",
         true,
         true,
         {kOff, kOff, kOff, kOff, kOff},
         {},
         std::nullopt,
         0},
        {"position 10 absent",
         "$IR0000000\n\n",
         true,
         true,
         {kOff, kOff, kOff, kOff, kOff},
         {},
         std::nullopt,
         0,
         "$IR0000000"},
        {"cut at the first line feed, after what comes before the echo",
         "V0x$IR0000000\n1",
         true,
         true,
         {kOff, kOff, kOff, kOff, kOff},
         {},
         std::nullopt,
         0,
         "$IR0000000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = decodeIoReport(c.text, c.fifth);
        ASSERT_EQ(r.has_value(), c.accepted);
        // A rejected text has nothing further to compare.
        if (!r) continue;
        for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(r->inputs[k], c.inputs[k]) << "input " << k + 1;
        EXPECT_EQ(r->outputs, c.outputs);
        EXPECT_EQ(r->state, c.state);
        EXPECT_EQ(r->areaNumber, c.area);
        // Only cases with raw set check it, and they show raw starts at "$IR" and ends before the
        // first line feed, dropping the "V0x" in front.
        if (!c.raw.empty()) {
            EXPECT_EQ(r->raw, c.raw);
        }
    }
}

// Ten characters, counting "$IR", are needed before the first line feed. "$IR0000000" passes,
// while "$IR021000" (nine) and "$IR02100" (eight, cut by the line feed) fail.
TEST(IoReport, MalformedReportsAreIgnoredWhole) {
    // The NUL literal is split so "\0" is not read with the following 0s as one octal escape. The
    // explicit length 12 keeps the NUL, where the plain char* constructor would stop.
    const std::pair<const char*, std::string> texts[] = {
        {"status 1", "$IR12100001\n"},
        {"a lower-case digit", "$IR02a00001\n"},
        {"G is no hexadecimal digit", "$IR021G0001\n"},
        {"a digit missing: shorter than ten characters", "$IR021000\n"},
        {"the line feed cuts the digits short", "$IR02100\n001\n"},
        {"only the echo", "$IR\n"},
        {"no echo", "$IW02100001\n"},
        {"a NUL among the digits", std::string("$IR021\0"
                                               "0001\n",
                                               12)},
    };
    for (const auto& [name, text] : texts)
        for (const bool fifth : {true, false}) EXPECT_FALSE(decodeIoReport(text, fifth)) << name;
}

TEST(IoReport, GroupsAndLampsOfOutputsAndState) {
    const auto r = decodeIoReport("$IR05A0C141\n", true);
    ASSERT_TRUE(r);
    // Each group keeps its low five bits: the digits "5A" read as 0x1A, while "0C" and "14"
    // already fit in five bits.
    EXPECT_EQ(r->groupA, 0x1A);
    EXPECT_EQ(r->groupB, 0x0C);
    EXPECT_EQ(r->groupC, 0x14);
    const auto without = decodeIoReport("$IR05A0C141\n", false);
    ASSERT_TRUE(without);
    // Without input 5, bit 0x10 of group C is cleared, so 0x14 becomes 0x04.
    EXPECT_EQ(without->groupC, 0x04);  // its fifth bit does not count either
    EXPECT_EQ(outputLamp(true), (IoLamp{IoLampColour::Maroon, IoLampOutline::Black}));
    EXPECT_EQ(outputLamp(false), (IoLamp{IoLampColour::Red, IoLampOutline::Grey}));
    EXPECT_EQ(stateLamp(1).colour, IoLampColour::Maroon);
    EXPECT_EQ(stateLamp(0).colour, IoLampColour::Red);
}

// An entry is selected at index N - 1 when N is not 0, not beyond the entries, and group C does
// not exceed the area count (16 > 15 fails, 15 passes). The change action runs when that index
// differs from the previous selection or ioPending was clear, and ioPending comes out set. When
// nothing is selected, ioPending stays as it was.
TEST(IoReport, TheAreaListFollowsTheReportedArea) {
    struct Row {
        const char* name;
        IoAreaStep step;  // group C, N, area count, entries, selected before, ioPending
        IoAreaOutcome want;
    };
    const Row rows[] = {
        {"first report: the change action runs", {0, 1, 31, 31, 0, false}, {0, true, true}},
        {"same area with ioPending set: selected, no change action",
         {0, 1, 31, 31, 0, true},
         {0, false, true}},
        {"a new area", {0, 5, 31, 31, 0, true}, {4, true, true}},
        {"the report after an override (ioPending cleared)", {0, 5, 31, 31, 4, false}, {4, true, true}},
        {"N = 0 selects nothing", {0, 0, 31, 31, 2, false}, {std::nullopt, false, false}},
        {"N = 0 keeps ioPending", {0, 0, 31, 31, 2, true}, {std::nullopt, false, true}},
        {"N beyond the entries", {0, 20, 15, 15, 0, false}, {std::nullopt, false, false}},
        {"group C above the area count", {16, 3, 15, 15, 0, false}, {std::nullopt, false, false}},
        {"group C equal to the area count passes", {15, 3, 15, 15, 0, true}, {2, true, true}},
        {"nothing selected before", {0, 1, 7, 7, -1, true}, {0, true, true}},
    };
    for (const Row& r : rows) EXPECT_EQ(followReportedArea(r.step), r.want) << r.name;
}

}  // namespace
}  // namespace avz
