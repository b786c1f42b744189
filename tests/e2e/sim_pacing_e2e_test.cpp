// avuzevi-sim --pace on a pseudo terminal keeps the line's time in both directions: no reply completes before
// its command and the reply itself could have crossed a real line, and a paced stream stays close to it.
#include <gtest/gtest.h>

#include <chrono>

#include "core/sleep_pump.h"
#include "link/exchange.h"
#include "link/serial_link.h"
#include "sim/sim_pacing.h"
#include "support/sim_process.h"

namespace avz {
namespace {

std::int64_t elapsedUs(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - since)
        .count();
}

// Characters the sensor sends for a reply assembled as text (every line feed of the reply included).
std::uint64_t sentChars(const std::string& joined, std::uint64_t lineFeeds) {
    return joined.size() + lineFeeds;
}

TEST(SimPacingE2E, RepliesNeverArriveAheadOfTheLineAtAnySpeed) {
    for (const int baud : {19200, 57600, 115200}) {
        const std::string b = std::to_string(baud);
        test::SimProcess sim({"--pace", "--baud", b, "--only-baud", b, "--model", "LDM-PT"});
        ASSERT_TRUE(sim.ok());
        SerialLink link;
        ASSERT_TRUE(link.open(sim.path(), baud)) << link.lastError();
        SleepPump pump;
        ReceiveOptions o;
        o.timeoutMs = 5000;
        o.pollMs = 1;
        std::int64_t totalUs = 0, lineUs = 0;
        for (int i = 0; i < 3; ++i) {
            const auto start = std::chrono::steady_clock::now();
            const Transaction t = transact(link, pump, "$G\n", o);
            const std::int64_t tookUs = elapsedUs(start);
            ASSERT_EQ(t.end, ReceiveEnd::Done) << baud;
            // "$G\n00\n", 37 data lines of up to 64 characters, "0\n\n": 2352 characters for 769 steps.
            ASSERT_EQ(t.reply.size(), 3u * 769u + 5u);
            const std::int64_t due = sim::lineDueUs(sim::lineDueUs(0, 3, baud), sentChars(t.reply, 40), baud);
            EXPECT_GE(tookUs, due) << baud;
            totalUs += tookUs;
            lineUs += due;
        }
        // Not far behind either (the simulator writes what is due every millisecond and the loop polls every
        // one), with room for a machine busy with other work.
        EXPECT_LT(totalUs, 2 * lineUs + 500000) << baud;

        // The other direction: an area block of 198 characters crosses the line before the sensor can echo
        // it.
        const std::string block = "$FW11" + std::string(192, '0') + "\n";
        const auto start = std::chrono::steady_clock::now();
        const Transaction t = transact(link, pump, block, o);
        const std::int64_t tookUs = elapsedUs(start);
        ASSERT_EQ(t.end, ReceiveEnd::Done) << baud;
        EXPECT_EQ(t.reply, block.substr(0, block.size() - 1) + "0");
        EXPECT_GE(tookUs, sim::lineDueUs(sim::lineDueUs(0, block.size(), baud), sentChars(t.reply, 3), baud));
        // The confirmation ends the pending block; the areas stay as they were.
        transact(link, pump, "$FC1\n", o);
    }
}

}  // namespace
}  // namespace avz
