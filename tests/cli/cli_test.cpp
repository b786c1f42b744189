// avuzevi-cli: global options, usage errors and the port list.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cli/cli.h"
#include "cli/cli_io.h"
#include "cli/console_dialogs.h"

namespace avz::cli {
namespace {

// Owns two temporary files for its lifetime and closes them in the destructor. read rewinds first,
// so each call returns the whole content from the start.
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
    // Each call builds a new CliIo on the same files. systemPorts returns a fixed list, so "ports"
    // output does not depend on the machine's devices.
    CliIo io() {
        CliIo io;
        io.in = nullptr;
        io.out = out;
        io.err = err;
        io.systemPorts = [] { return std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyACM0"}; };
        return io;
    }
};

TEST(Cli, PortsInMenuOrder) {
    Captured c;
    EXPECT_EQ(run({"--port", "/dev/mine", "ports"}, c.io()), 0);
    // The --port given comes first, then the system ports in the order the lambda returns them.
    EXPECT_EQ(Captured::read(c.out), "/dev/mine\n/dev/ttyUSB0\n/dev/ttyACM0\n");
}

TEST(Cli, UsageErrorsExit2) {
    // Among the cases: no arguments, an unknown command, a non-numeric timeout, an extra argument,
    // an unknown option, send without a port, and scan with an unknown --scans or a count of 0.
    const std::vector<std::vector<std::string>> cases = {
        {}, {"bogus"}, {"--baud", "9600", "ports"}, {"--timeout", "x", "ports"}, {"send"}, {"ports", "extra"},
        {"--nonsense", "ports"}, {"send", "V\\n"} /* no port */, {"scan", "--scans", "3"}, {"scan", "--count", "0"},
        {"detect", "extra"}};
    for (const auto& args : cases) {
        Captured c;
        // Guards args[0] against the empty case.
        EXPECT_EQ(run(args, c.io()), 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(Captured::read(c.err).find("usage:"), std::string::npos);
    }
}

// parseIoCommand takes the arguments after "io", while run below takes them with "io" in front.
TEST(Cli, IoArgumentsAndTheirUsageErrors) {
    IoCommand c;
    std::string why;
    ASSERT_TRUE(parseIoCommand({"set", "input1=on", "input5=off", "output3=off", "output1=auto"}, c, why));
    EXPECT_EQ(c.kind, IoCommand::Kind::Set);
    EXPECT_EQ(overrideCommand(c.boxes), "$IW9101\n");
    IoCommand m;
    ASSERT_TRUE(parseIoCommand({"malfunction", "on"}, m, why));
    EXPECT_EQ(malfunctionCommand(m.malfunction), "$IT1\n");
    IoCommand n;
    ASSERT_TRUE(parseIoCommand({"--count", "3"}, n, why));
    EXPECT_EQ(n.kind, IoCommand::Kind::Report);
    EXPECT_EQ(n.count, 3);
    // Rejected: a count of 0 or no count at all, input0, a value other than on or off, output4, an
    // assignment without "=", malfunction with no value, release with an extra word, and an
    // unknown subcommand.
    const std::vector<std::vector<std::string>> bad = {
        {"io", "--count", "0"},      {"io", "--count"},           {"io", "set", "input0=on"},
        {"io", "set", "input1=yes"}, {"io", "set", "output4=on"}, {"io", "set", "input1"},
        {"io", "malfunction"},       {"io", "release", "now"},    {"io", "bogus"}};
    for (const auto& args : bad) {
        Captured cap;
        EXPECT_EQ(run(args, cap.io()), 2) << args.back();
        EXPECT_NE(Captured::read(cap.err).find("usage:"), std::string::npos);
    }
}

TEST(Cli, HelpListsTheCommands) {
    Captured c;
    EXPECT_EQ(run({"--help"}, c.io()), 0);
    const std::string help = Captured::read(c.out);
    EXPECT_NE(help.find("ports"), std::string::npos);
    EXPECT_NE(help.find("send TEXT"), std::string::npos);
    EXPECT_NE(help.find("scan [--count N]"), std::string::npos);
}

// The first constructor argument true stands for --yes, so each box gets the affirmative answer
// for its buttons. The caption is printed in brackets, except kPlainCaption, which prints only the
// text.
TEST(Cli, MessagesPrintTheirCaptionInBracketsButPlainBoxesTheTextAlone) {
    struct Case {
        const char* caption;
        Buttons buttons;
        Answer answer;  // with --yes
        const char* printed;
    };
    const Case cases[] = {
        {"DETECTION ERROR", Buttons::Ok, Answer::Ok, "[DETECTION ERROR] Incompatible Sensor\n"},
        {"WARNING", Buttons::YesNo, Answer::Yes, "[WARNING] Incompatible Sensor\n"},
        {kPlainCaption, Buttons::Ok, Answer::Ok, "Incompatible Sensor\n"},
    };
    for (const Case& k : cases) {
        Captured c;
        ConsoleDialogs dialogs(true, nullptr, c.err);
        EXPECT_EQ(dialogs.message("Incompatible Sensor", k.caption, k.buttons, Icon::Error), k.answer);
        EXPECT_EQ(Captured::read(c.err), k.printed);
    }
}

// With --yes off and input from a file that is not a terminal, a question gets No or Cancel. A
// line then says why and names the answer --yes would give; an OK-only box adds no line.
TEST(Cli, WithoutATerminalQuestionsAreAnsweredNoOrCancelAndSaySo) {
    struct Case {
        Buttons buttons;
        Answer answer;
        const char* said;  // the line after the question
    };
    const Case cases[] = {
        {Buttons::Ok, Answer::Ok, ""},
        {Buttons::YesNo, Answer::No, "(answered No: no terminal; pass --yes to answer Yes)\n"},
        {Buttons::OkCancel, Answer::Cancel, "(answered Cancel: no terminal; pass --yes to answer OK)\n"},
        {Buttons::YesNoCancel, Answer::Cancel, "(answered Cancel: no terminal; pass --yes to answer Yes)\n"},
    };
    for (const Case& k : cases) {
        Captured c;
        std::FILE* notATerminal = std::tmpfile();
        ConsoleDialogs dialogs(false, notATerminal, c.err);
        EXPECT_EQ(dialogs.message("Continue?", "WARNING", k.buttons, Icon::Warning), k.answer);
        EXPECT_EQ(Captured::read(c.err), std::string("[WARNING] Continue?\n") + k.said);
        std::fclose(notATerminal);
    }
}

// "\\n" becomes a newline and "\\\\" a single backslash. An unknown escape such as "\\q" stays as
// written, so the input gives V, newline, $G, newline, \x\q.
TEST(Cli, EscapesExpand) { EXPECT_EQ(expandEscapes("V\\n$G\\n\\\\x\\q"), "V\n$G\n\\x\\q"); }

}  // namespace
}  // namespace avz::cli
