// avuzevi-cli says why it stopped: open errors before "Sensor not found.", questions answered for want of a
// terminal, send's failures as [CAPTION] TEXT, and area files checked against a stated range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cli/cli.h"

namespace avz::cli {
namespace {

std::string readAll(std::FILE* f) {
    std::rewind(f);
    std::string s;
    char buf[512];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
    return s;
}

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
};

// The tool as a script runs it: no terminal on stdin, and no system port it could stumble on.
Outcome runCli(const std::vector<std::string>& args) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    CliIo io;
    io.in = nullptr;
    io.out = out;
    io.err = err;
    io.systemPorts = [] { return std::vector<std::string>{}; };
    Outcome o;
    o.exitCode = run(args, io);
    o.out = readAll(out);
    o.err = readAll(err);
    std::fclose(out);
    std::fclose(err);
    return o;
}

struct Folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() / "cli_messages";
    Folder() {
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    std::string file(const std::string& name, const std::string& text) const {
        std::ofstream(path / name, std::ios::binary) << text;
        return (path / name).string();
    }
    std::string operator/(const std::string& name) const { return (path / name).string(); }
};

// Area 1's first point, and the rest of the file left out: the areas it does not reach stay zero.
std::string areaFile(const std::string& point1) {
    return "[KVR AREA DATA FILE]\r\n\r\n[Area1]\r\n[OutPut1]\r\n[Point1]\r\n" + point1 + "\r\n";
}

TEST(CliMessages, SayWhyTheCommandStopped) {
    const Folder dir;
    const std::string beyond = dir.file("beyond.ara", areaFile("12000 5"));
    const std::string within = dir.file("within.ara", areaFile("5000 -5"));
    const std::string cut = dir.file("cut.ara", "[KVR AREA DATA FILE]\r\n\r\n1 2\r3 4\r\n");
    const std::string missing = "/nonexistent/ttyAVZ";
    const std::string noSuchPort =
        "[COM ERROR] COM ERROR 3:: COULD NOT OPEN PORT (" + missing + ": No such file or directory)\n";
    const std::string notFound = "[CONNECTION ERROR] Sensor not found.\n";
    const std::string question =
        "[CONFIRMATION !!] AREA 1 ,POINT 1 x = 12000 EXCEEDS MAXIMUM RANGE\n\n Do you "
        "Want to AutoCorrect?\n";
    const std::string noModel = "no model: ranges checked against 10000 mm\n";

    struct Case {
        std::vector<std::string> args;
        std::string err;  // the whole of stderr
        int exitCode;
        std::string outStart = {};  // what stdout begins with
    };
    const std::vector<Case> cases = {
        // A single --port that cannot be opened: its reason, then the verdict.
        {{"--port", missing, "detect"}, noSuchPort + notFound, 1},
        {{"--port", missing, "scan"}, noSuchPort + notFound, 1},
        {{"--port", missing, "io"}, noSuchPort + notFound, 1},
        {{"--port", missing, "areas", "read", dir / "never"}, noSuchPort + notFound, 1},
        {{"--port", missing, "record", "--scans", "1", dir / "never.xls"}, noSuchPort + notFound, 1},
        {{"--port", "/dev/null", "detect"},
         "[COM ERROR] COM ERROR 3:: COULD NOT OPEN PORT (/dev/null: not a serial port)\n" + notFound,
         1},
        // send's own failures in the same form.
        {{"--port", missing, "send", "V\\n"}, noSuchPort, 1},
        {{"--simulate", "--timeout", "300", "send", ""}, "[TIMEOUT ERROR] no reply within 300 ms\n", 1},
        // A question nobody could answer.
        {{"--simulate", "--baud", "115200", "areas", "read", dir / "read"},
         "[AREA] AREA WILL BE READ.\n(answered Cancel: no terminal; pass --yes to answer OK)\n",
         1},
        {{"areas", "show", beyond},
         noModel + question + "(answered No: no terminal; pass --yes to answer Yes)\n",
         1},
        // A value shown other than the file holds is said to be corrected, against the range it was held to.
        {{"--yes", "areas", "show", beyond},
         noModel + question + "corrected: area 1 point 1 x 12000 -> 10000 (maximum range 10000 mm)\n",
         0,
         "1 10000 5 0 0 "},
        {{"--yes", "--model", "LDM-PT", "areas", "show", beyond},
         question + "corrected: area 1 point 1 x 12000 -> 5500 (maximum range 5500 mm)\n",
         0,
         "1 5500 5 0 0 "},
        {{"--simulate=LDM-PT", "--baud", "115200", "--yes", "areas", "show", beyond},
         question + "corrected: area 1 point 1 x 12000 -> 5500 (maximum range 5500 mm)\n",
         0,
         "1 5500 5 0 0 "},
        {{"--model", "LDM-PT", "areas", "show", within}, "", 0, "1 5000 -5 0 0 "},
        {{"areas", "show", within}, noModel, 0, "1 5000 -5 0 0 "},
        {{"--model", "KVR-17HC", "areas", "show", within}, "model KVR-17HC holds no areas\n", 0, ""},
        {{"areas", "show", cut},
         noModel + cut + ": a CR without LF ends the data there; the areas were not used\n",
         1},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const auto& a : c.args) line += a + " ";
        const Outcome o = runCli(c.args);
        EXPECT_EQ(o.err, c.err) << line;
        EXPECT_EQ(o.exitCode, c.exitCode) << line;
        EXPECT_EQ(o.out.substr(0, c.outStart.size()), c.outStart) << line;
        if (c.exitCode != 0) {
            EXPECT_EQ(o.out, "") << line;
        }
    }
    // Nothing was saved by the commands that stopped.
    EXPECT_FALSE(std::filesystem::exists(dir / "read.ara"));
    EXPECT_FALSE(std::filesystem::exists(dir / "never.ara"));
    EXPECT_FALSE(std::filesystem::exists(dir / "never.xls"));
}

TEST(CliMessages, AModelsAreasAreShownOneALine) {
    const Folder dir;
    const std::string within = dir.file("within.ara", areaFile("5000 -5"));
    const Outcome seven = runCli({"--model", "LDM-PT", "areas", "show", within});
    ASSERT_EQ(seven.exitCode, 0) << seven.err;
    EXPECT_EQ(std::count(seven.out.begin(), seven.out.end(), '\n'), 7);
    const Outcome all = runCli({"areas", "show", within});
    EXPECT_EQ(std::count(all.out.begin(), all.out.end(), '\n'), 31);
}

}  // namespace
}  // namespace avz::cli
