// The simulated sensor's flash: the update commands, their replies, update mode, the programming of bits and
// the faults it can be told to show.
#include "sim/sim_firmware.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "sim/simulated_sensor.h"

namespace avz::sim {
namespace {

// Appends the line end. The baud defaults to 19200, which the PrepareAndStart test shows is the
// rate at which $CS enters update mode.
std::string send(SimulatedSensor& s, const std::string& line, int baud = 19200) {
    return s.receive(line + "\n", baud, 0);
}

// 128 words of three characters from 256 bytes, little-endian words, written out here on its own.
std::string dataChars(const std::vector<std::uint8_t>& bytes) {
    std::string s;
    for (std::size_t k = 0; k < 128; ++k) {
        // The low byte comes first. For bytes 0x34, 0x12 the word is 0x1234 = 4660.
        const unsigned w = bytes[2 * k] | (bytes[2 * k + 1] << 8);
        // Each character is '0' plus a field: the top four bits, then two groups of six. For 4660
        // that gives 1, 8 and 52, which is "18d".
        s += static_cast<char>('0' + (w >> 12));
        s += static_cast<char>('0' + ((w >> 6) & 63));
        s += static_cast<char>('0' + (w & 63));
    }
    return s;
}

// Byte i is seed * 7 + i * 13, taken modulo 256. Seed 1 starts 7, 20, 33, so different seeds give
// different blocks.
std::vector<std::uint8_t> pattern(std::uint8_t seed) {
    std::vector<std::uint8_t> b(256);
    for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(seed * 7 + i * 13);
    return b;
}

// $CS answers 1 at 57600 and stays out of update mode. At 19200 it answers 0 and enters update
// mode.
TEST(SimFlash, PrepareAndStart) {
    for (const char* model : {"KVR-38PT", "LDM-PT", "KVR-W61"}) {
        SimOptions o;
        o.model = model;
        SimulatedSensor s(o);
        EXPECT_EQ(send(s, "$P"), "$P\n3\n\n") << model;
    }
    SimOptions fast;
    fast.baud = 57600;
    SimulatedSensor s(fast);
    EXPECT_EQ(send(s, "$CS", 57600), "$CS\n1\n\n");
    EXPECT_FALSE(s.flash().updateMode());
    SimulatedSensor slow;
    EXPECT_EQ(send(slow, "$CS"), "$CS\n0\n\n");
    EXPECT_TRUE(slow.flash().updateMode());
}

// Outside update mode, erase, write, read and end all answer status 1, and no write is counted.
TEST(SimFlash, CommandsOutsideUpdateModeAreRefused) {
    SimulatedSensor s;
    EXPECT_EQ(send(s, "$EAFFFE"), "$EAFFFE\n1\n\n");
    EXPECT_EQ(send(s, "$WA0000" + dataChars(pattern(1))), "$WA0000\n1\n\n");
    EXPECT_EQ(send(s, "$RA0000"), "$RA0000\n1\n\n");
    EXPECT_EQ(send(s, "$CE"), "$CE\n1\n\n");
    EXPECT_EQ(s.flash().writes(), 0);
}

TEST(SimFlash, EraseWriteReadEnd) {
    SimulatedSensor s;
    ASSERT_EQ(send(s, "$CS"), "$CS\n0\n\n");
    // The flash starts with something in it.
    EXPECT_NE(s.flash().at(0xA0000), 0xFF);
    // Any address inside a sector erases that sector: the erase address, or the correction upload's C0000.
    EXPECT_EQ(send(s, "$EAFFFE"), "$EAFFFE\n0\n\n");
    // Sectors span 0x10000 bytes: A0000 to AFFFF and C0000 to CFFFF come back 0xFF, while B0000 is
    // left alone.
    EXPECT_EQ(send(s, "$EC0000"), "$EC0000\n0\n\n");
    for (std::uint32_t a : {0xA0000u, 0xAFFFFu, 0xC0000u, 0xCFFFFu}) EXPECT_EQ(s.flash().at(a), 0xFF) << a;
    EXPECT_NE(s.flash().at(0xB0000), 0xFF);
    // The checks here and in Faults tie A0000's sector to number 10, B0000's to 9 and C0000's to
    // 8.
    EXPECT_EQ(s.flash().erases(10), 1);
    EXPECT_EQ(s.flash().erases(8), 1);

    const auto data = pattern(3);
    EXPECT_EQ(send(s, "$WA0100" + dataChars(data)), "$WA0100\n0\n\n");
    for (std::size_t i = 0; i < 256; ++i)
        ASSERT_EQ(s.flash().at(0xA0100 + static_cast<std::uint32_t>(i)), data[i]);
    const std::string read = send(s, "$RA0100");
    const std::string chars = dataChars(data);
    std::string expected = "$RA0100\n0\n";
    // A read answers 384 characters in six lines of 64, then the blank line.
    for (std::size_t i = 0; i < 384; i += 64) expected += chars.substr(i, 64) + "\n";
    EXPECT_EQ(read, expected + "\n");

    // Programming only clears bits.
    EXPECT_EQ(send(s, "$WA0100" + dataChars(pattern(9))), "$WA0100\n0\n\n");
    // A second write over the same block leaves each byte as the AND of the old and new data.
    for (std::size_t i = 0; i < 256; ++i)
        ASSERT_EQ(s.flash().at(0xA0100 + static_cast<std::uint32_t>(i)), data[i] & pattern(9)[i]);

    EXPECT_EQ(send(s, "$CE"), "$CE\n0\n\n");
    EXPECT_FALSE(s.flash().updateMode());
}

// A reply echoes only the first seven characters of the line, as "$EAFFFEE" and "$R100000" show.
// Writes and reads take only addresses on a 256-byte boundary, so A0010 and A0080 are refused.
TEST(SimFlash, BadAddressesAndDataAreStatus1) {
    SimulatedSensor s;
    send(s, "$CS");
    const struct {
        std::string line;
        std::string reply;
    } kCases[] = {
        {"$E9FFFE", "$E9FFFE\n1\n\n"},                          // below the flash
        {"$EAFFF", "$EAFFF\n1\n\n"},                            // four digits
        {"$EAFFFEE", "$EAFFFE\n1\n\n"},                         // six
        {"$EXFFFE", "$EXFFFE\n1\n\n"},                          // not hexadecimal
        {"$WA0010" + dataChars(pattern(1)), "$WA0010\n1\n\n"},  // not a block address
        {"$WA0000" + dataChars(pattern(1)).substr(1), "$WA0000\n1\n\n"},
        {"$WA0000" + std::string(384, 'p'), "$WA0000\n1\n\n"},  // beyond the coding
        {"$WA0000@" + dataChars(pattern(1)).substr(1), "$WA0000\n1\n\n"},
        {"$R100000", "$R10000\n1\n\n"},
        {"$RA0080", "$RA0080\n1\n\n"},
    };
    for (const auto& c : kCases) EXPECT_EQ(send(s, c.line), c.reply) << c.line.substr(0, 12);
    // None of the rejected writes may count as a write.
    EXPECT_EQ(s.flash().writes(), 0);
}

TEST(SimFlash, CancelEndsUpdateModeWithoutAReply) {
    SimulatedSensor s;
    send(s, "$CS");
    // "$ " leaves update mode without any reply.
    EXPECT_EQ(send(s, "$ "), "");
    EXPECT_FALSE(s.flash().updateMode());
    // The abort's second command is answered as ever.
    EXPECT_EQ(s.receive("$ \n$P\n", 19200, 0), "$P\n3\n\n");
}

TEST(SimFlash, Faults) {
    SimulatedSensor s;
    SimFirmwareFaults& f = s.firmwareFaults();
    const auto words = [](std::initializer_list<const char*> w) {
        return std::vector<std::string>(w.begin(), w.end());
    };
    // An accepted fault returns an empty string, a refused one returns its reason, and words that
    // are not a firmware fault return nullopt. Silent 1 leaves one $CS unanswered; the next $CS is
    // answered again.
    ASSERT_EQ(applyFirmwareFault(words({"fw-start-silent", "1"}), f), std::string());
    EXPECT_EQ(send(s, "$CS"), "");
    EXPECT_EQ(send(s, "$CS"), "$CS\n0\n\n");
    ASSERT_EQ(applyFirmwareFault(words({"fw-prepare", "x"}), f), std::string());
    EXPECT_EQ(send(s, "$P"), "$P\nx\n\n");

    send(s, "$EAFFFE");
    // A0180 lies inside the block at A0100, so writing A0100 is rejected. With "once", the
    // following write succeeds.
    ASSERT_EQ(applyFirmwareFault(words({"fw-reject-write", "A0180", "once"}), f), std::string());
    const std::string block = dataChars(pattern(2));
    EXPECT_EQ(send(s, "$WA0000" + block), "$WA0000\n0\n\n");
    EXPECT_EQ(send(s, "$WA0100" + block), "$WA0100\n1\n\n");
    EXPECT_EQ(send(s, "$WA0100" + block), "$WA0100\n0\n\n");
    ASSERT_EQ(applyFirmwareFault(words({"fw-reject-write", "A0000", "always"}), f), std::string());
    EXPECT_EQ(send(s, "$WA0000" + block), "$WA0000\n1\n\n");
    EXPECT_EQ(send(s, "$WA0000" + block), "$WA0000\n1\n\n");
    ASSERT_EQ(applyFirmwareFault(words({"fw-reject-write", "off"}), f), std::string());
    EXPECT_EQ(send(s, "$WA0000" + block), "$WA0000\n0\n\n");

    ASSERT_EQ(applyFirmwareFault(words({"fw-corrupt-read", "A0100"}), f), std::string());
    // The corruption touches one read, and only the last data character of it.
    const std::string bad = send(s, "$RA0100");
    const std::string good = send(s, "$RA0100");
    ASSERT_EQ(bad.size(), good.size());
    EXPECT_NE(bad[bad.size() - 3], good[good.size() - 3]);  // the last data character, before "\n\n"
    EXPECT_EQ(bad.substr(0, bad.size() - 3), good.substr(0, good.size() - 3));

    // B1234 names the whole B sector. The failed erase is not counted, and with "once" the retry
    // succeeds.
    ASSERT_EQ(applyFirmwareFault(words({"fw-erase-fail", "B1234", "once"}), f), std::string());
    EXPECT_EQ(send(s, "$EBFFFE"), "$EBFFFE\n1\n\n");
    EXPECT_EQ(s.flash().erases(9), 0);
    EXPECT_EQ(send(s, "$EBFFFE"), "$EBFFFE\n0\n\n");

    // Refused: no once/always mode, a non-hex address, 100000 (beyond the A0000 + 0x60000 flash),
    // "twice", no address, "12" and "y" for prepare, and silent counts that are negative or not
    // numbers.
    for (const auto& refused :
         {words({"fw-reject-write", "A0000"}), words({"fw-reject-write", "Z", "once"}),
          words({"fw-reject-write", "100000", "once"}), words({"fw-erase-fail", "A0000", "twice"}),
          words({"fw-corrupt-read"}), words({"fw-prepare", "12"}), words({"fw-prepare", "y"}),
          words({"fw-start-silent", "-1"}), words({"fw-start-silent", "a"})}) {
        const auto why = applyFirmwareFault(refused, f);
        ASSERT_TRUE(why.has_value());
        EXPECT_FALSE(why->empty()) << refused[0];
    }
    EXPECT_FALSE(applyFirmwareFault(words({"drop", "1"}), f).has_value());
}

TEST(SimFlash, StatusOneAnswersTheCommandsItNamesWithStatus1) {
    SimulatedSensor s;
    SimFirmwareFaults& f = s.firmwareFaults();
    const auto words = [](std::initializer_list<const char*> w) {
        return std::vector<std::string>(w.begin(), w.end());
    };
    // Only the named command answers 1: $P is untouched, and $CS no longer enters update mode.
    ASSERT_EQ(applyFirmwareFault(words({"status-one", "$CS"}), f), std::string());
    EXPECT_EQ(send(s, "$CS"), "$CS\n1\n\n");
    EXPECT_FALSE(s.flash().updateMode());
    EXPECT_EQ(send(s, "$P"), "$P\n3\n\n");
    // Naming $CE replaces $CS, so $CS works again while $CE fails and update mode stays on.
    ASSERT_EQ(applyFirmwareFault(words({"status-one", "$CE"}), f), std::string());
    EXPECT_EQ(send(s, "$CS"), "$CS\n0\n\n");
    EXPECT_EQ(send(s, "$CE"), "$CE\n1\n\n");
    EXPECT_TRUE(s.flash().updateMode());
    // "$EC" matches the erase command "$EC0000"; the refused erase is not counted.
    ASSERT_EQ(applyFirmwareFault(words({"status-one", "$EC"}), f), std::string());
    EXPECT_EQ(send(s, "$EC0000"), "$EC0000\n1\n\n");
    EXPECT_EQ(s.flash().erases(8), 0);
    ASSERT_EQ(applyFirmwareFault(words({"status-one", "off"}), f), std::string());
    EXPECT_EQ(send(s, "$EC0000"), "$EC0000\n0\n\n");
    EXPECT_EQ(send(s, "$CE"), "$CE\n0\n\n");
    // Refused: no command, a command without "$", a bare "$", and two commands.
    for (const auto& refused : {words({"status-one"}), words({"status-one", "CS"}),
                                words({"status-one", "$"}), words({"status-one", "$CS", "$CE"})}) {
        const auto why = applyFirmwareFault(refused, f);
        ASSERT_TRUE(why.has_value());
        EXPECT_FALSE(why->empty());
    }
}

// With flashOutPath set, $CE writes the whole flash image out to that file.
TEST(SimFlash, EndWritesTheFlashOut) {
    const auto path = std::filesystem::temp_directory_path() / "avz-sim-flash.bin";
    std::filesystem::remove(path);
    SimOptions o;
    o.flashOutPath = path.string();
    SimulatedSensor s(o);
    send(s, "$CS");
    send(s, "$EFFFFE");
    send(s, "$CE");
    // 393216 bytes is 0x60000, the flash from A0000 up to 100000.
    ASSERT_EQ(std::filesystem::file_size(path), 393216u);
    std::ifstream in(path, std::ios::binary);
    std::vector<char> bytes(393216);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // $EFFFFE erased the F0000 sector, so offset FF000 - A0000 reads 0xFF. Byte 0 matches the
    // flash at A0000.
    EXPECT_EQ(static_cast<unsigned char>(bytes[0xFF000 - 0xA0000]), 0xFF);
    EXPECT_EQ(static_cast<unsigned char>(bytes[0]), s.flash().at(0xA0000));
    std::filesystem::remove(path);
}

}  // namespace
}  // namespace avz::sim
