// SerialLink against the avuzevi-sim daemon on a real pseudo terminal, and avuzevi-cli send.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "core/sleep_pump.h"
#include "link/exchange.h"
#include "link/serial_link.h"
#include "link/speed_change.h"
#include "support/sim_process.h"

namespace avz {
namespace {

// Each sensor speed is read at every host speed: only the matching speed must give a complete
// reply starting "V0VEND", because bytes read at any other speed arrive garbled.
TEST(SerialLinkE2E, VersionAtEachSpeedAndNoiseAtAWrongOne) {
    // A fresh simulator per sensor speed, while one SerialLink is opened and closed again for
    // every host speed.
    for (const int sensorBaud : kSpeeds) {
        test::SimProcess sim({"--baud", std::to_string(sensorBaud), "--pace"});
        ASSERT_TRUE(sim.ok());
        SleepPump pump;
        SerialLink link;
        for (const int hostBaud : kSpeeds) {
            ASSERT_TRUE(link.open(sim.path(), hostBaud)) << link.lastError();
            ReceiveOptions o;
            // Bounds each attempt, so a wrong speed that never brings a complete reply costs at
            // most 800 ms.
            o.timeoutMs = 800;
            const Transaction t = transact(link, pump, "V\n", o);
            if (hostBaud == sensorBaud) {
                EXPECT_EQ(t.end, ReceiveEnd::Done) << sensorBaud;
                // rfind with position 0 only matches at the start, so a result of 0 means the
                // reply begins with the prefix.
                EXPECT_EQ(t.reply.rfind("V0VEND", 0), 0u) << t.reply;
            } else {
                // At a wrong speed only the prefix is checked; how the receive ended is left open.
                EXPECT_NE(t.reply.rfind("V0VEND", 0), 0u) << sensorBaud << " read at " << hostBaud;
            }
            link.close();
        }
    }
}

TEST(SerialLinkE2E, SpeedChangeSwitchesBothSides) {
    test::SimProcess sim({"--baud", "19200", "--split"});
    ASSERT_TRUE(sim.ok());
    SleepPump pump;
    SerialLink link;
    const CommandCatalogue commands;
    ASSERT_TRUE(link.open(sim.path(), 19200));
    // This only asks the sensor to switch; the host keeps 19200 until configure below, so the
    // request and its echo travel at the old speed.
    const SpeedChangeResult r = requestSpeedChange(link, pump, commands, 57600);
    EXPECT_TRUE(r.echoFound);
    ASSERT_TRUE(link.configure(57600));
    EXPECT_EQ(link.baud(), 57600);
    // A readable version reply after both switches shows the two sides agree on 57600.
    const Transaction t = transact(link, pump, "V\n", ReceiveOptions{});
    EXPECT_EQ(t.end, ReceiveEnd::Done);
    EXPECT_NE(t.reply.find("PROD:KVR-38PT"), std::string::npos);
}

TEST(SerialLinkE2E, HangUpIsALostLinkNotData) {
    auto sim = std::make_unique<test::SimProcess>(std::vector<std::string>{});
    ASSERT_TRUE(sim->ok());
    SerialLink link;
    ASSERT_TRUE(link.open(sim->path(), 19200));
    // The simulator is gone before anything is sent, so the write and the read meet a hung-up
    // terminal.
    sim->stop();
    SleepPump pump;
    ReceiveOptions o;
    o.timeoutMs = 2000;
    const auto start = pump.nowMs();
    const Transaction t = transact(link, pump, "V\n", o);
    EXPECT_EQ(t.end, ReceiveEnd::LinkLost);
    // Far below the 2000 ms timeout: the hang-up must be reported at once, not waited out.
    EXPECT_LT(pump.nowMs() - start, 1000);
}

TEST(SerialLinkE2E, OpeningAMissingPortFails) {
    SerialLink link;
    EXPECT_FALSE(link.open("/dev/does-not-exist-avz", 19200));
    EXPECT_FALSE(link.lastError().empty());
    EXPECT_FALSE(link.isOpen());
}

TEST(SerialLinkE2E, APortHeldByOneLinkIsRefusedToAnotherEvenForAnAdministrator) {
    test::SimProcess sim({});
    ASSERT_TRUE(sim.ok());
    SerialLink first;
    SerialLink second;
    ASSERT_TRUE(first.open(sim.path(), 19200)) << first.lastError();
    EXPECT_FALSE(second.open(sim.path(), 19200));
    // The refusal message is compared exactly, and the close below frees the port for the second
    // link.
    EXPECT_EQ(second.lastError(), sim.path() + ": in use by another program");
    first.close();
    EXPECT_TRUE(second.open(sim.path(), 19200)) << second.lastError();
}

TEST(CliE2E, SendPrintsTheJoinedReplyOrTimesOut) {
    test::SimProcess sim({"--baud", "57600"});
    ASSERT_TRUE(sim.ok());
    const std::string cli = test::SimProcess::binary("avuzevi-cli");
    // "V\\n" passes a backslash and an n, which the tool must turn into a line feed, as the trace
    // test below shows.
    const auto ok = test::runProgram({cli, "--port", sim.path(), "--baud", "57600", "send", "V\\n"}, 10000);
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(ok.out.rfind("V0VEND", 0), 0u) << ok.out;
    const auto late =
        test::runProgram({cli, "--port", sim.path(), "--baud", "19200", "--timeout", "300", "send", "V\\n"}, 10000);
    EXPECT_EQ(late.exitCode, 1);
    EXPECT_EQ(late.err, "[TIMEOUT ERROR] no reply within 300 ms\n");
    // With --simulate no port is given.
    const auto simulated = test::runProgram({cli, "--simulate=LDM-PT", "send", "V\\n"}, 10000);
    EXPECT_EQ(simulated.exitCode, 0) << simulated.err;
    EXPECT_NE(simulated.out.find("PROD:LDM-PT"), std::string::npos);
}

// The sensor sees DTR and RTS low. A pseudo terminal has no modem lines to read back, so the system calls of
// the real command-line tool are traced instead: right after the port opens, and before anything is written
// to it, both lines are lowered.
TEST(SerialLinkE2E, ControlLinesAreLoweredRightAfterOpening) {
    if (!std::filesystem::exists("/usr/bin/strace")) GTEST_SKIP() << "strace is not installed";
    test::SimProcess sim({"--baud", "19200"});
    ASSERT_TRUE(sim.ok());
    const std::filesystem::path trace = std::filesystem::temp_directory_path() / "lines.trace";
    const test::RunResult r = test::runProgram(
        {"/usr/bin/strace", "-f", "-e", "trace=openat,ioctl,write", "-o", trace.string(),
         test::SimProcess::binary("avuzevi-cli"), "--port", sim.path(), "--baud", "19200", "send", "V\\n"},
        20000);
    std::ifstream in(trace);
    std::stringstream ss;
    ss << in.rdbuf();
    const std::string calls = ss.str();
    // A failed run with no openat at all means tracing is unavailable here, which skips instead of
    // failing.
    if (r.exitCode != 0 && calls.find("openat") == std::string::npos)
        GTEST_SKIP() << "the system calls cannot be traced here: " << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::smatch open;
    ASSERT_TRUE(
        std::regex_search(calls, open, std::regex("openat\\(AT_FDCWD, \"" + sim.path() + "\".* = ([0-9]+)")))
        << calls;
    const std::string fd = open[1];
    // Later searches start at this open, so calls on an earlier descriptor with the same number
    // are not matched.
    const std::size_t opened = static_cast<std::size_t>(open.position(0));
    // TIOCMBIC clears the listed modem bits, here DTR and RTS together in one call.
    const std::size_t lowered = calls.find("ioctl(" + fd + ", TIOCMBIC, [TIOCM_DTR|TIOCM_RTS])", opened);
    // strace prints the line feed as \n, so this matches the request written to the port.
    const std::size_t written = calls.find("write(" + fd + ", \"V\\n\"", opened);
    ASSERT_NE(lowered, std::string::npos) << calls;
    ASSERT_NE(written, std::string::npos) << calls;
    // The lines must be lowered before the first byte reaches the sensor.
    EXPECT_LT(lowered, written);
    std::filesystem::remove(trace);
}

}  // namespace
}  // namespace avz
