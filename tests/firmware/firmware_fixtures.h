// Small S-record texts and firmware images for the firmware tests, built from their fields.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "firmware/firmware_image.h"

namespace avz::test {

// One S2 record: "S2", count, address, data and the one's complement checksum, upper-case.
inline std::string s2(std::uint32_t address, const std::vector<std::uint8_t>& data) {
    std::vector<std::uint8_t> fields{
        static_cast<std::uint8_t>(data.size() + 4), static_cast<std::uint8_t>(address >> 16),
        static_cast<std::uint8_t>(address >> 8), static_cast<std::uint8_t>(address)};
    fields.insert(fields.end(), data.begin(), data.end());
    unsigned sum = 0;
    std::string line = "S2";
    char hex[3];
    for (const std::uint8_t b : fields) {
        std::snprintf(hex, sizeof hex, "%02X", b);
        line += hex;
        sum += b;
    }
    std::snprintf(hex, sizeof hex, "%02X", (~sum) & 0xFF);
    return line + hex;
}

inline std::vector<std::uint8_t> bytesFrom(std::uint8_t first, std::size_t count) {
    std::vector<std::uint8_t> v(count);
    for (std::size_t i = 0; i < count; ++i) v[i] = static_cast<std::uint8_t>(first + i);
    return v;
}

inline const std::string kS8 = "S804000000FB";
inline const std::string kS0 = "S00600004844521B";

// Lines joined, each ended by CR LF.
inline std::string crlf(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& l : lines) out += l + "\r\n";
    return out;
}

// An image of blocks at the addresses, block k filled with k + 1 + its byte offset.
inline std::vector<std::uint8_t> imageBytes(const std::vector<std::uint32_t>& addresses) {
    std::vector<std::uint8_t> out;
    for (std::size_t k = 0; k < addresses.size(); ++k) {
        const auto data = bytesFrom(static_cast<std::uint8_t>(k + 1), kBlockDataBytes);
        const auto block = makeImageBlock(addresses[k], data.data());
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

inline void writeFile(const std::filesystem::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}
inline void writeFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A fresh folder under the test's temporary folder, removed afterwards.
class FirmwareTempDir {
public:
    explicit FirmwareTempDir(const std::string& name) {
        m_path = std::filesystem::temp_directory_path() / ("avz-fw-" + name);
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    ~FirmwareTempDir() { std::filesystem::remove_all(m_path); }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

}  // namespace avz::test
