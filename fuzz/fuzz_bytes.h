// The fuzzer's input taken apart: choices from leading bytes, then the rest as the text under test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace avz::fuzz {

class FuzzBytes {
public:
    FuzzBytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}

    // The next byte, or 0 when none is left.
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    // A choice of 0..count-1 from the next byte.
    int choose(int count) { return count > 0 ? byte() % count : 0; }
    // The next n bytes (fewer at the end).
    std::string_view take(std::size_t n) {
        const std::size_t k = n < m_size - m_pos ? n : m_size - m_pos;
        const std::string_view out(reinterpret_cast<const char*>(m_data + m_pos), k);
        m_pos += k;
        return out;
    }
    std::string_view rest() { return take(m_size - m_pos); }
    bool empty() const { return m_pos >= m_size; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

}  // namespace avz::fuzz
