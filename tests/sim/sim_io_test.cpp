// The simulated sensor's inputs and outputs: the "$IR" report of the wired inputs, outputs and state with the
// overrides "$IW" and "$IT" lay on them, the echoes, and the settings and faults of the control channel.
#include <gtest/gtest.h>

#include "sim/pty_server.h"
#include "sim/sim_control.h"
#include "sim/simulated_sensor.h"

namespace avz::sim {
namespace {

std::string ask(SimulatedSensor& s, const std::string& line) {
    return s.receive(line + "\n", 19200, 0);
}

TEST(SimIo, ReportLaysTheOverridesOverTheWiredInputsOutputsAndState) {
    SimulatedSensor s;
    // Inputs 00001, output 1, state 1.
    EXPECT_EQ(ask(s, "$IR"), "$IR\n0\n2100001\n\n");
    s.io().options().inputs = 0x16;  // inputs 2, 3 and 5
    s.io().options().outputs = 0x6;
    s.io().options().state = 0;
    EXPECT_EQ(ask(s, "$IR"), "$IR\n0\nD600000\n\n");
    // Inputs 1 and 5 overridden (1 on, 5 off), output 1 forced on, output 3 forced off.
    EXPECT_EQ(ask(s, "$IW B121"), "$IW B121\n1\n\n");  // not four hexadecimal digits
    EXPECT_EQ(ask(s, "$IWb121"), "$IWb121\n1\n\n");
    EXPECT_EQ(ask(s, "$IWB1210"), "$IWB1210\n1\n\n");
    EXPECT_EQ(ask(s, "$IWB121"), "$IWB121\n0\n\n");
    // Position 4: A bit 4 + outputs (1 forced on, 2 wired on, 3 forced off = 011) -> 7; B = 11, C = 01.
    EXPECT_EQ(ask(s, "$IR"), "$IR\n0\n7611010\n\n");
    EXPECT_EQ(ask(s, "$IT1"), "$IT1\n0\n\n");
    EXPECT_EQ(ask(s, "$IR").substr(6, 7), "7611011");
    EXPECT_EQ(ask(s, "$IT0"), "$IT0\n0\n\n");
    EXPECT_EQ(ask(s, "$IR").substr(6, 7), "7611010");
    s.io().options().state = 1;
    EXPECT_EQ(ask(s, "$IT2"), "$IT2\n0\n\n");
    EXPECT_EQ(ask(s, "$IR").substr(6, 7), "7611011");  // the sensor's own state again
    EXPECT_EQ(ask(s, "$IT3"), "$IT3\n1\n\n");
    EXPECT_EQ(ask(s, "$IW0000"), "$IW0000\n0\n\n");
    EXPECT_EQ(ask(s, "$IR"), "$IR\n0\nD600001\n\n");
}

TEST(SimIo, ControlLinesSetTheModelAndItsFaults) {
    SimulatedSensor s;
    PtyServer server(s, {});  // not started: the control lines reach the sensor all the same
    EXPECT_EQ(applyControlLine("io-inputs 31", server), "");
    EXPECT_EQ(applyControlLine("io-outputs 0", server), "");
    EXPECT_EQ(applyControlLine("io-state 0", server), "");
    EXPECT_EQ(ask(s, "$IR"), "$IR\n0\n1F00000\n\n");
    const struct {
        const char* set;
        const char* clear;
        std::string probe;
        std::string faulty;
    } faults[] = {
        {"io-status 1", "io-status off", "$IR", "$IR\n1\n1F00000\n\n"},
        {"io-corrupt on", "io-corrupt off", "$IR", "$IR\n0\n1G00000\n\n"},
        {"io-short on", "io-short off", "$IR", "$IR\n0\n1F00\n\n"},
        {"io-reject on", "io-reject off", "$IW0101", "$IW0101\n1\n\n"},
        {"io-reject on", "io-reject off", "$IT0", "$IT0\n1\n\n"},
        {"silent-command $IR", "silent-command off", "$IR", ""},
    };
    for (const auto& f : faults) {
        const std::string healthy = ask(s, f.probe);
        EXPECT_EQ(applyControlLine(f.set, server), "") << f.set;
        EXPECT_EQ(ask(s, f.probe), f.faulty) << f.set;
        EXPECT_EQ(applyControlLine(f.clear, server), "") << f.clear;
        EXPECT_EQ(ask(s, f.probe), healthy) << f.clear;
    }
    // A rejected override changes nothing.
    EXPECT_EQ(applyControlLine("io-reject on", server), "");
    ask(s, "$IW1F1F");
    EXPECT_EQ(s.io().overrideMask(), 0x01);  // from the healthy probe above
    for (const char* bad : {"io-inputs 32", "io-inputs", "io-outputs 8", "io-state 2", "io-status ab",
                            "io-short maybe", "io-flood on"})
        EXPECT_NE(applyControlLine(bad, server), "") << bad;
}

}  // namespace
}  // namespace avz::sim
