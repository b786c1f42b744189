// The port menu's entries: named first, then the simulated sensor, then the system's ports, at most 20.
#include <gtest/gtest.h>

#include "link/port_list.h"

namespace avz {
namespace {

TEST(PortList, OrderRepeatsAndLimit) {
    std::vector<std::string> system;
    for (int i = 0; i < 30; ++i) system.push_back("/dev/ttyUSB" + std::to_string(i));
    // Named ports come first without repeats ("/dev/a" twice gives one entry), then the simulated
    // port, then the system ports not yet listed. So "/dev/ttyUSB0" appears once, at index 1.
    const auto list = buildPortList({"/dev/a", "/dev/ttyUSB0", "/dev/a"}, "/dev/pts/7", system);
    // Two named ports, one simulated port and 17 of the 30 system ports fill the limit of 20.
    ASSERT_EQ(list.size(), 20u);
    EXPECT_EQ(list[0], "/dev/a");
    EXPECT_EQ(list[1], "/dev/ttyUSB0");
    EXPECT_EQ(list[2], "/dev/pts/7");
    EXPECT_EQ(list[3], "/dev/ttyUSB1");
    // With nothing given, the empty simulated name adds no entry.
    EXPECT_TRUE(buildPortList({}, "", {}).empty());
}

TEST(PortList, SystemPortsInNaturalOrder) {
    std::vector<std::string> system;
    for (int i = 20; i >= 0; --i) system.push_back("/dev/ttyS" + std::to_string(i));
    system.insert(system.begin(), {"/dev/ttyUSB10", "/dev/ttyACM0", "/dev/ttyUSB9", "/dev/ttyUSB1"});
    // buildPortList keeps the system order it is given, so the list is sorted first. ttyACM0 then
    // leads, and the ttyUSB ports fall past the twenty.
    sortPortNames(system);
    const auto list = buildPortList({}, "", system);
    const std::vector<std::string> want{"/dev/ttyACM0", "/dev/ttyS0",  "/dev/ttyS1",  "/dev/ttyS2",
                                        "/dev/ttyS3",   "/dev/ttyS4",  "/dev/ttyS5",  "/dev/ttyS6",
                                        "/dev/ttyS7",   "/dev/ttyS8",  "/dev/ttyS9",  "/dev/ttyS10",
                                        "/dev/ttyS11",  "/dev/ttyS12", "/dev/ttyS13", "/dev/ttyS14",
                                        "/dev/ttyS15",  "/dev/ttyS16", "/dev/ttyS17", "/dev/ttyS18"};
    EXPECT_EQ(list, want) << "the first twenty in counting order, ttyS2 before ttyS10";

    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    // Digit runs compare by value, and equal values put the shorter run first, so "ttyS1" <
    // "ttyS01". A name that is a prefix of another comes first. Runs longer than any 64-bit
    // integer still compare by value.
    for (const Case c : {Case{"/dev/ttyS2", "/dev/ttyS10", true}, Case{"/dev/ttyS10", "/dev/ttyS2", false},
                         Case{"/dev/ttyUSB9", "/dev/ttyUSB10", true}, Case{"/dev/ttyS1", "/dev/ttyS1", false},
                         Case{"/dev/ttyS01", "/dev/ttyS1", false}, Case{"/dev/ttyS1", "/dev/ttyS01", true},
                         Case{"/dev/ttyS", "/dev/ttyS0", true}, Case{"/dev/pts/3", "/dev/ttyS0", true},
                         Case{"COM2", "COM10", true},
                         Case{"/dev/ttyS99999999999999999999", "/dev/ttyS100000000000000000000", true}})
        EXPECT_EQ(portNameLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

}  // namespace
}  // namespace avz
