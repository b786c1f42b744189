// The simulated sensor's flash memory and the update commands that write it ("$P", "$CS", "$E", "$W", "$R",
// "$CE", "$ "), with the faults it can be told to show on them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace avz::sim {

// A fault on the block or sector that holds address.
struct SimFlashFault {
    bool on = false;
    std::uint32_t address = 0;
    bool always = false;  // else it fires once and is gone
};

struct SimFirmwareFaults {
    SimFlashFault rejectWrite;  // "$W" of that block answered with status 1, nothing programmed
    SimFlashFault corruptRead;  // the last data character of one read-back of that block changed
    SimFlashFault eraseFail;    // "$E" of that sector answered with status 1, nothing erased
    char prepareStatus = '3';   // what "$P" answers ('x' for a status that is not a digit)
    int startSilent = 0;        // this many of the next "$CS" get no answer
    std::string statusOne;      // update commands starting with this are answered with status 1, not done
};

// The words of a firmware fault as a control line or as options take them: "fw-reject-write ADDR
// once|always|off", "fw-reject-write off", "fw-corrupt-read ADDR|off", "fw-erase-fail ADDR once|always|off",
// "fw-prepare D" (a digit or x), "fw-start-silent N", "status-one PREFIX|off". Nothing when the verb is none
// of these; else an empty text, or why the words were refused.
std::optional<std::string> applyFirmwareFault(const std::vector<std::string>& words,
                                              SimFirmwareFaults& faults);
// How many words follow the verb at most (as an option, "--" + verb); -1 for a verb that is not a fault.
int firmwareFaultArity(const std::string& verb);

class SimFlash {
public:
    static constexpr std::uint32_t kFirst = 0xA0000;
    static constexpr std::uint32_t kBeyond = 0x100000;
    static constexpr std::size_t kBytes = kBeyond - kFirst;
    static constexpr std::size_t kDataChars = 384;

    // The flash starts with a pattern, not blank, so a block written without its erase reads back wrong.
    SimFlash();

    // The reply to a command line (without its line feed) received at baud, or nothing when the line is no
    // update command. An empty reply is no answer at all.
    std::optional<std::string> answer(const std::string& line, int baud, SimFirmwareFaults& faults);

    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }
    std::uint8_t at(std::uint32_t address) const { return m_bytes[address - kFirst]; }
    bool updateMode() const { return m_updateMode; }
    // Erases done per sector, by sector index (0 for 0xFF000 .. 10 for 0xA0000), and blocks programmed.
    int erases(int sectorIndex) const { return m_erases[static_cast<std::size_t>(sectorIndex)]; }
    int writes() const { return m_writes; }
    // Where the whole flash goes, raw, at every successful "$CE"; empty for nowhere.
    void setDumpPath(std::string path) { m_dumpPath = std::move(path); }
    // Writes the whole flash, raw, to path; false when it could not.
    bool dump(const std::string& path) const;

    // The sector index of address and its first and last address; -1 outside the flash.
    static int sectorIndexOf(std::uint32_t address);

private:
    std::string erase(const std::string& line, SimFirmwareFaults& faults);
    std::string write(const std::string& line, SimFirmwareFaults& faults);
    std::string read(const std::string& line, SimFirmwareFaults& faults);

    std::vector<std::uint8_t> m_bytes;
    std::array<int, 11> m_erases{};
    int m_writes = 0;
    bool m_updateMode = false;
    std::string m_dumpPath;
};

}  // namespace avz::sim
