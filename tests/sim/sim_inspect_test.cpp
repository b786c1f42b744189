// The simulated sensor's inspection answers, read by the program's own decoder: the built-in sequence, the
// reply forms per mode, the sample files and the faults with their control lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "link/reply_assembler.h"
#include "sim/pty_server.h"
#include "sim/sim_control.h"
#include "sim/simulated_sensor.h"
#include "tools/inspection_decoder.h"

namespace avz::sim {
namespace {

// The reply as the reader hands it to the dispatcher: joined, with its LF appended; empty when none came.
std::string handed(SimulatedSensor& s, const std::string& request) {
    std::string out;
    ReplyAssembler a(ReplyAssembler::Mode::Reader);
    a.feed(s.receive(request, 19200, 0), [&out](std::string_view r) { out.assign(r); });
    // The line feed is appended only when a reply came, so a silent sensor yields "" rather than
    // "\n".
    return out.empty() ? out : out + "\n";
}

TEST(SimInspect, HundredSamplesFromTheStartGiveOkAndFiveOfTwelve) {
    SimulatedSensor s;
    InspectionState state;
    InspectionDecoder decoder(state);
    for (int k = 0; k < 100; ++k) {
        // Sample k of the built-in sequence must decode field by field to defaultSample(k) for all
        // 21 fields.
        const auto sample = decoder.decode(handed(s, "H2564000\n"));
        ASSERT_TRUE(sample) << k;
        const InspectRecord expected = SimInspect::defaultSample(k);
        for (int i = 0; i < 21; ++i)
            EXPECT_EQ(sample->fields[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)]);
    }
    // The decoder's grid accumulates over all 100 samples, so these two cells summarise the whole
    // run.
    EXPECT_EQ(state.grid.cell(5, 31), "OK o");
    EXPECT_EQ(state.grid.cell(5, 32), "5/12");
}

TEST(SimInspect, TheModeChoosesTheReplyForm) {
    SimulatedSensor s;
    struct Case {
        const char* request;
        std::string joined;  // the first characters of the handed reply
        std::size_t length;  // up to the LF
    } cases[] = {
        {"H2561000\n", "H25610000", 81}, {"H0074000\n", "H00740000", 81}, {"H2560000\n", "H25600000", 69},
        {"H3845000\n", "H38450000", 69}, {"H2562000\n", "H2562000E", 9},
    };
    // The mode chooses both the leading characters and the length. The cases give 81 or 69
    // characters up to the line feed, and 9 for the "H2562000" request, which ends in 'E'.
    for (const auto& c : cases) {
        const std::string r = handed(s, c.request);
        EXPECT_EQ(r.substr(0, 9), c.joined) << c.request;
        EXPECT_EQ(r.find('\n'), c.length) << c.request;
    }
    // Not an inspection request: the sensor's answer to anything unknown.
    EXPECT_EQ(handed(s, "H25\n"), "H25E\n");
    EXPECT_EQ(handed(s, "HABC4000\n"), "HABC4000E\n");
}

TEST(SimInspect, FaultyAnswersAreRefusedAndTakeNoSampleOfTheSequence) {
    struct Case {
        InspectFault fault;
        InspectionReject why;
    } cases[] = {{InspectFault::Hex, InspectionReject::Digit},
                 {InspectFault::Short, InspectionReject::WrongLength},
                 {InspectFault::Status, InspectionReject::Status},
                 {InspectFault::Silent, InspectionReject::NoStep}};
    for (const auto& c : cases) {
        SimOptions o;
        o.inspect.fault = c.fault;
        // With an interval of 3, answers k = 2, 5 and 8 are faulty.
        o.inspect.faultEvery = 3;
        SimulatedSensor s(o);
        long good = 0;
        for (int k = 0; k < 9; ++k) {
            const std::string r = handed(s, "H2564000\n");
            InspectionReject why = InspectionReject::None;
            const auto sample = parseInspectionReply(r, "256", false, &why);
            // A faulty answer must be refused for the expected reason. The silent fault sends
            // nothing at all.
            if (k % 3 == 2) {
                EXPECT_EQ(why, c.why) << k;
                if (c.fault == InspectFault::Silent) {
                    EXPECT_EQ(r, "");
                }
                continue;
            }
            ASSERT_TRUE(sample) << k;
            // `good` advances only on accepted answers. Answer k = 3 therefore carries
            // defaultSample(2), which shows that a faulty answer takes no sample from the
            // sequence.
            EXPECT_EQ(sample->fields[16], SimInspect::defaultSample(good++)[16]) << k;
        }
    }
}

TEST(SimInspect, SampleFilesAreCheckedLineByLine) {
    std::vector<InspectRecord> samples;
    std::string why;
    // The parser accepts comment lines, blank lines, CRLF endings and tabs. A 15-integer line is
    // padded, so samples[0][15] reads 0.
    ASSERT_TRUE(
        parseInspectSamples("# comment\n1 -2 3 4 5 6 7 8 9 10 11 12 13 14 15\r\n\n"
                            "0\t-32768 32767 65535 0 0 0 0 0 0 0 0 0 0 0 255 255 0 0 0 1\n",
                            samples, why))
        << why;
    ASSERT_EQ(samples.size(), 2u);
    EXPECT_EQ(samples[0][1], -2);
    EXPECT_EQ(samples[0][14], 15);
    EXPECT_EQ(samples[0][15], 0);
    EXPECT_EQ(samples[1][2], 32767);
    EXPECT_EQ(samples[1][20], 1);
    const std::pair<const char*, const char*> bad[] = {
        {"1 2 3\n", "line 1: 15 or 21 integers expected, found 3"},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 65536\n",
         "line 1: field 14 \"65536\" is no integer from 0 to 65535"},
        {"\n1 32768 3 4 5 6 7 8 9 10 11 12 13 14 15\n",
         "line 2: field 1 \"32768\" is no integer from -32768 to 32767"},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 256 0 0 0 0 0\n",
         "line 1: field 15 \"256\" is no integer from 0 to 255"},
        {"1 2 3 4 5 6 7 8 9 10 11 12 13 14 x\n", "line 1: field 14 \"x\" is no integer from 0 to 65535"},
        {"# nothing\n", "no samples"},
    };
    for (const auto& [text, message] : bad) {
        EXPECT_FALSE(parseInspectSamples(text, samples, why)) << text;
        EXPECT_EQ(why, message);
    }
    // A refused file does not touch the samples vector.
    EXPECT_EQ(samples.size(), 2u);  // a refused file leaves the samples as they were
}

TEST(SimInspect, ControlLinesSetSamplesAndFaults) {
    // The process id makes the directory name differ between concurrent runs.
    const auto dir = std::filesystem::temp_directory_path() / ("sim_inspect_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string file = (dir / "samples.txt").string();
    std::ofstream(file) << "10 -5 3 4 5 6 7 8 9 10 11 12 13 14 15 1 2 3 4 5 6\n"
                           "20 -6 3 4 5 6 7 8 9 10 11 12 13 14 15\n";
    SimulatedSensor sensor;
    PtyServer server(sensor, PtyOptions{});
    EXPECT_EQ(applyControlLine("inspect-samples " + file, server), "");
    // The file holds two samples, so the third answer wraps around to the first.
    const std::int32_t firsts[] = {10, 20, 10};
    for (const std::int32_t f0 : firsts) {
        const auto s = parseInspectionReply(handed(sensor, "H2564000\n"), "256", false);
        ASSERT_TRUE(s);
        EXPECT_EQ(s->fields[0], f0);
    }
    // Answers count from the sensor's start: the fourth (k = 3) is faulty, the fifth not.
    EXPECT_EQ(applyControlLine("inspect-fault short 2", server), "");
    EXPECT_FALSE(parseInspectionReply(handed(sensor, "H2564000\n"), "256", false));
    EXPECT_TRUE(parseInspectionReply(handed(sensor, "H2564000\n"), "256", false));
    EXPECT_EQ(applyControlLine("inspect-fault off", server), "");
    EXPECT_EQ(applyControlLine("inspect-samples default", server), "");
    // With "true", the request is parsed as the short form, which has 15 fields.
    const auto s = parseInspectionReply(handed(sensor, "H2560000\n"), "256", true);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->count, 15);
    EXPECT_EQ(s->fields[7], 190);
    // Each line must be refused: an unknown fault kind, an interval of 0, a missing interval, a
    // missing path, and a file that does not exist.
    for (const char* bad : {"inspect-fault loud 2", "inspect-fault hex 0", "inspect-fault hex",
                            "inspect-samples", "inspect-samples /no/such/file"})
        EXPECT_NE(applyControlLine(bad, server), "") << bad;
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace avz::sim
