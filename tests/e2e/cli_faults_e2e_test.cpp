// avuzevi-cli under bad input and a lost link, against avuzevi-sim on a pseudo terminal: an area file that
// gives no areas or holds a lone CR is refused with its reason before anything is sent, a write changes only
// the areas its file gives, and "record" keeps the scans it took when the link goes away, as "scan" reports
// it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include "support/sim_process.h"

namespace avz {
namespace {

namespace fs = std::filesystem;
// Resolved once, before any test runs; every command line below starts with this path to the CLI
// binary.
const std::string kCli = test::SimProcess::binary("avuzevi-cli");

// Reads raw bytes so CR LF pairs survive the comparisons; a file that cannot be opened reads as an
// empty string, which a removed and never rewritten log also gives.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Deletes whatever an earlier run left under the same name, so each test starts from an empty
// directory in the system temp path.
fs::path freshDir(const std::string& name) {
    const fs::path dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// O_NONBLOCK makes open fail at once instead of blocking when the simulator has no reader on the
// FIFO; a failed ASSERT here returns from this helper only, not from the calling test.
void control(const std::string& fifo, const std::string& line) {
    const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    ASSERT_GE(fd, 0) << fifo;
    const std::string text = line + "\n";
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

TEST(CliFaultsE2E, AnAreaFileThatGivesNoAreasIsRefusedAndNothingIsSent) {
    const fs::path dir = freshDir("cli_no_areas");
    const std::string log = (dir / "sent.log").string();
    test::SimProcess sim({"--baud", "57600", "--log", log});
    ASSERT_TRUE(sim.ok());
    // This first read records the sensor's areas, so the final read can show that the refused
    // writes changed nothing.
    auto r = test::runProgram(
        {kCli, "--port", sim.path(), "--yes", "areas", "read", (dir / "before").string()}, 30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;

    // Both files give no area: one is empty, and the other has the header and the area, output and
    // point tags but no value line under them.
    writeFile(dir / "empty.ara", "");
    writeFile(dir / "tags.ara", "[KVR AREA DATA FILE]\r\n\r\n[Area1]\r\n[OutPut1]\r\n[Point1]\r\n\r\n");
    for (const char* name : {"empty.ara", "tags.ara"}) {
        // With the log removed before each write, anything found in it afterwards came from that
        // write alone.
        fs::remove(log);
        r = test::runProgram({kCli, "--port", sim.path(), "--yes", "areas", "write", (dir / name).string()},
                             30000);
        EXPECT_EQ(r.exitCode, 1) << name;
        EXPECT_EQ(r.err, "AREA FILE HOLDS NO AREAS\n") << name;
        EXPECT_EQ(readFile(log), "") << name << ": nothing goes to the sensor, not even a search";
        // show opens no port; with no model given it notes the 10000 mm range check on stderr
        // before the same refusal.
        const auto shown = test::runProgram({kCli, "areas", "show", (dir / name).string()}, 10000);
        EXPECT_EQ(shown.exitCode, 1) << name;
        EXPECT_EQ(shown.out, "") << name;
        EXPECT_EQ(shown.err, "no model: ranges checked against 10000 mm\nAREA FILE HOLDS NO AREAS\n") << name;
    }
    r = test::runProgram({kCli, "--port", sim.path(), "--yes", "areas", "read", (dir / "after").string()},
                         30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(readFile(dir / "after.ara"), readFile(dir / "before.ara"));
}

TEST(CliFaultsE2E, AreasWriteChangesOnlyTheAreasTheFileGives) {
    const fs::path dir = freshDir("cli_some_areas");
    const std::string log = (dir / "sent.log").string();
    test::SimProcess sim({"--baud", "57600", "--log", log});
    ASSERT_TRUE(sim.ok());
    auto r = test::runProgram(
        {kCli, "--port", sim.path(), "--yes", "areas", "read", (dir / "before").string()}, 30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string before = readFile(dir / "before.ara");
    // The header and area 1 alone (29 lines), its first point moved.
    const std::string point1 = "[Area1]\r\n[OutPut1]\r\n[Point1]\r\n";
    const auto at = before.find(point1);
    ASSERT_NE(at, std::string::npos);
    // The value line after area 1's first point tag runs from just past the tags up to the next CR
    // LF, and the replace swaps that whole span for 1234 55.
    const auto valueEnd = before.find("\r\n", at + point1.size());
    std::string changed = before;
    changed.replace(at + point1.size(), valueEnd - at - point1.size(), "1234 55");
    const auto area2 = changed.find("[Area2]");
    ASSERT_NE(area2, std::string::npos);
    // Cutting at [Area2] keeps the header and area 1 only; the last check compares with all of
    // changed, so areas 2 onward must come back unchanged.
    writeFile(dir / "area1.ara", changed.substr(0, area2));

    // Removing the log here leaves only the write's own traffic in sent.
    fs::remove(log);
    r = test::runProgram(
        {kCli, "--port", sim.path(), "--yes", "areas", "write", (dir / "area1.ara").string()}, 30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "[AREA] AREA WILL BE WRITTEN.\n[AREA] AREA UPDATE COMPLETE.\n");
    // The sensor's areas were read before any was written.
    const std::string sent = readFile(log);
    EXPECT_LT(sent.find("$FR11\n"), sent.find("$FW11"));
    r = test::runProgram({kCli, "--port", sim.path(), "--yes", "areas", "read", (dir / "after").string()},
                         30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The whole read-back equals changed: area 1 holds the moved point and every other area kept
    // what the first read gave.
    EXPECT_EQ(readFile(dir / "after.ara"), changed);
}

TEST(CliFaultsE2E, ALoneCrInAnAreaFileIsReportedWithItsLine) {
    const fs::path dir = freshDir("cli_lone_cr");
    const std::string log = (dir / "sent.log").string();
    test::SimProcess sim({"--baud", "57600", "--log", log});
    ASSERT_TRUE(sim.ok());
    writeFile(dir / "cr.ara",
              "[KVR AREA DATA FILE]\r\n\r\n[Area1]\r\n[OutPut1]\r\n[Point1]\r\n100 200\r300 400\r\n");
    // show prints its model note and then these two lines; write prints these two lines alone.
    const std::string message = "AREA FILE MAY BE CURREPTED\nline 6 has a CR not followed by LF\n";
    const auto shown = test::runProgram({kCli, "areas", "show", (dir / "cr.ara").string()}, 10000);
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_EQ(shown.out, "");
    EXPECT_EQ(shown.err, "no model: ranges checked against 10000 mm\n" + message);
    const auto r = test::runProgram(
        {kCli, "--port", sim.path(), "--yes", "areas", "write", (dir / "cr.ara").string()}, 30000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, message);
    // The write is refused before anything reaches the simulator, so its log stays empty.
    EXPECT_EQ(readFile(log), "");
}

// Runs the command in a thread of its own, pulls the simulated cable after a while, and returns what the
// command printed and how long it went on after the cable was pulled.
struct Unplugged {
    test::RunResult result;
    // Milliseconds from just before the unplug command was sent until the command's thread was
    // joined.
    long long afterUnplugMs = 0;
};
Unplugged runAndUnplug(const std::vector<std::string>& argv, const std::string& fifo, int unplugAfterMs) {
    Unplugged u;
    std::chrono::steady_clock::time_point pulled;
    // The lambda captures u by reference; joining before u is read makes the thread's result
    // visible here.
    std::thread command([&] { u.result = test::runProgram(argv, 60000); });
    std::this_thread::sleep_for(std::chrono::milliseconds(unplugAfterMs));
    // The clock starts before the FIFO write, so the measured time also covers sending the unplug
    // command.
    pulled = std::chrono::steady_clock::now();
    control(fifo, "unplug");
    command.join();
    u.afterUnplugMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - pulled)
            .count();
    return u;
}

TEST(CliFaultsE2E, RecordKeepsTheScansTakenWhenTheLinkIsLostAndScanSaysSoAlike) {
    const fs::path dir = freshDir("cli_link_lost");
    const std::string fifo = (dir / "control").string();
    const std::string out = (dir / "kept.xls").string();
    {
        test::SimProcess sim({"--baud", "115200", "--pace", "--control", fifo});
        ASSERT_TRUE(sim.ok());
        // The checks below pass only if the unplug at 2500 ms lands after the first scan and
        // before the 200th.
        const Unplugged u = runAndUnplug({kCli, "--port", sim.path(), "--baud", "115200", "record", "--scans",
                                          "200", "--interval", "50", out},
                                         fifo, 2500);
        EXPECT_EQ(u.result.exitCode, 1);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(
            u.result.err, m,
            std::regex("\\[COM ERROR\\] LINK LOST after ([0-9]+) of 200 scans; ([0-9]+) saved in " + out + "\n")))
            << u.result.err;
        // The first group is scans taken and the second is scans saved; equal means no taken scan
        // was lost on the way to the file.
        EXPECT_EQ(m[1], m[2]);
        const int kept = std::stoi(m[1]);
        EXPECT_GE(kept, 1);
        EXPECT_LT(kept, 200);
        // 3000 ms is far below runProgram's 60000 ms limit, so a command that kept waiting after
        // the link went away fails here.
        EXPECT_LT(u.afterUnplugMs, 3000);
        const auto info = test::runProgram({kCli, "play-info", out}, 10000);
        EXPECT_EQ(info.exitCode, 0) << info.err;
        // Read back from the file without a port, the frame count must equal the scans kept.
        EXPECT_EQ(info.out, "model: KVR-38PT\nframes: " + std::to_string(kept) + "\n");
    }
    {
        // "scan" ends at once too, not after its time-out, with the same words.
        test::SimProcess sim({"--baud", "115200", "--pace", "--control", fifo});
        ASSERT_TRUE(sim.ok());
        const Unplugged u = runAndUnplug(
            {kCli, "--port", sim.path(), "--baud", "115200", "scan", "--count", "1000"}, fifo, 2500);
        EXPECT_EQ(u.result.exitCode, 1);
        std::smatch m;
        ASSERT_TRUE(std::regex_match(u.result.err, m,
                                     std::regex("\\[COM ERROR\\] LINK LOST after ([0-9]+) of 1000 scans\n")))
            << u.result.err;
        EXPECT_GE(std::stoi(m[1]), 1);
        EXPECT_LT(u.afterUnplugMs, 3000);
    }
}

}  // namespace
}  // namespace avz
