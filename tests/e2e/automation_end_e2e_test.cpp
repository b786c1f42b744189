// The automation switches end the real program at their time even while the start-up search waits on its
// retry question (no sensor anywhere): the question is answered No and the program closes as the user would
// close it.
#include <gtest/gtest.h>

#include <QImage>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/sim_process.h"

namespace avz {
namespace {

const std::string kProgram = test::SimProcess::binary("avuzevi");
const std::string kNoPort = "/dev/avz-no-such-port";

struct Timed {
    test::RunResult result;
    long long ms = 0;
};

Timed runTimed(const std::vector<std::string>& args) {
    std::vector<std::string> argv{kProgram};
    argv.insert(argv.end(), args.begin(), args.end());
    const auto start = std::chrono::steady_clock::now();
    Timed t;
    t.result = test::runProgram(argv, 30000, {"QT_QPA_PLATFORM=offscreen"});
    t.ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
               .count();
    return t;
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST(AutomationEndE2E, QuitAfterEndsTheProgramWhileTheRetryQuestionIsOpen) {
    // The program's own start and close, with the end due at once: what a run costs besides its wait.
    const Timed quick = runTimed({"--port", kNoPort, "--quit-after", "0"});
    ASSERT_EQ(quick.result.exitCode, 0) << quick.result.err;
    const auto status = std::filesystem::temp_directory_path() / "automation_status.txt";
    const Timed run = runTimed({"--port", kNoPort, "--quit-after", "2000", "--status-file", status.string()});
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    EXPECT_GE(run.ms, 2000);
    EXPECT_LE(run.ms, quick.ms + 2000 + 1000) << "start and close alone took " << quick.ms << " ms";
    // Closed as after a normal close: the status is written at exit.
    EXPECT_EQ(readFile(status), "connection:     (Disconnected)\nmodel: RANGE SENSOR\n");
}

TEST(AutomationEndE2E, SnapshotIsTakenOnceTheRetryQuestionIsAnswered) {
    const auto shot = std::filesystem::temp_directory_path() / "automation_snapshot.png";
    std::filesystem::remove(shot);
    const Timed run = runTimed({"--port", kNoPort, "--snapshot", shot.string(), "--snapshot-after", "1500"});
    EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
    const QImage img(QString::fromStdString(shot.string()));
    ASSERT_FALSE(img.isNull());
    EXPECT_GT(img.width(), 100);
}

}  // namespace
}  // namespace avz
