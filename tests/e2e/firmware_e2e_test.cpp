// The firmware update end to end: avuzevi-cli converts an S-record file and uploads the image to avuzevi-sim
// on a pseudo terminal; the simulator's flash dump holds the image's unprotected blocks. Faults set by option
// and by control line, the advanced choice and "firmware cancel" on the same line.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "firmware/firmware_fixtures.h"
#include "firmware/firmware_image.h"
#include "sim/sim_firmware.h"
#include "support/sim_process.h"

namespace avz {
namespace {

const std::string kCli = test::SimProcess::binary("avuzevi-cli");

// An S-record file of blocks in the sectors A0000, C0000 (protected for the KVR-38PT), E0000 and FE000.
std::string motText() {
    std::vector<std::string> lines{test::kS0};
    for (const std::uint32_t base : {0xA0000u, 0xA0100u, 0xC0000u, 0xE0000u, 0xFE000u})
        for (std::uint32_t a = base; a < base + 0x100; a += 0x20)
            lines.push_back(test::s2(a, test::bytesFrom(static_cast<std::uint8_t>(a >> 5), 0x20)));
    lines.push_back(test::kS8);
    return test::crlf(lines);
}

std::vector<std::uint8_t> readBytes(const std::filesystem::path& p) {
    const std::string s = test::readFile(p);
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

// Compares the dump with the image block by block: written blocks equal, the others as the flash began.
void expectDump(const std::filesystem::path& dump, const std::filesystem::path& kvr,
                const std::vector<std::uint32_t>& untouched) {
    const auto flash = readBytes(dump);
    ASSERT_EQ(flash.size(), kFlashBytes);
    const FirmwareImage image(readBytes(kvr));
    const sim::SimFlash fresh;
    for (std::size_t k = 0; k < image.blockCount(); ++k) {
        const std::uint32_t a = image.address(k);
        const bool keep = std::find(untouched.begin(), untouched.end(), a) != untouched.end();
        for (std::size_t i = 0; i < kBlockDataBytes; ++i) {
            const std::uint8_t expected =
                keep ? fresh.at(a + static_cast<std::uint32_t>(i)) : image.data(k)[i];
            ASSERT_EQ(flash[a - kFlashFirst + i], expected) << std::hex << a + i;
        }
    }
}

TEST(FirmwareE2E, ConvertThenUploadToTheSimulator) {
    test::FirmwareTempDir dir("e2e-upload");
    test::writeFile(dir / "fw.mot", motText());
    const auto convert = test::runProgram({kCli, "firmware", "convert", (dir / "fw.mot").string()}, 20000);
    ASSERT_EQ(convert.exitCode, 0) << convert.err;
    EXPECT_EQ(convert.err, "mot To kvr file is created successfully!\n");
    const auto check = test::runProgram({kCli, "firmware", "check", (dir / "fw.kvr").string()}, 20000);
    EXPECT_EQ(check.out, "blocks: 5\nrange: 0xA0000..0xFE0FF\n");

    const auto dump = dir / "flash.bin";
    test::SimProcess sim({"--pace", "--flash-out", dump.string()});
    ASSERT_TRUE(sim.ok());
    const auto r = test::runProgram(
        {kCli, "--port", sim.path(), "--yes", "firmware", "upload", (dir / "fw.kvr").string()}, 60000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "model: KVR-38PT\n");
    for (const char* line :
         {"[WARNING] Application has detected KVR-38PT as currently connected sensor.\n",
          "[CONFIRMATION !!] THIS WILL UPDATE THE SENSOR'S FIRMWARE!.\n",
          "\nPreparing to Write. Please Wait.\nWRITING ADDRESS: 0xA0000\nWRITING ADDRESS: 0xA0100\n"
          "WRITING ADDRESS: 0xE0000\n[FIRMWARE UPDATE] UPDATE COMPLETE. \n"})
        EXPECT_NE(r.err.find(line), std::string::npos) << line << "\n---\n" << r.err;
    EXPECT_EQ(r.err.find("ERROR"), std::string::npos) << r.err;
    sim.stop();
    expectDump(dump, dir / "fw.kvr", {0xC0000, 0xFE000});
}

TEST(FirmwareE2E, FaultsByOptionAndControlLineAndTheAdvancedChoice) {
    test::FirmwareTempDir dir("e2e-faults");
    test::writeFile(dir / "fw.kvr", test::imageBytes({0xA0000, 0xA0100, 0xFE000}));
    const auto dump = dir / "flash.bin";
    const auto fifo = dir / "control";
    test::SimProcess sim(
        {"--control", fifo.string(), "--flash-out", dump.string(), "--fw-erase-fail", "AFFFE", "once"});
    ASSERT_TRUE(sim.ok());
    {
        // The simulator opens its control pipe just after it printed the terminal's path.
        int fd = -1;
        for (int tries = 0; fd < 0 && tries < 300; ++tries) {
            fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd < 0) ::usleep(10 * 1000);
        }
        ASSERT_GE(fd, 0);
        const std::string line = "fw-reject-write A0100 once\n";
        ASSERT_EQ(::write(fd, line.data(), line.size()), static_cast<ssize_t>(line.size()));
        ::close(fd);
    }
    // The control thread takes the line at its next poll.
    ::usleep(200 * 1000);
    const auto r = test::runProgram({kCli, "--port", sim.path(), "--yes", "firmware", "upload",
                                     (dir / "fw.kvr").string(), "--advanced", "FE000", "--delay", "5"},
                                    60000);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    // The failed erase, then the rejected write, each restarting the sector; FE000 written as chosen.
    const std::string erase = "--ERROR--Erase-Read-Write-- command: $EAFFFE reply: $EAFFFE1\n";
    const std::string write = "--ERROR--Erase-Read-Write-- command: $WA0100";
    ASSERT_NE(r.err.find(erase), std::string::npos) << r.err;
    EXPECT_LT(r.err.find(erase), r.err.find(write)) << r.err;
    EXPECT_NE(r.err.find("WRITING ADDRESS: 0xFE000\n"), std::string::npos) << r.err;
    sim.stop();
    expectDump(dump, dir / "fw.kvr", {});

    // A start that never answers: the start error, and the line left at 115200.
    test::SimProcess silent({"--fw-start-silent", "2"});
    ASSERT_TRUE(silent.ok());
    const auto failed = test::runProgram(
        {kCli, "--port", silent.path(), "--yes", "firmware", "upload", (dir / "fw.kvr").string()}, 60000);
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_NE(failed.err.find("[ERROR !!] UPDATE ERROR::START CMND\n\nRESTART SENSOR AND TRY AGAIN\n"),
              std::string::npos)
        << failed.err;
    const auto detect = test::runProgram({kCli, "--port", silent.path(), "detect"}, 20000);
    EXPECT_NE(detect.out.find("baud: 115200\n"), std::string::npos) << detect.out;
}

TEST(FirmwareE2E, CancelWritesTheCancelOnTheLine) {
    test::FirmwareTempDir dir("e2e-cancel");
    const auto log = dir / "sent.log";
    test::SimProcess sim({"--log", log.string()});
    ASSERT_TRUE(sim.ok());
    const auto r = test::runProgram({kCli, "--port", sim.path(), "firmware", "cancel"}, 20000);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    ::usleep(200 * 1000);
    EXPECT_EQ(test::readFile(log), "$ \n");
}

}  // namespace
}  // namespace avz
