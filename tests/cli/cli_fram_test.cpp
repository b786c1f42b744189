// avuzevi-cli's FRAM and mode commands on virtual time against the simulated sensor in process: what their
// arguments take, and the workflows' outputs and exit codes, the write's echo time-out among them.
#include "cli/cli_fram.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "cli/console_dialogs.h"
#include "sim/sim_fram.h"
#include "sim/simulated_port.h"
#include "support/virtual_pump.h"

namespace avz::cli {
namespace {

// Rewinds before reading so the whole file is returned whatever has been written since the last
// call.
std::string contents(std::FILE* f) {
    std::rewind(f);
    std::string s;
    char buf[512];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

// The port's clock is the pump's virtual time, so time-outs pass without real waiting; pump must
// be declared before port because the lambda reads it. The default model is KVR-38PT with a 180
// scan angle and 31 areas.
struct Shell {
    test::VirtualPump pump;
    sim::SimulatedSensor sensor;
    sim::SimulatedPort port{[this] { return pump.nowMs(); }};
    LinkFlags flags;
    SensorModel model;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    // The dialogs print to the same err file that errText() reads.
    ConsoleDialogs dialogs{true, nullptr, err};
    Shell() {
        // The sensor is attached under the path that the open then uses, at 19200 baud.
        port.attach("/dev/sim0", &sensor);
        port.open("/dev/sim0", 19200);
        model.name = "KVR-38PT";
        model.scanAngle = 180;
        model.areaCount = 31;
    }
    ~Shell() {
        std::fclose(out);
        std::fclose(err);
    }
    // A nonzero parse result, 2 for a usage error, is returned before anything reaches the port;
    // only a parsed request is run against the session.
    int run(const std::string& command, const std::vector<std::string>& args) {
        FramRequest request;
        std::string why;
        const int parsed = parseFramRequest(command, args, request, why, err);
        if (parsed != 0) return parsed;
        return runFramRequest(request,
                              FramSessionParts{port, pump, dialogs, flags, model, false, 1000, out, err});
    }
    std::string outText() { return contents(out); }
    std::string errText() { return contents(err); }
};

TEST(CliFramArguments, UsageErrors) {
    const std::pair<std::string, std::vector<std::string>> bad[] = {
        {"fram", {}},
        {"fram", {"read"}},
        {"fram", {"read", "a", "b"}},
        {"fram", {"copy", "a"}},
        {"fram", {"preset", "Shipping"}},
        {"mode", {}},
        {"mode", {"get", "x"}},
        {"mode", {"set"}},
        {"mode", {"set", "--median", "7"}},
        {"mode", {"set", "--range", "45"}},
        {"mode", {"set", "--range", "90", "--median", "9"}},
        {"mode", {"set", "--range", "90", "--median-mode", "odd"}},
        {"mode", {"set", "--range", "180", "--median-mode", "normal"}},
        {"mode", {"set", "--range"}},
    };
    // Every malformed command or option set must give 2 and leave a reason in why.
    for (const auto& [command, args] : bad) {
        FramRequest r;
        std::string why;
        EXPECT_EQ(parseFramRequest(command, args, r, why, stderr), 2) << command << " " << args.size();
        EXPECT_FALSE(why.empty());
    }
    FramRequest r;
    std::string why;
    // Options may come in any order; the values are stored as codes, not as written: range 90
    // becomes 0, median 8 becomes 2 and the special median mode becomes 1.
    ASSERT_EQ(parseFramRequest("mode", {"set", "--median-mode", "special", "--range", "90", "--median", "8"},
                               r, why, stderr),
              0);
    EXPECT_EQ(r.kind, FramRequest::Kind::ModeSet);
    EXPECT_EQ(r.range, 0);
    EXPECT_EQ(r.median, 2);
    EXPECT_EQ(r.medianMode, 1);
}

TEST(CliFramWorkflows, PresetTimeOutAndModes) {
    {
        Shell s;
        s.model.name = "KVR-W61";
        // With the model set to KVR-W61 the preset words still land in the block named "KVR-38PT";
        // 64 words are written and read back.
        EXPECT_EQ(s.run("fram", {"preset", "before-adjustment"}), 0) << s.errText();
        EXPECT_EQ(s.outText(), "verified: 64 words\n");
        EXPECT_EQ(s.sensor.fram().block("KVR-38PT")[7], 0x0001);
        EXPECT_EQ(s.sensor.fram().block("KVR-38PT")[27], 0x012c);
    }
    {
        // No echo: the write reports its time-out; nothing is verified.
        Shell s;
        // The sensor never echoes $FW00, so the write waits out at least 2000 ms of virtual time,
        // reports the time-out and verifies nothing.
        s.sensor.setSilentCommand("$FW00", 0);
        const std::int64_t start = s.pump.nowMs();
        EXPECT_EQ(s.run("fram", {"preset", "shipping"}), 1);
        EXPECT_EQ(s.outText(), "");
        EXPECT_EQ(s.errText(), "[FRAM WRITE] TIMEOUT ERROR\n");
        EXPECT_GE(s.pump.nowMs() - start, 2000);
    }
    {
        Shell s;
        s.model.name = "KVR-W61";
        // The error code held in FRAM is set to 00ee, which mode set prints back together with the
        // range and median codes it wrote.
        ASSERT_EQ(sim::applyFramControl({"fram-error-code", "00ee"}, s.sensor), "");
        EXPECT_EQ(s.run("mode", {"set", "--range", "90", "--median", "8", "--median-mode", "special"}), 0)
            << s.errText();
        EXPECT_EQ(
            s.outText(),
            "range: 90 Degree\nmedian: 8 Point\nmedian mode: Special\nerror code: 00ee\nrange code: e0a3\n"
            "median code: 800c\n");
        EXPECT_EQ(s.errText(), "[AREA] AREA WILL BE READ.\n[AREA] AREA READING COMPLETE.\n");
        const auto& b = s.sensor.fram().block("KVR-38PT");
        // The codes printed on stdout are the ones found in words 41 and 60 of the block.
        EXPECT_EQ(b[41], 0xe0a3);
        EXPECT_EQ(b[60], 0x800c);
    }
    {
        Shell s;
        s.model.name = "KVR-W61";
        // A failed confirmation ends mode set with exit 1 before the area read that follows a
        // successful write.
        ASSERT_EQ(sim::applyFramControl({"fram-confirm-fail", "on"}, s.sensor), "");
        EXPECT_EQ(s.run("mode", {"set", "--range", "180"}), 1);
        EXPECT_EQ(s.errText(), "[FRAM WRITE] FRAM UPDATE FAILED.TRY AGAIN.\n");  // and no area read
    }
    {
        Shell s;
        // Word 63 holds 0123 before clear-error; afterwards the error code reads 0000.
        ASSERT_EQ(sim::applyFramControl({"fram-word", "63", "0123"}, s.sensor), "");
        EXPECT_EQ(s.run("mode", {"clear-error"}), 0) << s.errText();
        EXPECT_EQ(s.outText(), "error code: 0000\n");
    }
}

}  // namespace
}  // namespace avz::cli
