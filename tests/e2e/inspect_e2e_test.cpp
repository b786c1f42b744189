// avuzevi-cli "inspect" and "inspect-record" against avuzevi-sim on a pseudo terminal: a hundred samples with
// their statistics and verdict, faulty answers left uncounted, and a record saved as tab text.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/sim_process.h"

namespace avz {
namespace {

const std::string kCli = test::SimProcess::binary("avuzevi-cli");

// Splits on '\n' only, so a CRLF row keeps its trailing '\r' (checked below), and a final newline
// adds no empty element.
std::vector<std::string> lines(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    for (std::string item; std::getline(ss, item);) out.push_back(item);
    return out;
}

// The built-in sequence's sample k as avuzevi-sim documents it.
std::string expectedSample(int count, int k) {
    // w cycles through -2..2 with k: k=0 gives -2, k=7 gives 0, k=9 gives 2; most fields move by w
    // or 10*w.
    const int w = k % 5 - 2;
    // Field 16 drops to 95 on every twentieth sample (k = 0, 20, 40, ...) and is 112 otherwise.
    const int f[21] = {3000 + w,
                       3010 + w,
                       2990 - w,
                       7000 + 10 * w,
                       6900 + 10 * w,
                       430 + w,
                       428 + w,
                       190,
                       3012 + w,
                       2992 - w,
                       7100 + 10 * w,
                       7000 + 10 * w,
                       440 + w,
                       436 + w,
                       43500 + 10 * w,
                       100,
                       k % 20 == 0 ? 95 : 112,
                       128,
                       64,
                       30,
                       200};
    // count is the 1-based sample number printed first, while k is the 0-based index that drives
    // w; the caller passes k+1 and k.
    std::string line = "sample\t" + std::to_string(count);
    for (int v : f) {
        line += '\t';
        line += std::to_string(v);
    }
    return line;
}

TEST(InspectE2E, HundredSamplesGiveTheirStatisticsAndOk) {
    // The same expectations hold for all three runs, so a hex-corrupted or short answer must not
    // be counted or printed, and the CLI still gathers exactly 100 good samples.
    for (const std::vector<std::string>& faults :
         {std::vector<std::string>{},
          {"--inspect-fault", "hex", "--inspect-fault-every", "3"},
          {"--inspect-fault", "short", "--inspect-fault-every", "4"}}) {
        std::vector<std::string> args{"--baud", "115200"};
        args.insert(args.end(), faults.begin(), faults.end());
        test::SimProcess sim(args);
        ASSERT_TRUE(sim.ok());
        const auto r = test::runProgram(
            {kCli, "--port", sim.path(), "--baud", "115200", "inspect", "--samples", "100"}, 60000);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        const auto out = lines(r.out);
        // 100 sample lines, 33 grid lines numbered 0 to 32, then the result and setting-parameter
        // lines.
        ASSERT_EQ(out.size(), 100u + 33u + 2u) << r.out;
        for (int k = 0; k < 100; ++k)
            EXPECT_EQ(out[static_cast<std::size_t>(k)], expectedSample(k + 1, k)) << k;
        // Grid cells keep their padding spaces and empty tab-separated fields exactly as printed.
        EXPECT_EQ(out[100], "grid\t0\tSTEP:\t     256\t\t ORIGIN\t\t");
        EXPECT_EQ(out[102], "grid\t2\tFINAL DST.\t3002\t\t\t\t100");
        EXPECT_EQ(out[100 + 29], "grid\t29\tPWM\t128\t128\t128\t128\t5");
        EXPECT_EQ(out[100 + 31], "grid\t31\tTEMP\t30\t30\t30\t30\tOK o");
        EXPECT_EQ(out[100 + 32], "grid\t32\tAD\t200\t200\t200\t200\t5/12");
        EXPECT_EQ(out[133], "result\t1.4");
        EXPECT_EQ(out[134], "setting-parameter\t1.433336875");
    }
}

TEST(InspectE2E, ASilentSensorIsReported) {
    test::SimProcess sim({"--inspect-fault", "silent"});
    ASSERT_TRUE(sim.ok());
    // With the sensor silent, even one requested sample fails: exit code 1 and nothing on stdout.
    const auto r = test::runProgram({kCli, "--port", sim.path(), "inspect", "--samples", "1"}, 60000);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "No inspection data from the sensor.\n");
}

TEST(InspectE2E, RecordSavesTheRequestedRows) {
    test::SimProcess sim({"--baud", "115200", "--pace"});
    ASSERT_TRUE(sim.ok());
    // The simulator's pid keeps the folder apart from other concurrent runs.
    const auto dir = std::filesystem::temp_directory_path() / ("inspect_e2e_" + std::to_string(sim.pid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "record.xls").string();
    const auto r = test::runProgram({kCli, "--port", sim.path(), "--baud", "115200", "inspect-record",
                                     "--rows", "4", "--real-time", "--kind", "old", "--step", "100", path},
                                    60000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_FALSE(r.out.empty());
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    const auto rows = lines(ss.str());
    // A first row, which is not checked here, then data rows 1 to 4 and a closing row of empty
    // fields.
    ASSERT_EQ(rows.size(), 6u);
    for (int k = 1; k <= 4; ++k) {
        const std::string& row = rows[static_cast<std::size_t>(k)];
        // Each data row starts with its 1-based row number.
        EXPECT_EQ(row.substr(0, row.find('\t')), std::to_string(k));
        // 15 values, the two empty figure cells and the time: the rest of the 25 fields empty.
        EXPECT_EQ(row.substr(row.size() - 8), std::string(7, '\t') + "\r") << row;
    }
    // The closing row is 25 tabs and the '\r' of its CRLF ending.
    EXPECT_EQ(rows[5], std::string(25, '\t') + "\r");
    // The same path again: the CLI must refuse to overwrite, exit 1 and print the program's own
    // message.
    const auto again = test::runProgram(
        {kCli, "--port", sim.path(), "--baud", "115200", "inspect-record", "--rows", "1", path}, 60000);
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_EQ(again.err, "File Name Already Exist \n\n Could not save Area file\n");
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace avz
