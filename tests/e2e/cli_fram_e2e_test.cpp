// avuzevi-cli's FRAM and mode commands against avuzevi-sim on a pseudo terminal: a block read into a file,
// written back changed and verified, compared, refused when the file is not one, a word the sensor will not
// take, presets, and the KVR-W61 modes set and read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/sim_process.h"

namespace avz {
namespace {

// Path to the CLI binary, resolved once before any test runs.
const std::string kCli = test::SimProcess::binary("avuzevi-cli");

// Raw bytes in, so a CR left in a line stays visible; an unopenable file yields an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Binary mode writes a line such as "  BEEF\r" byte for byte.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Gives each test an empty directory under the temp path, cleared on construction; nothing removes
// it when the Dir goes away.
class Dir {
public:
    explicit Dir(const char* name) : m_path(std::filesystem::temp_directory_path() / name) {
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    std::string file(const char* name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

// The text with line n (1-based) replaced.
std::string withLine(const std::string& text, int n, const std::string& line) {
    std::string out = text;
    std::size_t at = 0;
    // Each step moves at just past the next '\n'; for n = 6 in a block of five-byte lines that is
    // 25, where word 5 starts.
    for (int i = 1; i < n; ++i) at = out.find('\n', at) + 1;
    // The span stops before the '\n', so the line ending stays and any CR in the new text sits
    // just before it.
    out.replace(at, out.find('\n', at) - at, line);
    return out;
}

TEST(CliFramE2E, ReadWriteVerifyAndDiff) {
    Dir dir("cli_fram");
    test::SimProcess sim({"--baud", "57600"});
    ASSERT_TRUE(sim.ok());
    const std::string first = dir.file("first.txt");
    auto r = test::runProgram({kCli, "--port", sim.path(), "fram", "read", first}, 30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string block = readFile(first);
    // 64 words, each four hex digits plus '\n': 64 × 5 = 320 bytes.
    ASSERT_EQ(block.size(), 64u * 5u);
    EXPECT_EQ(block.substr(0, 15), "0000\nffff\n1234\n");
    // Word 41 starts at byte 41 × 5 = 205.
    EXPECT_EQ(block.substr(41 * 5, 5), "33cd\n");

    // An existing file is refused before the sensor is asked.
    r = test::runProgram({kCli, "--port", sim.path(), "fram", "read", first}, 30000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "FRAM file " + first + ": already exists\n");
    EXPECT_EQ(readFile(first), block);

    // Written back with two words changed, in the lenient forms a reader takes.
    const std::string changed = withLine(withLine(block, 6, "  BEEF\r"), 8, "7");
    writeFile(dir.file("changed.txt"), changed);
    r = test::runProgram({kCli, "--port", sim.path(), "fram", "write", dir.file("changed.txt")}, 30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "verified: 64 words\n");
    // "-" sends the block to standard output, where it can be compared with the edited text.
    r = test::runProgram({kCli, "--port", sim.path(), "fram", "read", "-"}, 30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, withLine(withLine(block, 6, "beef"), 8, "0007"));

    // Against the file just written, diff prints nothing and exits 0; against first it lists each
    // differing word and exits 1.
    r = test::runProgram({kCli, "--port", sim.path(), "fram", "diff", dir.file("changed.txt")}, 30000);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "");
    r = test::runProgram({kCli, "--port", sim.path(), "fram", "diff", first}, 30000);
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // Bytes 25 and 35 are where words 5 and 7 begin (5 × 5 and 7 × 5), so these substrings are
    // their values before the write.
    EXPECT_EQ(r.out, "word 5: file " + block.substr(25, 4) + " sensor beef\nword 7: file " +
                         block.substr(35, 4) + " sensor 0007\n");
}

TEST(CliFramE2E, BadFilesAreRefusedBeforeAnythingIsSent) {
    Dir dir("cli_fram_bad");
    const std::string log = dir.file("sent.log");
    test::SimProcess sim({"--baud", "57600", "--log", log});
    ASSERT_TRUE(sim.ok());
    std::string good;
    for (int w = 0; w < 64; ++w) good += "0000\n";
    writeFile(dir.file("word.txt"), withLine(good, 9, "12345"));
    // Dropping the first five bytes drops one whole word, leaving 63.
    writeFile(dir.file("count.txt"), good.substr(5));
    auto r = test::runProgram({kCli, "--port", sim.path(), "fram", "write", dir.file("word.txt")}, 30000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "FRAM file " + dir.file("word.txt") + ": line 9 is not a word\n");
    r = test::runProgram({kCli, "--port", sim.path(), "fram", "diff", dir.file("count.txt")}, 30000);
    // A wrong word count exits 2, while a bad word exits 1.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err, "FRAM file " + dir.file("count.txt") + ": 64 words expected, 63 found\n");
    EXPECT_EQ(readFile(log), "");
    // Exit 2 for the preset name factory and for range 180 with median 7; the log still being
    // empty shows neither reached the sensor.
    r = test::runProgram({kCli, "--port", sim.path(), "fram", "preset", "factory"}, 30000);
    EXPECT_EQ(r.exitCode, 2);
    r = test::runProgram({kCli, "--port", sim.path(), "mode", "set", "--range", "180", "--median", "7"},
                         30000);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(readFile(log), "");
}

TEST(CliFramE2E, AWordTheSensorKeepsFailsTheVerify) {
    Dir dir("cli_fram_stuck");
    test::SimProcess sim({"--baud", "115200", "--fram-stuck", "12"});
    ASSERT_TRUE(sim.ok());
    auto r = test::runProgram({kCli, "--port", sim.path(), "fram", "read", "-"}, 30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string block = r.out;
    writeFile(dir.file("in.txt"), withLine(withLine(block, 13, "abcd"), 14, "dcba"));
    r = test::runProgram({kCli, "--port", sim.path(), "fram", "write", dir.file("in.txt")}, 30000);
    EXPECT_EQ(r.exitCode, 1);
    // Byte 12 × 5 = 60 is where word 12's unchanged value starts in the block read before the
    // write.
    EXPECT_EQ(r.out, "word 12: file abcd sensor " + block.substr(12 * 5, 4) + "\n");
    EXPECT_EQ(r.err, "FRAM verify failed: 1 words differ\n");
}

TEST(CliFramE2E, RefusedRepliesAndARejectedWrite) {
    test::SimProcess status({"--baud", "57600", "--fram-read-status", "1"});
    ASSERT_TRUE(status.ok());
    auto r = test::runProgram({kCli, "--port", status.path(), "fram", "read", "-"}, 30000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "FRAM READ ERROR: status 1\n");

    test::SimProcess reject({"--baud", "57600", "--fram-write-reject"});
    ASSERT_TRUE(reject.ok());
    r = test::runProgram({kCli, "--port", reject.path(), "fram", "preset", "shipping"}, 30000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "[FRAM WRITE] FRAM UPDATE FAILED.TRY AGAIN.\n");

    test::SimProcess silent({"--baud", "57600", "--silent", "$FR00"});
    ASSERT_TRUE(silent.ok());
    r = test::runProgram({kCli, "--port", silent.path(), "fram", "read", "-"}, 30000);
    EXPECT_EQ(r.exitCode, 1);
    // The 9000 ms in the message is the CLI's own wait for a block, shorter than runProgram's
    // 30000 ms limit.
    EXPECT_EQ(r.err, "[TIMEOUT ERROR] no FRAM block from the sensor for 9000 ms\n");
}

TEST(CliFramE2E, PresetForTheFiveMeterModel) {
    test::SimProcess sim({"--baud", "57600", "--five-meter"});
    ASSERT_TRUE(sim.ok());
    auto r = test::runProgram({kCli, "--port", sim.path(), "fram", "read", "-"}, 30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string before = r.out;
    r = test::runProgram({kCli, "--port", sim.path(), "fram", "preset", "before-correction"}, 30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "verified: 64 words\n");
    r = test::runProgram({kCli, "--port", sim.path(), "fram", "read", "-"}, 30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // Word 62 starts at byte 62 × 5 = 310 and now holds the preset's value.
    EXPECT_EQ(r.out.substr(62 * 5, 5), "157c\n");
    EXPECT_EQ(r.out.substr(16 * 5, 7 * 5), before.substr(16 * 5, 7 * 5));  // words 16-22 left alone
    // Word 46, like words 16-22, must be the same as before the preset.
    EXPECT_EQ(r.out.substr(46 * 5, 5), before.substr(46 * 5, 5));
}

TEST(CliFramE2E, ModeSetThenModeGet) {
    test::SimProcess sim({"--baud", "57600", "--fram-error-code", "0e07"});
    ASSERT_TRUE(sim.ok());
    auto r = test::runProgram({kCli, "--port", sim.path(), "mode", "get"}, 30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The error code set in the simulator as 0e07 reads 0000 here, before any mode set.
    EXPECT_EQ(r.out,
              "range: 180 Degree\nmedian: 6 Point\nmedian mode: Normal\nerror code: 0000\nrange code: 33cd\n"
              "median code: 000a\n");

    r = test::runProgram({kCli, "--port", sim.path(), "mode", "set", "--range", "90", "--median", "7"},
                         30000);
    // Without --model KVR-W61 the set is refused with exit 1.
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Mode Select needs model KVR-W61\n");

    const std::string lines =
        "range: 90 Degree\nmedian: 7 Point\nmedian mode: Normal\nerror code: 0e07\nrange code: e0a3\n"
        "median code: 000b\n";
    r = test::runProgram({kCli, "--port", sim.path(), "--model", "KVR-W61", "--yes", "mode", "set", "--range",
                          "90", "--median", "7"},
                         30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, lines);
    // While setting the modes the CLI also reports an area read on stderr.
    EXPECT_EQ(r.err, "[AREA] AREA WILL BE READ.\n[AREA] AREA READING COMPLETE.\n");
    r = test::runProgram({kCli, "--port", sim.path(), "--model", "KVR-W61", "mode", "get"}, 30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, lines);

    // clear-error runs without the model flag, and afterwards the error code reads 0000.
    r = test::runProgram({kCli, "--port", sim.path(), "mode", "clear-error"}, 30000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "error code: 0000\n");
}

}  // namespace
}  // namespace avz
