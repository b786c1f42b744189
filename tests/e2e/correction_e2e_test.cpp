// avuzevi-cli "correction capture" against avuzevi-sim on a pseudo terminal, the target moved per row through
// the simulator's control channel as the operator would move it, then "correction create" into the template
// the build ships, recalculated by the spreadsheet engine, and its computed cells checked against the
// template's formulas evaluated here. The engine part is skipped, saying why, when none is installed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "sheet/sheet_engine.h"
#include "support/sim_process.h"
#include "tools/correction_table.h"

namespace avz {
namespace {

namespace fs = std::filesystem;

const std::string kCli = test::SimProcess::binary("avuzevi-cli");

std::string fifoPath(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir ? dir : "/tmp") + "/" + name + "." + std::to_string(::getpid());
}

void command(const std::string& fifo, const std::string& line) {
    // The simulator opens its pipe again after each writer has gone: a moment may pass with no reader.
    int fd = -1;
    for (int i = 0; i < 100 && fd < 0; ++i) {
        fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_GE(fd, 0) << fifo << ": " << line;
    const std::string text = line + "\n";
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
    // The simulator reads its pipe every 20 ms; the wait leaves room for a busy machine.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

fs::path freshDir() {
    const fs::path dir = fs::path(::testing::TempDir()) / "correction_e2e";
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

struct Capture {
    int item;
    int row;
    int targetMm;
    int offsetMm;
};

TEST(CorrectionE2E, CaptureRowsByTargetThenCreateTheWorkbookFromTheShippedTemplate) {
    const fs::path dir = freshDir();
    const std::string table = (dir / "t.tsv").string();
    const std::string fifo = fifoPath("avz-correction");
    ::unlink(fifo.c_str());
    test::SimProcess sim({"--baud", "115200", "--control", fifo, "--target", "60", "--capture-offset", "30"});
    ASSERT_TRUE(sim.ok());

    // "距離補正" rows 1-17 (60 ... 5400 mm) with "Final" 30 mm long; "AGC補正" row 1 at 2000 mm, true.
    std::vector<Capture> captures;
    for (int row = 1; row <= 17; ++row)
        captures.push_back({1, row, *CorrectionTable::distanceOfRow(row), 30});
    captures.push_back({2, 1, 2000, 0});
    int lastOffset = 30;
    for (const Capture& c : captures) {
        command(fifo, "target " + std::to_string(c.targetMm));
        if (c.offsetMm != lastOffset) command(fifo, "capture-offset " + std::to_string(c.offsetMm));
        lastOffset = c.offsetMm;
        const auto r = test::runProgram(
            {kCli, "--port", sim.path(), "--baud", "115200", "correction", "capture", "--table", table,
             "--item", std::to_string(c.item), "--row", std::to_string(c.row)},
            60000);
        ASSERT_EQ(r.exitCode, 0) << "row " << c.row << ": " << r.err;
        // Levels 7000, AGC 400 + target / 100, the wobble averaged away over ten answers.
        const int t = c.targetMm;
        const int agc = 400 + t / 100;
        std::string expected = "average: ";
        for (int v : {t + c.offsetMm, t % 2818, t % 3220, 7000, 7000, agc, agc, 190, t % 2818, t % 3220, 7000,
                      7000, agc, agc, 43500}) {
            expected += std::to_string(v);
            expected += '\t';
        }
        expected.back() = '\n';
        EXPECT_EQ(r.out, expected + "rejected: 0\n") << "row " << c.row;
    }
    ::unlink(fifo.c_str());

    CorrectionTable stored;
    std::string why;
    ASSERT_TRUE(parseCorrectionTable(readFile(table), stored, why)) << why;
    EXPECT_EQ(stored.cell(1, 1), "90");
    EXPECT_EQ(stored.cell(1, 17), "5430");
    EXPECT_EQ(stored.cell(1, 18), "");
    EXPECT_EQ(stored.cell(17, 1), "2000");
    EXPECT_EQ(stored.cell(17 + 6, 1), "420");

    if (findSheetEngine(std::getenv(kEngineVariable), std::getenv("PATH")).kind == EngineKind::None)
        GTEST_SKIP() << "No spreadsheet engine: neither soffice nor ssconvert is on PATH (or "
                     << kEngineVariable
                     << " says none), so the template's formulas cannot be computed; scripts/install-deps "
                        "installs gnumeric for this test";

    const std::string tpl = test::SimProcess::binary("templates/M0000_HOSEI.xlsx");
    ASSERT_TRUE(fs::exists(tpl)) << tpl << " (the build writes it)";
    const std::string out = (dir / "S0501234_HOSEI.xlsx").string();
    const auto created = test::runProgram(
        {kCli, "correction", "create", "--table", table, "--template", tpl, "--sensor", "S0501234", out},
        300000);
    ASSERT_EQ(created.exitCode, 0) << created.err;

    auto cell = [&](int row, int column) {
        const auto r = test::runProgram(
            {kCli, "sheet", "cell", out, std::to_string(row), std::to_string(column)}, 120000);
        EXPECT_EQ(r.exitCode, 0) << row << "," << column << ": " << r.err;
        return r.out;
    };
    // The template's formulas evaluated here on the table: B2 = 90, A2 = 60, C2 = 60 and D2 = 60 (Dist0 and
    // Dist1 of 60 mm), W2 = X2 = 420 (the AGC block's Agc0 and Agc1 at 2000 mm); every "Final" 30 above its
    // target.
    struct Expect {
        int row;
        int column;
        long value;
    };
    const Expect cells[] = {
        {212, 36, 30},       // k = 0: B2 - A2 - 0
        {228, 36, 30},       // B18 - A18 (5400 mm)
        {212, 6, 30 - 60},   // k = 6
        {220, 21, 30 - 30},  // k = 3, 2200 mm
        {250, 35, -60},      // ROW() - 250 - $C$2 - 0
        {250, 36, -60},      // ROW() - 250 - $D$2 - 0
        {250, 67, -30},      // ROW() - 250 - $B$2 + $A$2 - 0
        {6009, 49, 5759 - 30 - 6},
        {6009, 5, 5759 - 60 - 6},
        {250, 45, -420},         // ROW() - 250 - $W$2
        {1401, 46, 1151 - 420},  // ROW() - 250 - $X$2
        {2, 1, 60},              // the pasted table itself
        {18, 2, 5430},
        {19, 2, 5430},  // row 17 twice
    };
    for (const Expect& e : cells)
        EXPECT_EQ(cell(e.row, e.column), std::to_string(e.value) + "\n") << e.row << "," << e.column;
    // A21: the sensor number, text.
    const auto a21 = test::runProgram({kCli, "sheet", "cell", out, "21", "1"}, 120000);
    EXPECT_EQ(a21.exitCode, 1);
    EXPECT_NE(a21.err.find("S0501234"), std::string::npos) << a21.err;

    // OUT is never replaced, nor is the template.
    const std::string before = readFile(out);
    EXPECT_EQ(
        test::runProgram({kCli, "correction", "create", "--table", table, "--template", tpl, out}, 120000)
            .exitCode,
        1);
    EXPECT_EQ(readFile(out), before);
}

}  // namespace
}  // namespace avz
