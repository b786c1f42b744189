// The simulated sensor's FRAM block: the read reply's form, writes kept only on "$FC0" (shared with the area
// blocks: the block written last is the one stored), the error code, and the faults by control line.
#include "sim/sim_fram.h"

#include <gtest/gtest.h>

#include <functional>

#include "link/codings.h"
#include "link/reply_assembler.h"
#include "sim/simulated_sensor.h"

namespace avz::sim {
namespace {

// Feeds the sensor's raw output to a Blocking-mode assembler and returns the reply it hands out,
// or an empty string if none came. The assertions below expect the echo and status joined without
// line feeds, for example command + "0".
std::string joined(const std::string& sent) {
    std::string out;
    ReplyAssembler a(ReplyAssembler::Mode::Blocking);
    // The callback overwrites `out`, so if the assembler hands out more than one reply, only the
    // last is kept.
    a.feed(sent, [&out](std::string_view r) { out.assign(r); });
    return out;
}

// Each 16-bit word becomes three characters through encode3, so a 64-word block gives the
// 192-character payload that the read and write lines carry.
std::string payloadOf(const SimFramStore::Block& b) {
    std::string s;
    for (const std::uint16_t w : b) s += encode3(w);
    return s;
}

// Splits the line at single spaces and passes the words to applyFramControl. Consecutive spaces
// yield empty words. An empty result means the line was accepted, and a non-empty string means it
// was refused.
std::string control(SimulatedSensor& s, const std::string& line) {
    std::vector<std::string> words;
    std::size_t p = 0;
    while (p < line.size()) {
        const std::size_t e = line.find(' ', p);
        words.push_back(line.substr(p, e == std::string::npos ? std::string::npos : e - p));
        p = e == std::string::npos ? line.size() : e + 1;
    }
    const auto r = applyFramControl(words, s);
    // A null result means the line was not recognised at all. It is mapped to a non-empty text so
    // that callers can test every case with one comparison to "".
    return r ? *r : "not a FRAM line";
}

TEST(SimFram, ReadReplyIsTheBlockInLinesOf64) {
    SimulatedSensor s;
    const std::string sent = s.receive("$FR00\n", 19200, 0);
    // "$FR00\n0\n" + 192 characters in lines of 64 + "\n\n".
    const auto& b = s.fram().block("KVR-38PT");
    const std::string p = payloadOf(b);
    // The reply is the echo, the status "0", then the payload split at characters 0, 64 and 128,
    // and finally an empty line.
    EXPECT_EQ(sent, "$FR00\n0\n" + p.substr(0, 64) + "\n" + p.substr(64, 64) + "\n" + p.substr(128) + "\n\n");
    // "$FR00" (5) + status (1) + payload (192) = 198 joined characters, and the reader's line feed
    // makes 199.
    EXPECT_EQ(joined(sent).size() + 1, 199u);  // with the line feed the reader appends
    EXPECT_EQ(b[41], 0x33cd);
    EXPECT_EQ(b[60], 0x000a);
    EXPECT_EQ(b[63], 0x0000);
    EXPECT_EQ(b[0], 0x0000);
    EXPECT_EQ(b[1], 0xffff);
    EXPECT_EQ(b[2], 0x1234);
}

TEST(SimFram, WrittenBlockIsStoredOnlyOnConfirmAndTheLastWrittenBlockWins) {
    SimulatedSensor s;
    SimFramStore::Block next = s.fram().block("KVR-38PT");
    next[5] = 0xbeef;
    const std::string command = "$FW00" + payloadOf(next);
    // The write is echoed with status 0, but the stored block is not changed until a confirm.
    EXPECT_EQ(joined(s.receive(command + "\n", 19200, 0)), command + "0");
    // "$FC1" is answered with status 0 yet stores nothing, as the next check shows.
    EXPECT_EQ(joined(s.receive("$FC1\n", 19200, 0)), "$FC10");
    EXPECT_NE(s.fram().block("KVR-38PT")[5], 0xbeef);
    // The block is written again so that a "$FC0" confirm has something pending.
    s.receive(command + "\n", 19200, 0);
    EXPECT_EQ(joined(s.receive("$FC0\n", 19200, 0)), "$FC00");
    EXPECT_EQ(s.fram().block("KVR-38PT")[5], 0xbeef);
    // Exactly one store has happened, even though two writes and two confirms were sent.
    EXPECT_EQ(s.fram().stored(), 1);

    // An area block written after the FRAM block is what "$FC0" stores; the FRAM block is dropped.
    next[5] = 0x1111;
    s.receive("$FW00" + payloadOf(next) + "\n", 19200, 0);
    const std::string area(192, '3');
    // This area write replaces the pending FRAM write, so the 0x1111 word never reaches the FRAM
    // block.
    s.receive("$FW11" + area + "\n", 19200, 0);
    EXPECT_EQ(joined(s.receive("$FC0\n", 19200, 0)), "$FC00");
    EXPECT_EQ(s.areas().block("KVR-38PT", 1), area);
    EXPECT_EQ(s.fram().block("KVR-38PT")[5], 0xbeef);
    // The previous confirm consumed the pending write, so a second "$FC0" gets status 1.
    EXPECT_EQ(joined(s.receive("$FC0\n", 19200, 0)), "$FC01") << "nothing pending";
    // And the other way round.
    s.receive("$FW12" + area + "\n", 19200, 0);
    s.receive("$FW00" + payloadOf(next) + "\n", 19200, 0);
    s.receive("$FC0\n", 19200, 0);
    EXPECT_EQ(s.fram().block("KVR-38PT")[5], 0x1111);
    EXPECT_NE(s.areas().block("KVR-38PT", 2), area);

    // A payload outside the coding, or short, is refused and leaves nothing pending.
    std::string bad = payloadOf(next);
    // Replacing one character with one outside the coding makes the whole payload invalid.
    bad[3] = 'A';
    EXPECT_EQ(joined(s.receive("$FW00" + bad + "\n", 19200, 0)), "$FW00" + bad + "1");
    // Dropping the first character leaves 191 characters, one short of a block. Both refusals echo
    // the line with status 1.
    EXPECT_EQ(joined(s.receive("$FW00" + bad.substr(1) + "\n", 19200, 0)), "$FW00" + bad.substr(1) + "1");
    // Neither refused write left anything pending, so the confirm fails.
    EXPECT_EQ(joined(s.receive("$FC0\n", 19200, 0)), "$FC01");
}

TEST(SimFram, SaveErrorCodeInWord63StoresTheErrorCode) {
    SimulatedSensor s;
    SimFramStore::Block next = s.fram().block("KVR-38PT");
    next[63] = 0x50df;
    // An empty code sends no control line, which shows the default code 0x0000. "0a1b" then sets
    // the code, and word 63 holds 0x0a1b after the store.
    for (const auto& [code, expected] : {std::pair{"", 0x0000}, std::pair{"0a1b", 0x0a1b}}) {
        if (*code) {
            EXPECT_EQ(control(s, std::string("fram-error-code ") + code), "");
        }
        s.receive("$FW00" + payloadOf(next) + "\n", 19200, 0);
        s.receive("$FC0\n", 19200, 0);
        EXPECT_EQ(s.fram().block("KVR-38PT")[63], expected);
    }
    // Only the value 0x50df in word 63 is replaced on a store.
    next[63] = 0x1234;  // any other value is stored as written
    s.receive("$FW00" + payloadOf(next) + "\n", 19200, 0);
    s.receive("$FC0\n", 19200, 0);
    EXPECT_EQ(s.fram().block("KVR-38PT")[63], 0x1234);
}

TEST(SimFram, FaultsByControlLine) {
    SimulatedSensor s;
    // The healthy joined read reply, which each fault below is compared against.
    const std::string good = joined(s.receive("$FR00\n", 19200, 0));
    struct Case {
        const char* on;
        const char* off;
        std::function<void(const std::string&)> check;
    };
    const std::vector<Case> reads = {
        {"fram-read-status 1", "fram-read-status off",
         [&](const std::string& r) { EXPECT_EQ(r, "$FR001" + good.substr(6)); }},
        {"fram-read-short on", "fram-read-short off",
         [&](const std::string& r) { EXPECT_EQ(r, good.substr(0, 197)); }},
        {"fram-read-corrupt on", "fram-read-corrupt off",
         [&](const std::string& r) {
             ASSERT_EQ(r.size(), good.size());
             EXPECT_NE(r, good);
             // Offset 6 skips the echo and status, and offset 30 skips 10 words of three
             // characters each.
             EXPECT_GT(r[6 + 30], '?');  // the first character of word 10 carries more than 4 bits
         }},
    };
    // Each case switches its fault on, checks one read, switches it off, and checks that the next
    // read equals the healthy reply again.
    for (const Case& c : reads) {
        EXPECT_EQ(control(s, c.on), "") << c.on;
        c.check(joined(s.receive("$FR00\n", 19200, 0)));
        EXPECT_EQ(control(s, c.off), "") << c.off;
        EXPECT_EQ(joined(s.receive("$FR00\n", 19200, 0)), good) << c.off;
    }

    SimFramStore::Block next = s.fram().block("KVR-38PT");
    next[7] = 0x7777;
    next[8] = 0x8888;
    const std::string command = "$FW00" + payloadOf(next);
    EXPECT_EQ(control(s, "fram-write-reject on"), "");
    EXPECT_EQ(joined(s.receive(command + "\n", 19200, 0)), command + "1");
    EXPECT_EQ(control(s, "fram-write-reject off"), "");
    EXPECT_EQ(control(s, "fram-echo-corrupt on"), "");
    const std::string echo = joined(s.receive(command + "\n", 19200, 0));
    // The corrupted echo keeps its length and still ends in status 0; only the echoed command
    // differs.
    EXPECT_EQ(echo.size(), command.size() + 1);
    EXPECT_NE(echo.substr(0, command.size()), command);
    EXPECT_EQ(echo.back(), '0');
    EXPECT_EQ(control(s, "fram-echo-corrupt off"), "");
    EXPECT_EQ(control(s, "fram-confirm-fail on"), "");
    s.receive(command + "\n", 19200, 0);
    EXPECT_EQ(joined(s.receive("$FC0\n", 19200, 0)), "$FC01");
    // Because the confirm failed, word 7 keeps its old value.
    EXPECT_NE(s.fram().block("KVR-38PT")[7], 0x7777);
    EXPECT_EQ(control(s, "fram-confirm-fail off"), "");
    // With word 8 stuck, a store writes every other word but leaves word 8 unchanged, as the next
    // checks show.
    EXPECT_EQ(control(s, "fram-stuck 8"), "");
    s.receive(command + "\n", 19200, 0);
    EXPECT_EQ(joined(s.receive("$FC0\n", 19200, 0)), "$FC00");
    EXPECT_EQ(s.fram().block("KVR-38PT")[7], 0x7777);
    EXPECT_NE(s.fram().block("KVR-38PT")[8], 0x8888);
    // This control line sets the stored word directly, with no write or confirm.
    EXPECT_EQ(control(s, "fram-word 9 abcd"), "");
    EXPECT_EQ(s.fram().block("KVR-38PT")[9], 0xabcd);

    // Each line must be refused: an index past word 63, a value with too many digits, a
    // non-hexadecimal value, a bad index or switch word, a status that is not accepted, a missing
    // argument, and an unknown name.
    for (const char* refused :
         {"fram-word 64 0000", "fram-word 1 12345", "fram-word 1 zz", "fram-stuck x", "fram-read-short maybe",
          "fram-read-status 12", "fram-error-code", "fram-nothing on"})
        EXPECT_NE(control(s, refused), "") << refused;
    // Gives the number of arguments each command-line option takes, and -1 for a name that is not
    // an option, such as "--frame", which only shares a prefix.
    EXPECT_EQ(framOptionArguments("--fram-word"), 2);
    EXPECT_EQ(framOptionArguments("--fram-stuck"), 1);
    EXPECT_EQ(framOptionArguments("--fram-read-short"), 0);
    EXPECT_EQ(framOptionArguments("--frame"), -1);
}

}  // namespace
}  // namespace avz::sim
