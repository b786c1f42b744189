// The I/O check's commands: the override's mask and value bytes from the boxes, the malfunction command per
// state, and the click cycle of a box.
#include "tools/io_check.h"

#include <gtest/gtest.h>

namespace avz {
namespace {

constexpr auto G = IoBox::Grayed;
constexpr auto C = IoBox::Checked;
constexpr auto U = IoBox::Unchecked;

TEST(IoCheckCommands, OverrideMaskIsEveryBoxNotGrayedAndValueEveryBoxUnchecked) {
    const struct {
        const char* name;
        IoOverrideBoxes boxes;
        const char* command;
    } cases[] = {
        {"all grayed", {G, G, G, G, G, G, G, G}, "$IW0000\n"},
        {"input 1 checked, input 2 unchecked", {C, U, G, G, G, G, G, G}, "$IW0302\n"},
        {"input 5 unchecked", {G, G, G, G, U, G, G, G}, "$IW1010\n"},
        {"outputs in bits 5 to 7: output 1 unchecked, output 3 checked",
         {G, G, G, G, G, U, G, C},
         "$IWA020\n"},
        {"every box unchecked", {U, U, U, U, U, U, U, U}, "$IWFFFF\n"},
        {"every box checked", {C, C, C, C, C, C, C, C}, "$IWFF00\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(overrideCommand(c.boxes), c.command) << c.name;
}

TEST(IoCheckCommands, MalfunctionInItsThreeStatesAndTheClickCycle) {
    EXPECT_EQ(malfunctionCommand(C), "$IT0\n");
    EXPECT_EQ(malfunctionCommand(U), "$IT1\n");
    EXPECT_EQ(malfunctionCommand(G), "$IT2\n");
    // Unchecked, grayed, checked, unchecked again.
    EXPECT_EQ(nextClickState(U), G);
    EXPECT_EQ(nextClickState(G), C);
    EXPECT_EQ(nextClickState(C), U);
}

}  // namespace
}  // namespace avz
