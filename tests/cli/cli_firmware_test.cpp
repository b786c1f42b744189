// avuzevi-cli "firmware": convert and check from a shell, their output and exit codes, and the usage errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cli/cli.h"
#include "firmware/firmware_fixtures.h"

namespace avz::cli {
namespace {

struct Captured {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ~Captured() {
        std::fclose(out);
        std::fclose(err);
    }
    static std::string read(std::FILE* f) {
        std::rewind(f);
        std::string s;
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) s.append(buf, n);
        return s;
    }
    CliIo io() {
        CliIo io;
        io.in = nullptr;
        io.out = out;
        io.err = err;
        io.systemPorts = [] { return std::vector<std::string>{}; };
        return io;
    }
};

// Converts a Motorola file, converts it a second time, checks the image the first run left, then
// feeds a file with no closing S8 record and a 300-byte image of zeros, checking each exit code
// and output stream.
TEST(CliFirmware, ConvertThenCheck) {
    test::FirmwareTempDir dir("cli-convert");
    const auto mot = dir / "fw.mot";
    // Two S2 records 0x200 apart and the S8 terminator, with CRLF line ends; the image made from
    // them is checked later as fw.kvr beside the input.
    test::writeFile(mot, test::crlf({test::s2(0xA0000, {1}), test::s2(0xA0200, {2}), test::kS8}));
    {
        Captured c;
        // A successful convert reports on stderr, not stdout, and leaves stdout empty.
        EXPECT_EQ(run({"firmware", "convert", mot.string()}, c.io()), 0);
        EXPECT_EQ(Captured::read(c.err), "mot To kvr file is created successfully!\n");
        EXPECT_EQ(Captured::read(c.out), "");
    }
    {
        Captured c;
        // The same input converted again while the first run's fw.kvr is still in the folder exits
        // 1 with the save message.
        EXPECT_EQ(run({"firmware", "convert", mot.string()}, c.io()), 1);
        EXPECT_EQ(Captured::read(c.err), "Could not save KVR file\n");
    }
    {
        Captured c;
        EXPECT_EQ(run({"firmware", "check", (dir / "fw.kvr").string()}, c.io()), 0);
        // The range runs from the first block's start to the end of the last block: 0xA0200 +
        // 0x100 - 1 = 0xA02FF, so a gap between blocks still counts toward the range.
        EXPECT_EQ(Captured::read(c.out), "blocks: 2\nrange: 0xA0000..0xA02FF\n");
    }
    // Only an S2 record, with no S8 terminator: convert refuses it with exit 1.
    test::writeFile(dir / "bad.mot", test::crlf({test::s2(0xA0000, {1})}));
    {
        Captured c;
        EXPECT_EQ(run({"firmware", "convert", (dir / "bad.mot").string()}, c.io()), 1);
        EXPECT_EQ(Captured::read(c.err), "ERROR 15 ::TRY AGAIN\n");
    }
    // 300 zero bytes: check exits 1 and prints no statistics on stdout.
    test::writeFile(dir / "short.kvr", std::vector<std::uint8_t>(300, 0));
    {
        Captured c;
        EXPECT_EQ(run({"firmware", "check", (dir / "short.kvr").string()}, c.io()), 1);
        EXPECT_EQ(Captured::read(c.err), "DATA Matching Failure\n");
        EXPECT_EQ(Captured::read(c.out), "");
    }
}

TEST(CliFirmware, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"firmware"},
        {"firmware", "convert"},
        {"firmware", "check", "a", "b"},
        {"firmware", "flash"},
        {"firmware", "upload"},
        {"firmware", "upload", "x.kvr", "--delay", "15"},
        {"firmware", "upload", "x.kvr", "--advanced", "C0000,B0000"},
        {"firmware", "upload", "x.kvr", "--bogus"},
        {"firmware", "cancel"},  // no port
        {"firmware", "cancel", "extra"}};
    // Each malformed line must exit 2 and print a usage text on stderr; args.back() names the
    // failing case.
    for (const auto& args : cases) {
        Captured c;
        EXPECT_EQ(run(args, c.io()), 2) << args.back();
        EXPECT_NE(Captured::read(c.err).find("usage:"), std::string::npos) << args.back();
    }
    Captured c;
    // --help exits 0 and writes its synopsis to stdout, which must list every firmware subcommand.
    EXPECT_EQ(run({"--help"}, c.io()), 0);
    const std::string help = Captured::read(c.out);
    for (const char* line : {"firmware convert IN.mot", "firmware check IMAGE.kvr",
                             "firmware upload IMAGE.kvr [--advanced LIST] [--delay MS]", "firmware cancel"})
        EXPECT_NE(help.find(line), std::string::npos) << line;
}

}  // namespace
}  // namespace avz::cli
