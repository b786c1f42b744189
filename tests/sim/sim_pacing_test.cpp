// The line schedule of the simulated serial lines, and the in-process port that keeps it in both directions
// on virtual time.
#include "sim/sim_pacing.h"

#include <gtest/gtest.h>

#include <string>

#include "sim/simulated_port.h"
#include "sim/simulated_sensor.h"

namespace avz::sim {
namespace {

TEST(LinePacing, ScheduleIsTenBitsACharacterRoundedUp) {
    struct Row {
        std::int64_t startUs;
        std::uint64_t count;
        int baud;
        std::int64_t dueUs;
    };
    const Row rows[] = {
        {0, 0, 19200, 0},          {0, 1, 19200, 521},  // 520.83 µs
        {0, 1, 57600, 174},                             // 173.6 µs
        {0, 1, 115200, 87},                             // 86.8 µs
        {0, 1920, 19200, 1000000},                      // a second's worth at each speed
        {0, 5760, 57600, 1000000}, {0, 11520, 115200, 1000000},
        {0, 2352, 115200, 204167},                           // an "LDM-PT" scan reply: 204.17 ms
        {0, 2352, 19200, 1225000}, {1000, 3, 115200, 1261},  // "$G\n" from 1 ms on
        {-500, 2, 9600, 1584},     {42, 10, 0, 42},          // no speed: no delay
    };
    for (const Row& r : rows)
        EXPECT_EQ(lineDueUs(r.startUs, r.count, r.baud), r.dueUs) << r.count << " at " << r.baud;
}

TEST(LinePacing, RunsFollowBackToBackAndAnIdleLineStartsAnew) {
    LineSchedule line;
    // Three characters queued at once go one after the other.
    EXPECT_EQ(line.queue(0, 19200), 521);
    EXPECT_EQ(line.queue(0, 19200), 1042);
    EXPECT_EQ(line.queue(0, 19200), 1563);
    // Queued while the line is busy: timed from the run's start, not from the rounded time before it.
    EXPECT_EQ(line.queue(1000, 19200), 2084);
    EXPECT_EQ(line.freeAtUs(), 2084);
    // Queued after the line went idle: a new run from that moment.
    EXPECT_EQ(line.queue(5000, 19200), 5521);
    // A new speed starts a new run once the line is free.
    EXPECT_EQ(line.queue(5000, 115200), 5608);
    // 11520 characters at 115200 take exactly a second, whatever the rounding of each.
    LineSchedule fast;
    std::int64_t last = 0;
    for (int i = 0; i < 11520; ++i) last = fast.queue(i % 7, 115200);
    EXPECT_EQ(last, 1000000);
}

// A sensor behind the in-process port, on a virtual clock in whole milliseconds as the pump keeps it.
struct VirtualLine {
    std::int64_t nowMs = 0;
    SimulatedSensor sensor;
    SimulatedPort port{[this] { return nowMs; }};
    explicit VirtualLine(SimOptions o) : sensor(std::move(o)) { port.attach("sim", &sensor); }
};

TEST(SimulatedPortPacing, AReplyArrivesAtItsLineTimeAfterItsCommandArrived) {
    for (const int baud : {19200, 57600, 115200}) {
        SimOptions o;
        o.model = "LDM-PT";
        o.baud = baud;
        VirtualLine l(o);
        ASSERT_TRUE(l.port.open("sim", baud));
        const std::size_t replyChars = l.sensor.scanReply(0).size();
        ASSERT_EQ(replyChars, 2352u);
        l.port.write("$G\n");
        // The command takes three characters' time to reach the sensor; every reply character ten bit times.
        const std::int64_t lastUs = lineDueUs(lineDueUs(0, 3, baud), replyChars, baud);
        const std::int64_t firstUs = lineDueUs(lineDueUs(0, 3, baud), 1, baud);
        l.nowMs = firstUs / 1000 - 1;
        EXPECT_EQ(l.port.available(), 0) << baud;
        for (std::int64_t ms = firstUs / 1000 + 1; ms < lastUs / 1000; ms += 7) {
            l.nowMs = ms;
            // Exactly the characters whose time has come, never one ahead.
            std::int64_t expected = 0;
            while (expected < static_cast<std::int64_t>(replyChars) &&
                   lineDueUs(lineDueUs(0, 3, baud), static_cast<std::uint64_t>(expected + 1), baud) <=
                       ms * 1000)
                ++expected;
            ASSERT_EQ(l.port.available(), expected) << baud << " at " << ms << " ms";
        }
        l.nowMs = (lastUs + 999) / 1000;
        EXPECT_EQ(l.port.available(), static_cast<int>(replyChars)) << baud;
    }
}

TEST(SimulatedPortPacing, CommandsCrossTheLineInTurnBeforeTheSensorAnswers) {
    SimOptions o;
    o.baud = 19200;
    VirtualLine l(o);
    ASSERT_TRUE(l.port.open("sim", 19200));
    // A 198-character area block takes 103 ms to reach the sensor at 19200; its answer comes after that.
    const std::string block = "$FW11" + std::string(192, '0') + "\n";
    l.port.write(block);
    l.port.write("V\n");  // behind the block on the line
    const std::int64_t blockUs = lineDueUs(0, block.size(), 19200);
    l.nowMs = blockUs / 1000;
    EXPECT_EQ(l.port.available(), 0);
    char buf[8192];
    l.nowMs = 2000;
    const int n = l.port.read(buf, sizeof buf);
    const std::string got(buf, static_cast<std::size_t>(n > 0 ? n : 0));
    // The block's answer first, then the version record, with nothing in between lost or reordered.
    EXPECT_EQ(got.rfind("$FW11", 0), 0u) << got.substr(0, 40);
    EXPECT_NE(got.find("V\n0\nVEND"), std::string::npos);

    // The version reply's last character: after both commands arrived and both replies crossed back.
    l.port.close();
    ASSERT_TRUE(l.port.open("sim", 19200));
    l.nowMs = 0;
    l.port.write("V\nV\n");
    const std::size_t versionChars = l.sensor.versionReply().size();
    const std::int64_t secondEndUs = lineDueUs(lineDueUs(0, 2, 19200), 2 * versionChars, 19200);
    l.nowMs = (secondEndUs - 1) / 1000;
    EXPECT_LT(l.port.available(), static_cast<int>(2 * versionChars));
    l.nowMs = (secondEndUs + 999) / 1000;
    EXPECT_EQ(l.port.available(), static_cast<int>(2 * versionChars));
}

}  // namespace
}  // namespace avz::sim
