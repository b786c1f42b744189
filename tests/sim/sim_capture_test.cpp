// The simulated sensor standing in for the correction rig: its capture answers follow the target, read by the
// program's own capture reader; the wobble averages away; the target's options and control lines.
#include "sim/sim_capture.h"

#include <gtest/gtest.h>

#include "link/reply_assembler.h"
#include "sim/simulated_sensor.h"
#include "tools/correction_capture.h"

namespace avz::sim {
namespace {

// Feeds the sensor's raw bytes through a Reader-mode assembler and keeps whichever reply it hands
// out last. A newline is put back only when something was assembled, so an empty string means no
// reply came out.
std::string handed(SimulatedSensor& s, const std::string& request) {
    std::string out;
    ReplyAssembler a(ReplyAssembler::Mode::Reader);
    a.feed(s.receive(request, 19200, 0), [&out](std::string_view r) { out.assign(r); });
    return out.empty() ? out : out + "\n";
}

// For each target and offset, three answers are thrown away first, so the ten that are checked
// start partway through the sequence.
TEST(SimCapture, AnswersFollowTheTargetAndTheWobbleAveragesAway) {
    struct Case {
        std::int32_t target;
        std::int32_t offset;
        // The first field is the target plus the offset: 600 + 30 = 630 and 15000 - 40 = 14960.
        // The other fields are listed as the reader should see them.
        CaptureValues mean;
    };
    const Case cases[] = {
        {600, 30, {630, 600, 600, 7000, 7000, 406, 406, 190, 600, 600, 7000, 7000, 406, 406, 43500}},
        {5400, 0, {5400, 2582, 2180, 7000, 7000, 454, 454, 190, 2582, 2180, 7000, 7000, 454, 454, 43500}},
        {15000, -40, {14960, 910, 2120, 7000, 7000, 550, 550, 190, 910, 2120, 7000, 7000, 550, 550, 43500}},
    };
    for (const Case& c : cases) {
        SimulatedSensor s;
        s.inspectOptions().capture.targetMm = c.target;
        s.inspectOptions().capture.offsetMm = c.offset;
        // Any ten answers in a row, started anywhere, average to the target's values.
        for (int skip = 0; skip < 3; ++skip) handed(s, "H3840000\n");
        CaptureValues sum{};
        for (int k = 0; k < 10; ++k) {
            // Even steps send H0055000 and odd steps send H3840000. Both requests draw from the
            // same running sequence.
            const std::string request = k % 2 ? "H3840000\n" : "H0055000\n";
            const auto v = parseCaptureReply(handed(s, request));
            ASSERT_TRUE(v) << k;
            for (std::size_t f = 0; f < sum.size(); ++f) {
                // Each single answer may wobble by at most 2 from the mean in every field.
                EXPECT_LE(std::abs((*v)[f] - c.mean[f]), 2) << c.target << " field " << f;
                sum[f] += (*v)[f];
            }
        }
        // Over the ten answers the wobble must cancel exactly. The sum has to equal ten times the
        // mean, with no rounding slack.
        for (std::size_t f = 0; f < sum.size(); ++f)
            EXPECT_EQ(sum[f], 10 * c.mean[f]) << c.target << " field " << f;
    }
    // The 21-field modes keep the inspection sequence.
    SimulatedSensor s;
    s.inspectOptions().capture.targetMm = 600;
    // Fifteen four-character fields and six two-character fields make the 21, plus nine more
    // characters and the newline that handed adds: 82 in all.
    EXPECT_EQ(handed(s, "H3841000\n").size(), 9u + 15 * 4 + 6 * 2 + 1);
}

// With no target set, the first field comes from the inspection sequence, within 2 of 3000.
TEST(SimCapture, WithoutATargetTheInspectionSequenceAnswers) {
    SimulatedSensor s;
    const auto v = parseCaptureReply(handed(s, "H3840000\n"));
    ASSERT_TRUE(v);
    EXPECT_NEAR((*v)[0], 3000, 2);
}

// An empty reason means the words were accepted. A text means they were refused with that reason.
// nullopt means the words are not a capture control at all, as with "drop" or no words.
TEST(SimCapture, ControlWordsSetOrRefuseTheTarget) {
    struct Case {
        std::vector<std::string> words;
        std::optional<std::string> why;
        std::optional<std::int32_t> target;
        std::int32_t offset;
    };
    // Both limits are inclusive. Extra or missing arguments and non-numbers get the same reason as
    // out-of-range values.
    const std::string targetWhy = "target takes a distance from 0 to 60000 mm, or off";
    const std::string offsetWhy = "capture-offset takes millimetres from -5000 to 5000";
    const Case cases[] = {
        {{"target", "600"}, "", 600, 0},
        {{"target", "0"}, "", 0, 0},
        {{"target", "60000"}, "", 60000, 0},
        {{"target", "60001"}, targetWhy, std::nullopt, 0},
        {{"target", "-1"}, targetWhy, std::nullopt, 0},
        {{"target", "6x"}, targetWhy, std::nullopt, 0},
        {{"target"}, targetWhy, std::nullopt, 0},
        {{"target", "1", "2"}, targetWhy, std::nullopt, 0},
        {{"capture-offset", "30"}, "", std::nullopt, 30},
        {{"capture-offset", "-5000"}, "", std::nullopt, -5000},
        {{"capture-offset", "5001"}, offsetWhy, std::nullopt, 0},
        {{"capture-offset"}, offsetWhy, std::nullopt, 0},
        {{"drop", "1"}, std::nullopt, std::nullopt, 0},
        {{}, std::nullopt, std::nullopt, 0},
    };
    // Every case starts from fresh options, so a refused line must leave the target unset and the
    // offset at 0.
    for (const Case& c : cases) {
        SimCaptureOptions o;
        EXPECT_EQ(applyCaptureControl(c.words, o), c.why) << (c.words.empty() ? "" : c.words[0]);
        EXPECT_EQ(o.targetMm, c.target);
        EXPECT_EQ(o.offsetMm, c.offset);
    }
    SimCaptureOptions o;
    o.targetMm = 700;
    // "off" clears a target that was set, back to nullopt.
    EXPECT_EQ(applyCaptureControl({"target", "off"}, o), "");
    EXPECT_EQ(o.targetMm, std::nullopt);
}

}  // namespace
}  // namespace avz::sim
