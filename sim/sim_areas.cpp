// Area blocks of the simulated sensor.
#include "sim/sim_areas.h"

#include <array>

#include "link/codings.h"

namespace avz::sim {

namespace {

// Flag bit set above a 15-bit coordinate word.
constexpr std::uint32_t kFlag = 0x8000;

// Negative coordinates keep their low 15 bits, so -1000 becomes 31768.
std::uint32_t word15(int v) {
    return static_cast<std::uint32_t>(v) & 0x7FFFu;
}

// The areas a fresh sensor holds: record r a fan-like outline that grows with r, in the sensor's point order;
// the extra record after the last area carries a marker point so a host that writes it back unchanged can be
// told from one that does not.
std::array<std::uint32_t, 16> initialRecord(int r, int areas) {
    // When r equals the area count, the record is the extra one: only the marker point in its
    // first two words, and the rest zero.
    std::array<std::uint32_t, 16> w{};
    if (r == areas) {
        w[0] = word15(123);
        w[1] = word15(456);
        return w;
    }
    // For example, r = 0 gives side 1000 and ahead 1500, so the points are (1000,0), (1000,1500),
    // (0,2000), (-1000,1500), (-1000,0), followed by two zero points in words 10 to 13.
    const int side = 1000 + 50 * r;
    const int ahead = 1500 + 50 * r;
    const int points[7][2] = {{side, 0}, {side, ahead}, {0, ahead + 500}, {-side, ahead}, {-side, 0},
                              {0, 0},    {0, 0}};
    for (int j = 0; j < 7; ++j) {
        w[static_cast<std::size_t>(2 * j)] = word15(points[j][0]);
        w[static_cast<std::size_t>(2 * j + 1)] = word15(points[j][1]);
    }
    // Only even records get the point in words 14 and 15; odd records leave them zero.
    if (r % 2 == 0) {
        w[14] = word15(ahead - 500);
        w[15] = word15(ahead / 2);
    }
    // The flags vary with r: r = 5 has shape 2, so word 4 is flagged, and because 5 is odd, word 6
    // is flagged too.
    const int shape = r % 3;
    if (shape & 1) w[3] |= kFlag;
    if (shape & 2) w[4] |= kFlag;
    if (r % 2 == 1) w[6] |= kFlag;
    return w;
}

bool isPayload(const std::string& s) {
    // The length must be exact, and each character is checked against its own range, so an empty
    // or over-long payload is refused.
    if (s.size() != SimAreaStore::kPayloadChars) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char lo = '0';
        const char hi = i % 3 == 0 ? '?' : 'o';  // the first character of a word carries 4 bits, the others 6
        if (s[i] < lo || s[i] > hi) return false;
    }
    return true;
}

// The block digit of "$FR1k" / "$FW1k", or 0.
int blockDigit(const std::string& line) {
    // Only digits 1 to 8 at position 4 count; anything else gives 0, which every caller treats as
    // no block.
    if (line.size() < 5 || line[4] < '1' || line[4] > '8') return 0;
    return line[4] - '0';
}

// Echo line, status line and the empty line that ends a reply.
std::string statusReply(const std::string& line, char status) {
    std::string out = line;
    out += '\n';
    out += status;
    out += "\n\n";
    return out;
}

}  // namespace

int SimAreaStore::areaCountFor(const std::string& model) {
    static const std::map<std::string, int> kAreas = {
        {"RANGE SENSOR", 31}, {"KVR-38PT", 31},    {"KVR-J38PT", 31},    {"LDM-PT", 7},
        {"KVR-W61", 15},      {"KVR-38PT-62", 15}, {"KVR-38PTD-62", 15},
    };
    const auto it = kAreas.find(model);
    // Models not in the table get 0 areas, hence 0 blocks, so every "$FR1k" and "$FW1k" for them
    // is answered with status 1.
    return it == kAreas.end() ? 0 : it->second;
}

int SimAreaStore::blockCountFor(const std::string& model) {
    // Records 0 to areas, one more than the area count, go four to a block: 31 areas make 8
    // blocks, 15 make 4, and 7 make 2, the last ending with the marker record.
    return (areaCountFor(model) + 1) / 4;
}

std::vector<std::string>& SimAreaStore::blocksOf(const std::string& model) {
    // Blocks are built the first time a model is used and kept in m_blocks, so writes persist
    // across calls; the returned reference stays valid because map entries do not move.
    auto it = m_blocks.find(model);
    if (it != m_blocks.end()) return it->second;
    const int areas = areaCountFor(model);
    const int blocks = blockCountFor(model);
    std::vector<std::string> out;
    for (int k = 0; k < blocks; ++k) {
        std::string payload;
        for (int r = 4 * k; r < 4 * k + 4; ++r)
            for (const std::uint32_t w : initialRecord(r, areas)) payload += encode3(w);
        out.push_back(payload);
    }
    return m_blocks.emplace(model, std::move(out)).first->second;
}

std::string SimAreaStore::block(const std::string& model, int k) {
    auto& blocks = blocksOf(model);
    if (k < 1 || k > static_cast<int>(blocks.size())) return {};
    return blocks[static_cast<std::size_t>(k - 1)];
}

void SimAreaStore::setBlock(const std::string& model, int k, const std::string& payload) {
    auto& blocks = blocksOf(model);
    // A block number out of range is ignored without notice, and unlike "$FW1k" the payload is not
    // checked here.
    if (k >= 1 && k <= static_cast<int>(blocks.size())) blocks[static_cast<std::size_t>(k - 1)] = payload;
}

std::optional<std::string> SimAreaStore::answer(const std::string& line, const std::string& model,
                                                const SimAreaFaults& faults, SimPendingBlock& pending) {
    auto& blocks = blocksOf(model);
    const int count = static_cast<int>(blocks.size());
    // The read must be exactly "$FR1" and a digit; the data follows status "00" in 64-character
    // lines.
    if (line.rfind("$FR1", 0) == 0 && line.size() == 5) {
        const int k = blockDigit(line);
        if (k == 0 || k > count || k == faults.readStatusBlock) return statusReply(line, '1');
        std::string data = blocks[static_cast<std::size_t>(k - 1)];
        // The short-read fault cuts the block's data to its first 100 characters.
        if (k == faults.shortReadBlock) data.resize(100);
        std::string out = line;
        out += "\n00";
        for (std::size_t i = 0; i < data.size(); i += 64) {
            out += '\n';
            out.append(data, i, 64);
        }
        out += "\n\n";
        return out;
    }
    if (line.rfind("$FW1", 0) == 0 && line.size() >= 5) {
        const int k = blockDigit(line);
        const std::string payload = line.substr(5);
        // The pending block is cleared before the checks, so even a refused write drops an earlier
        // write that was waiting for "$FC".
        pending.clear();
        if (k == 0 || k > count || k == faults.rejectBlock || !isPayload(payload))
            return statusReply(line, '1');
        const bool confirmFails = k == faults.confirmFailBlock;
        // The commit captures model, block and payload by value, and this by pointer, so the store
        // must still exist when the pending block is confirmed. The confirm-fail fault returns
        // false without storing the block or counting it.
        pending.set([this, model, k, payload, confirmFails] {
            if (confirmFails) return false;
            blocksOf(model)[static_cast<std::size_t>(k - 1)] = payload;
            ++m_committed;
            return true;
        });
        return statusReply(line, '0');
    }
    return std::nullopt;
}

}  // namespace avz::sim
