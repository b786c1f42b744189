// UpdateExchange on virtual time against the simulated sensor: the judgement of each command's reply, the
// time-outs, the waits after a command, the read-back and the reply assembly.
#include "firmware/update_exchange.h"

#include <gtest/gtest.h>

#include <deque>

#include "firmware/firmware_rig.h"

namespace avz {
namespace {

// Cycles through the 64 characters starting at '0', so the 384-character payload is printable and
// varies along its length.
const std::string kData384 = [] {
    std::string s;
    for (int i = 0; i < 384; ++i) s += static_cast<char>('0' + i % 64);
    return s;
}();
// Serves both as a write command and as the reference that read-back replies are compared against.
const std::string kWrite = "$WA0100" + kData384 + "\n";

// Each case feeds one reply to evaluateUpdateReply; "after noise" cases show the echo is searched
// for in the start reply but not in the write reply, where leading noise fails.
TEST(UpdateVerdict, PositionsCountFromTheReplysStart) {
    const struct {
        const char* name;
        std::string command;
        int n;
        std::string reply;
        std::string reference;
        int result;
        const char* errorTitle;
    } kCases[] = {
        {"prepare digit", "$P\n", 3, "$P3", "", 3, nullptr},
        {"prepare zero", "$P\n", 3, "$P0", "", 0, nullptr},
        {"prepare not a digit", "$P\n", 3, "$Px", "", 1, nullptr},
        {"prepare too short", "$P\n", 3, "$P", "", 1, nullptr},
        {"start", "$CS\n", 4, "$CS0", "", 0, nullptr},
        {"start after noise", "$CS\n", 4, "ab$CS0", "", 0, nullptr},
        {"start status 1", "$CS\n", 4, "$CS1", "", 1, nullptr},
        {"start cut short", "$CS\n", 4, "$CS", "", 1, nullptr},
        {"erase", "$EAFFFE\n", 7, "$EAFFFE0", "", 0, nullptr},
        {"erase status at 6 is not read", "$EAFFFE\n", 7, "$EAFFF00", "", 0, nullptr},
        {"erase status 1", "$EAFFFE\n", 7, "$EAFFFE1", "", 1, kLogEraseReadWrite},
        {"erase other address", "$EAFFFE\n", 7, "$EBFFFE0", "", 1, kLogEraseReadWrite},
        {"erase cut short", "$EAFFFE\n", 7, "$EAFFFE", "", 1, kLogEraseReadWrite},
        {"write", kWrite, 7, "$WA01000", "", 0, nullptr},
        {"write echo after noise", kWrite, 7, "x$WA01000", "", 1, kLogEraseReadWrite},
        {"end", "$CE\n", 4, "$CE0", "", 0, nullptr},
        {"end status 1", "$CE\n", 4, "$CE1", "", 1, kLogEnd},
        {"end cut short", "$CE\n", 4, "$CE", "", 1, kLogEnd},
        {"read back", "$RA0100\n", 7, "$RA01000" + kData384, kWrite, 0, nullptr},
        {"read back wrong in the last character", "$RA0100\n", 7, "$RA01000" + kData384.substr(0, 383) + "x",
         kWrite, 1, kLogCrossCheck},
        {"read back short", "$RA0100\n", 7, "$RA01000" + kData384.substr(0, 383), kWrite, 1, kLogCrossCheck},
        {"read without reference", "$RA0100\n", 7, "$RA01000", "", 0, nullptr},
    };
    for (const auto& c : kCases) {
        const UpdateVerdict v = evaluateUpdateReply(c.command, c.n, c.reply, c.reference);
        EXPECT_EQ(v.result, c.result) << c.name;
        // A null title is compared as an empty string, so cases without a logged error expect
        // none.
        EXPECT_STREQ(v.errorTitle ? v.errorTitle : "", c.errorTitle ? c.errorTitle : "") << c.name;
        // The mismatch flag must be set exactly for the cross-check cases, compared by pointer to
        // the shared title constant.
        EXPECT_EQ(v.dataMismatch, c.errorTitle == kLogCrossCheck) << c.name;
    }
    // The write echo keeps only its first four characters; the read echo is the command without
    // its line feed.
    EXPECT_EQ(updateEcho(kWrite), "$WA0");
    EXPECT_EQ(updateEcho("$RA0100\n"), "$RA0100");
    EXPECT_EQ(updateEcho(kAbortCommand), "$ \n$P");
}

TEST(UpdateExchange, EachCommandAgainstTheSensor) {
    test::FirmwareRig rig;
    auto ctx = rig.exchangeContext();
    // Makes every recorded reply land in host.received, which the checks at the end rely on.
    rig.host.receiveShown = true;
    EXPECT_EQ(UpdateExchange(ctx, kPrepareCommand, 3), 3);
    // Not in update mode yet: erase and end are refused by the sensor.
    EXPECT_EQ(UpdateExchange(ctx, eraseCommand(0xAFFFE), 7), 1);
    EXPECT_EQ(UpdateExchange(ctx, kEndCommand, 4), 1);
    EXPECT_EQ(rig.host.errors, (std::vector<std::string>{kLogEraseReadWrite, kLogEnd}));
    // The logged text joins the title, the command as written and the reply, each followed by CR
    // LF pairs.
    EXPECT_EQ(rig.host.errorTexts[1], "--ERROR--End\r\n$CE\n\r\n\r\n$CE1\r\n\r\n");
    // Start puts the sensor in update mode, after which the same erase and end are accepted.
    EXPECT_EQ(UpdateExchange(ctx, kStartCommand, 4), 0);
    EXPECT_EQ(UpdateExchange(ctx, eraseCommand(0xAFFFE), 7), 0);
    std::uint8_t data[256];
    for (int i = 0; i < 256; ++i) data[i] = static_cast<std::uint8_t>(i);
    const std::string write = writeCommand(0xA0000, data);
    EXPECT_EQ(UpdateExchange(ctx, write, 7), 0);
    // Passing the write command as reference makes the read-back compare the returned data with
    // what was written.
    EXPECT_EQ(UpdateExchange(ctx, readCommand(0xA0000), 7, write), 0);
    EXPECT_EQ(rig.sensor.flash().at(0xA0001), 1);
    EXPECT_EQ(UpdateExchange(ctx, kEndCommand, 4), 0);
    EXPECT_EQ(rig.host.errors.size(), 2u);
    EXPECT_TRUE(rig.dialogs.shown.empty());
    // Every accepted reply went to the receive pane, in joined form.
    ASSERT_EQ(rig.host.received.size(), 8u);
    // Entries follow call order across all eight exchanges, so index 6 is the read-back.
    EXPECT_EQ(rig.host.received[0], "$P3");
    EXPECT_EQ(rig.host.received[6], "$RA00000" + encodeBlockData(data));
}

TEST(UpdateExchange, StartIsRefusedAtAnotherSpeed) {
    sim::SimOptions options;
    options.baud = 57600;
    test::FirmwareRig rig(options);
    auto ctx = rig.exchangeContext();
    // At 57600 baud, start returns 1 and the sensor never enters update mode.
    EXPECT_EQ(UpdateExchange(ctx, kStartCommand, 4), 1);
    EXPECT_FALSE(rig.sensor.flash().updateMode());
}

// Start's time-out has its own result and logs nothing; the other commands return 1 and log
// kLogTimeOut.
TEST(UpdateExchange, TimeOutsAfterThreeSeconds) {
    test::FirmwareRig rig;
    rig.sensor.setSilentCommand("$", 0);
    auto ctx = rig.exchangeContext();
    const struct {
        std::string command;
        int n;
        int result;
        bool logged;
    } kCases[] = {{kStartCommand, 4, kUpdateStartTimedOut, false},
                  {kPrepareCommand, 3, 1, true},
                  {eraseCommand(0xAFFFE), 7, 1, true},
                  {kEndCommand, 4, 1, true}};
    for (const auto& c : kCases) {
        rig.host.errors.clear();
        const std::int64_t start = rig.pump.nowMs();
        EXPECT_EQ(UpdateExchange(ctx, c.command, c.n), c.result) << c.command;
        const std::int64_t took = rig.pump.nowMs() - start;
        EXPECT_GE(took, 3000) << c.command;
        // Time is the rig's virtual clock, so the slack over three seconds only covers the
        // post-command wait and polling.
        EXPECT_LE(took, 3000 + 100 + 10 + 5) << c.command;
        EXPECT_EQ(rig.host.errors,
                  c.logged ? std::vector<std::string>{kLogTimeOut} : std::vector<std::string>{})
            << c.command;
    }
    // The abort's echo holds a line feed, which no reply keeps: it always ends by its time-out, even when the
    // sensor answers its "$P".
    rig.sensor.setSilentCommand("", 0);
    rig.host.errors.clear();
    const std::int64_t start = rig.pump.nowMs();
    // The abort waits out the full three seconds and logs a time-out, as the comment above
    // explains.
    EXPECT_EQ(UpdateExchange(ctx, kAbortCommand, 6), 1);
    EXPECT_GE(rig.pump.nowMs() - start, 3000);
    EXPECT_EQ(rig.host.errors, std::vector<std::string>{kLogTimeOut});
}

// The wait is a base per model and command plus the host delay: KVR-38PT with delay 50 waits 100 +
// 50 = 150 ms after start, while LDM-PT ends with 0 + 40 = 40 ms.
TEST(UpdateExchange, WaitsAfterTheCommandByModelAndDelay) {
    const struct {
        std::string model;
        int delayMs;
        std::string command;
        std::int64_t waitMs;
    } kCases[] = {
        {"KVR-38PT", 0, kStartCommand, 100},     {"KVR-38PTD-62", 0, kStartCommand, 100},
        {"KVR-38PT-62", 0, kStartCommand, 100},  {"KVR-W61", 0, kStartCommand, 100},
        {"KVR-17HC", 0, kStartCommand, 100},     {"LDM-PT", 0, kStartCommand, 0},
        {"KVR-17HC-D", 0, kStartCommand, 0},     {"LDM-PT", 0, kPrepareCommand, 10},
        {"KVR-38PT", 0, kPrepareCommand, 10},    {"LDM-PT", 20, kPrepareCommand, 30},
        {"KVR-38PT", 50, kStartCommand, 150},    {"LDM-PT", 40, kEndCommand, 40},
        {"LDM-PT", 5, eraseCommand(0xAFFFE), 5},
    };
    for (const auto& c : kCases) {
        test::FirmwareRig rig;
        rig.host.model = c.model;
        rig.host.delayMs = c.delayMs;
        auto ctx = rig.exchangeContext();
        // The result is ignored; only the time of the first look at the line is checked.
        UpdateExchange(ctx, c.command, 4);
        ASSERT_FALSE(rig.tap.firstLookMs.empty());
        // The first look at the line comes after the wait and the first turn's poll.
        const int pollMs = c.command[1] == 'E' ? 1 : 5;
        EXPECT_EQ(rig.tap.firstLookMs[0], c.waitMs + pollMs) << c.model << " " << c.command;
    }
}

TEST(UpdateExchange, ReadBackWrongInItsLastCharacter) {
    test::FirmwareRig rig;
    auto ctx = rig.exchangeContext();
    ASSERT_EQ(UpdateExchange(ctx, kStartCommand, 4), 0);
    ASSERT_EQ(UpdateExchange(ctx, eraseCommand(0xAFFFE), 7), 0);
    std::uint8_t data[256] = {};
    // A nonzero last byte makes the corrupted read differ from the written data.
    data[255] = 0x12;
    const std::string write = writeCommand(0xA0100, data);
    ASSERT_EQ(UpdateExchange(ctx, write, 7), 0);
    // Corrupts the next read of block 0xA0100; the reply must then fail the cross-check and show
    // the plain mismatch box.
    rig.sensor.firmwareFaults().corruptRead = {true, 0xA0100, false};
    EXPECT_EQ(UpdateExchange(ctx, readCommand(0xA0100), 7, write), 1);
    EXPECT_EQ(rig.dialogs.shown,
              (std::vector<test::Shown>{{kDataMismatch, kPlainCaption, Buttons::Ok, Icon::None}}));
    EXPECT_EQ(rig.host.errors, std::vector<std::string>{kLogCrossCheck});
    // The 35 characters are the title, CR LF, the read command with its line feed, then CR.
    EXPECT_EQ(rig.host.errorTexts[0].substr(0, 35), "--ERROR IN cross-check--\r\n$RA0100\n\r");
    // The fault was for one read: the next one matches.
    EXPECT_EQ(UpdateExchange(ctx, readCommand(0xA0100), 7, write), 0);
}

// A line that delivers scripted bytes once the command is written, for the assembly rules.
class ScriptedLine : public Port {
public:
    // Stands in for the serial port so a test controls exactly which bytes arrive and in what
    // chunks.
    explicit ScriptedLine(std::string reply) : m_reply(std::move(reply)) {}
    bool isOpen() const override { return true; }
    // Each write replaces the queue with the whole reply, discarding anything still unread.
    void write(std::string_view) override { m_queue = m_reply; }
    // Reports at most 7 bytes at a time, so the exchange has to assemble a reply over several
    // reads.
    int available() override { return static_cast<int>(std::min<std::size_t>(m_queue.size(), 7)); }
    int read(char* buf, int n) override {
        const auto k = std::min<std::size_t>(static_cast<std::size_t>(n), m_queue.size());
        m_queue.copy(buf, k);
        m_queue.erase(0, k);
        return static_cast<int>(k);
    }
    void purgeInput() override {}
    void purgeOutput() override {}

private:
    std::string m_reply;
    std::string m_queue;
};

// The stale "$R00000" reply lacks the "$CE" echo and is skipped; the NUL status becomes '0',
// giving "$CE0".
TEST(UpdateExchange, AssemblySkipsRepliesWithoutTheEchoAndKeepsNulAsZero) {
    test::ClosingPump pump;
    test::ScriptedDialogs dialogs;
    // This port only satisfies RecordingHost's constructor; its clock reads the pump's virtual
    // time.
    sim::SimulatedPort unused{[&pump] { return pump.nowMs(); }};
    test::RecordingHost host(unused, pump);
    host.receiveShown = true;
    // A stale reply first, then the end command's reply with its status as a NUL byte.
    ScriptedLine line(std::string("$R00000\n1\n\n$CE\n") + std::string(1, '\0') + "\n\n");
    // Model LDM-PT with delay 0 means no wait before the reads start.
    UpdateExchangeContext ctx{line, pump, dialogs, host, "LDM-PT", 0};
    EXPECT_EQ(UpdateExchange(ctx, kEndCommand, 4), 0);
    EXPECT_EQ(host.received, std::vector<std::string>{"$CE0"});
    // A reply that ends right after its echo fails; nothing beyond its end is read.
    ScriptedLine split("$P\n\n");
    UpdateExchangeContext ctx2{split, pump, dialogs, host, "LDM-PT", 0};
    EXPECT_EQ(UpdateExchange(ctx2, kPrepareCommand, 3), 1);
}

TEST(UpdateExchange, EndsQuietlyWhenTheProgramCloses) {
    test::FirmwareRig rig;
    rig.sensor.setSilentCommand("$", 0);
    // Runs during event pumping and sets closing once virtual time passes 500 ms.
    rig.pump.onEvents([&] {
        if (rig.pump.nowMs() > 500) rig.pump.closing = true;
    });
    auto ctx = rig.exchangeContext();
    // The exchange stops before its three-second time-out, returning 1 with nothing logged or
    // shown.
    EXPECT_EQ(UpdateExchange(ctx, kEndCommand, 4), 1);
    EXPECT_LT(rig.pump.nowMs(), 600);
    EXPECT_TRUE(rig.host.errors.empty());
    EXPECT_TRUE(rig.dialogs.shown.empty());
}

}  // namespace
}  // namespace avz
