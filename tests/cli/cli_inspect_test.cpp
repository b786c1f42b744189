// avuzevi-cli "inspect" and "inspect-record" on the in-process simulated sensor and virtual time: the
// request, the samples and statistics printed, faulty replies left out, a silent sensor, and the record
// saved.
#include "cli/cli_inspect.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli.h"
#include "cli/cli_session.h"
#include "sim/simulated_port.h"
#include "sim/simulated_sensor.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"

namespace avz::cli {
namespace {

std::string readAll(std::FILE* f) {
    std::rewind(f);
    std::string s;
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    for (std::string item; std::getline(ss, item, sep);) out.push_back(item);
    return out;
}

class FixedClock : public Clock {
public:
    LocalTime now() const override { return LocalTime{2026, 12, 11, 10, 0, 0}; }
    std::optional<std::uint64_t> freeBytes(const std::string&) const override { return std::nullopt; }
};

struct Rig {
    test::VirtualPump pump;
    sim::SimulatedSensor sensor;
    sim::SimulatedPort port{[this] { return pump.nowMs(); }};
    test::ScriptedDialogs dialogs;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CliSession session{port, pump, dialogs, {"/dev/sim"}};
    SensorModel model;

    explicit Rig(sim::SimOptions options = {}) : sensor(std::move(options)) {
        port.attach("/dev/sim", &sensor);
        EXPECT_TRUE(session.detect());
        model = session.identity().model;
    }
    ~Rig() {
        std::fclose(out);
        std::fclose(err);
    }
    int inspect(const std::vector<std::string>& args) {
        InspectArgs a;
        std::string why;
        EXPECT_TRUE(parseInspectArgs(args, false, a, why)) << why;
        return cli::inspect(port, pump, session.flags(), model, a, 1000, out, err);
    }
    std::vector<std::string> sampleLines() {
        std::vector<std::string> lines;
        for (const auto& l : split(readAll(out), '\n'))
            if (l.rfind("sample\t", 0) == 0) lines.push_back(l);
        return lines;
    }
};

std::string sampleLine(int count, const sim::InspectRecord& r, int fields) {
    std::string line = "sample\t" + std::to_string(count);
    for (int i = 0; i < fields; ++i) {
        line += '\t';
        line += std::to_string(r[static_cast<std::size_t>(i)]);
    }
    return line;
}

TEST(CliInspect, HundredSamplesOfTheFrontStepAndTheirStatistics) {
    Rig rig;
    ASSERT_EQ(rig.inspect({"--samples", "100"}), 0) << readAll(rig.err);
    EXPECT_NE(rig.port.written().find("H2564000\n"), std::string::npos);
    const auto samples = rig.sampleLines();
    ASSERT_EQ(samples.size(), 100u);
    for (int k = 0; k < 100; ++k)
        EXPECT_EQ(samples[static_cast<std::size_t>(k)],
                  sampleLine(k + 1, sim::SimInspect::defaultSample(k), 21));
    const std::string text = readAll(rig.out);
    for (const char* line :
         {"grid\t0\tSTEP:\t     256\t\t ORIGIN\t\t\n", "grid\t31\tTEMP\t30\t30\t30\t30\tOK o\n",
          "grid\t32\tAD\t200\t200\t200\t200\t5/12\n", "grid\t2\tFINAL DST.\t3002\t\t\t\t100\n",
          "result\t1.4\n", "setting-parameter\t1.433336875\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line;
    EXPECT_EQ(readAll(rig.err), "");
}

TEST(CliInspect, StepAndKindChooseTheRequestAndTheReplyForm) {
    struct Case {
        std::vector<std::string> args;
        const char* request;
        int fields;
        const char* result;
    } cases[] = {
        {{"--samples", "2", "--step", "7", "--kind", "hosei"}, "H0071000\n", 21, "1.4"},
        {{"--samples", "2", "--step", "42", "--kind", "old"}, "H0420000\n", 15, ""},
        {{"--samples", "2", "--kind", "origin", "--std-apd", "70", "--m-rate", "0.5"},
         "H2564000\n",
         21,
         "70"},
    };
    for (const auto& c : cases) {
        Rig rig;
        ASSERT_EQ(rig.inspect(c.args), 0) << c.request;
        EXPECT_NE(rig.port.written().find(c.request), std::string::npos) << c.request;
        const auto samples = rig.sampleLines();
        ASSERT_EQ(samples.size(), 2u);
        EXPECT_EQ(split(samples[0], '\t').size(), 2u + c.fields) << c.request;
        EXPECT_NE(readAll(rig.out).find(std::string("result\t") + c.result + "\n"), std::string::npos)
            << c.request;
    }
}

TEST(CliInspect, FaultyRepliesAreNotCounted) {
    for (const auto fault : {sim::InspectFault::Hex, sim::InspectFault::Short, sim::InspectFault::Status}) {
        sim::SimOptions o;
        o.inspect.fault = fault;
        o.inspect.faultEvery = 2;
        Rig rig(o);
        ASSERT_EQ(rig.inspect({"--samples", "10"}), 0);
        const auto samples = rig.sampleLines();
        ASSERT_EQ(samples.size(), 10u);
        for (int k = 0; k < 10; ++k)
            EXPECT_EQ(samples[static_cast<std::size_t>(k)],
                      sampleLine(k + 1, sim::SimInspect::defaultSample(k), 21));
        // Twenty answers were sent for ten samples.
        std::size_t requests = 0;
        for (std::size_t p = rig.port.written().find("H2564000"); p != std::string::npos;
             p = rig.port.written().find("H2564000", p + 1))
            ++requests;
        EXPECT_GE(requests, 19u);
    }
}

TEST(CliInspect, ASilentSensorEndsItWithoutStatistics) {
    sim::SimOptions o;
    o.inspect.fault = sim::InspectFault::Silent;
    Rig rig(o);
    const std::int64_t start = rig.pump.nowMs();
    EXPECT_EQ(rig.inspect({"--samples", "3"}), 1);
    EXPECT_EQ(readAll(rig.out), "");
    EXPECT_EQ(readAll(rig.err), "No inspection data from the sensor.\n");
    EXPECT_GE(rig.pump.nowMs() - start, 9000);
    EXPECT_LT(rig.pump.nowMs() - start, 12000);
}

TEST(CliInspect, RecordSavesTheRowsAsTheWindowWould) {
    Rig rig;
    const auto dir = std::filesystem::temp_directory_path() / ("cli_inspect_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "rows.xls").string();
    InspectArgs a;
    std::string why;
    ASSERT_TRUE(parseInspectArgs({"--rows", "3", "--real-time", "--kind", "hosei", path}, true, a, why))
        << why;
    FixedClock clock;
    ASSERT_EQ(inspectRecord(rig.port, rig.pump, rig.session.flags(), rig.model, a, 1000, clock, rig.dialogs,
                            rig.out, rig.err),
              0)
        << readAll(rig.err);
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const auto lines = split(ss.str(), '\n');
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0].substr(0, 12), "\tFinal\tDist0");
    EXPECT_EQ(lines[0].substr(lines[0].size() - 7), "\tTime\t\r");  // the long headings
    for (int r = 1; r <= 3; ++r) {
        const auto cells = split(lines[static_cast<std::size_t>(r)], '\t');
        ASSERT_EQ(cells.size(), 26u) << r;  // 25 fields, each ended by a TAB, then CR
        EXPECT_EQ(cells[0], std::to_string(r));
        EXPECT_EQ(cells[24], "10:00:00");
        EXPECT_EQ(cells[25], "\r");
    }
    EXPECT_EQ(lines[4], std::string(25, '\t') + "\r");
    EXPECT_NE(rig.port.written().find("H2561000\n"), std::string::npos);
    EXPECT_FALSE(rig.sampleLines().empty());
    // The name is taken now: refused before anything is asked of the sensor.
    const std::size_t sent = rig.port.written().size();
    EXPECT_EQ(inspectRecord(rig.port, rig.pump, rig.session.flags(), rig.model, a, 1000, clock, rig.dialogs,
                            rig.out, rig.err),
              1);
    EXPECT_EQ(rig.port.written().size(), sent);
    ASSERT_FALSE(rig.dialogs.shown.empty());
    EXPECT_EQ(rig.dialogs.shown.back().text, "File Name Already Exist \n\n Could not save Area file");
    std::filesystem::remove_all(dir);
}

TEST(CliInspect, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"inspect"},
        {"inspect", "--samples", "0"},
        {"inspect", "--samples", "3", "--step", "1234"},
        {"inspect", "--samples", "3", "--step", "1a"},
        {"inspect", "--samples", "3", "--step", ""},
        {"inspect", "--samples", "3", "--kind", "raw"},
        {"inspect", "--samples", "3", "--real-time"},
        {"inspect", "--samples", "3", "OUT.xls"},
        {"inspect-record", "--rows", "10800", "o.xls"},
        {"inspect-record", "--rows", "0", "o.xls"},
        {"inspect-record", "--rows", "5"},
        {"inspect-record", "o.xls"},
        {"inspect-record", "--rows", "5", "a.xls", "b.xls"},
    };
    for (const auto& args : cases) {
        std::FILE* out = std::tmpfile();
        std::FILE* err = std::tmpfile();
        CliIo io;
        io.in = nullptr;
        io.out = out;
        io.err = err;
        EXPECT_EQ(run(args, io), 2) << args.size();
        EXPECT_NE(readAll(err).find("usage:"), std::string::npos);
        std::fclose(out);
        std::fclose(err);
    }
    InspectArgs a;
    std::string why;
    ASSERT_TRUE(parseInspectArgs({"--samples", "5", "--step", "7"}, false, a, why));
    EXPECT_EQ(a.step, "007");
    EXPECT_EQ(a.kind, InspectKind::Origin);
}

}  // namespace
}  // namespace avz::cli
