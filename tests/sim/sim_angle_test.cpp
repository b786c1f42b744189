// The simulated sensor's angle records, read by the program's own record decoder: the mode, the record form
// and count, and the faults with their control lines.
#include <gtest/gtest.h>

#include "link/reply_assembler.h"
#include "sim/pty_server.h"
#include "sim/sim_control.h"
#include "sim/simulated_sensor.h"
#include "tools/angle_export.h"

namespace avz::sim {
namespace {

// What the sensor sends for one command, raw and joined as an exchange assembles it.
struct Sent {
    std::string raw;
    std::string joined;
};

Sent send(SimulatedSensor& s, const std::string& command) {
    Sent out;
    out.raw = s.receive(command, 19200, 0);
    ReplyAssembler a(ReplyAssembler::Mode::Blocking);
    a.feed(out.raw, [&out](std::string_view r) {
        if (out.joined.empty()) out.joined.assign(r);
    });
    return out;
}

TEST(SimAngle, RecordsComeInTheModeInLinesOf64AndAreCountedFromA1) {
    SimulatedSensor s(SimOptions{"LDM-PT"});
    const AngleRecordSpec spec = angleRecordSpec(AngleAction::Ldm38PT);
    // Outside the mode a record request is refused.
    EXPECT_EQ(send(s, "$A2\n").raw, "$A2\n1\n\n");
    EXPECT_EQ(send(s, "$A1\n").raw, "$A1\n0\n\n");
    for (int r = 1; r <= 3; ++r) {
        const Sent sent = send(s, "$A2\n");
        ASSERT_EQ(sent.joined.size(), 2314u);
        EXPECT_EQ(sent.raw.substr(0, 6), "$A2\n0\n");
        // Every data line but the last holds 64 characters.
        std::size_t at = 6;
        for (int line = 0; line < 36; ++line) {
            const std::size_t end = sent.raw.find('\n', at);
            ASSERT_EQ(end - at, 64u) << line;
            at = end + 1;
        }
        EXPECT_EQ(sent.raw.substr(sent.raw.size() - 2), "\n\n");
        const AngleRecord record = decodeAngleRecord(sent.joined, spec);
        ASSERT_EQ(record.error, AngleRecordError::None);
        for (int i = 0; i < spec.words; ++i)
            ASSERT_EQ(record.words[static_cast<std::size_t>(i)], simAngleWord(1, r, i)) << r << " " << i;
    }
    // The series count apart; "$A1" starts both again.
    EXPECT_EQ(decodeAngleRecord(send(s, "$A3\n").joined, spec).words[5], simAngleWord(2, 1, 5));
    EXPECT_EQ(send(s, "$A1\n").raw, "$A1\n0\n\n");
    EXPECT_EQ(decodeAngleRecord(send(s, "$A2\n").joined, spec).words[5], simAngleWord(1, 1, 5));
    EXPECT_EQ(send(s, "$A0\n").raw, "$A0\n0\n\n");
    EXPECT_EQ(send(s, "$A3\n").raw, "$A3\n1\n\n");
}

TEST(SimAngle, ControlLinesSetTheLengthAndTheFaults) {
    SimulatedSensor s(SimOptions{"LDM-PT"});
    PtyServer server(s, PtyOptions{});
    for (const char* line : {"angle-words 727", "angle-silent 2 3", "angle-short 1 2"})
        EXPECT_EQ(applyControlLine(line, server), "") << line;
    send(s, "$A1\n");
    EXPECT_EQ(send(s, "$A2\n").joined.size(), 4u + 3 * 727);
    EXPECT_EQ(send(s, "$A2\n").joined.size(), 4u + 3 * 727 - 1);
    EXPECT_EQ(send(s, "$A2\n").joined.size(), 4u + 3 * 727);
    EXPECT_EQ(send(s, "$A3\n").joined.size(), 4u + 3 * 727);
    EXPECT_EQ(send(s, "$A3\n").joined.size(), 4u + 3 * 727);
    EXPECT_EQ(send(s, "$A3\n").raw, "");
    EXPECT_EQ(send(s, "$A3\n").joined.size(), 4u + 3 * 727);
    EXPECT_EQ(applyControlLine("angle-silent off", server), "");
    send(s, "$A1\n");
    for (int r = 0; r < 3; ++r) EXPECT_FALSE(send(s, "$A3\n").raw.empty());

    for (const char* bad : {"angle-words 0", "angle-words 1601", "angle-words x", "angle-silent 3 1",
                            "angle-silent 1 0", "angle-short 1", "angle-short off 1"})
        EXPECT_NE(applyControlLine(bad, server), "") << bad;
    EXPECT_EQ(s.angleOptions().words, 727);
}

}  // namespace
}  // namespace avz::sim
