// Whole numbers from user text: the whole text, inside the range, or nothing changes.
#include "core/whole_number.h"

#include <gtest/gtest.h>

#include <string>

namespace avz {
namespace {

TEST(WholeNumber, AcceptsOnlyAWholeNumberInsideTheRange) {
    struct Case {
        const char* text;
        bool accepted;
        int value;
    };
    for (const Case c : {Case{"0", true, 0}, Case{"8", true, 8}, Case{"-3", true, -3}, Case{"+7", true, 7},
                         Case{"9", false, 0}, Case{"-4", false, 0}, Case{"", false, 0}, Case{"5x", false, 0},
                         Case{"x5", false, 0}, Case{"5 ", false, 0}, Case{"-", false, 0},
                         Case{"99999999999999999999", false, 0}, Case{"-99999999999999999999", false, 0}}) {
        int out = 42;
        EXPECT_EQ(parseInt(c.text, -3, 8, out), c.accepted) << c.text;
        EXPECT_EQ(out, c.accepted ? c.value : 42) << c.text;
    }
}

}  // namespace
}  // namespace avz
