// A port that hands out the fuzzer's reply bytes in chunks of a size the input chose, as a serial line hands
// a reply out in pieces; what is written to it is dropped.
#pragma once

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>

#include "core/port.h"

namespace avz::fuzz {

class ChunkedLine : public Port {
public:
    ChunkedLine(std::string bytes, std::size_t chunk)
        : m_bytes(std::move(bytes)), m_chunk(std::max<std::size_t>(chunk, 1)) {}
    bool isOpen() const override { return true; }
    void write(std::string_view) override {}
    int available() override { return static_cast<int>(std::min(m_chunk, m_bytes.size() - m_at)); }
    int read(char* buf, int n) override {
        const std::size_t k = std::min(static_cast<std::size_t>(n), m_bytes.size() - m_at);
        m_bytes.copy(buf, k, m_at);
        m_at += k;
        return static_cast<int>(k);
    }
    void purgeInput() override {}
    void purgeOutput() override {}

private:
    std::string m_bytes;
    std::size_t m_chunk;
    std::size_t m_at = 0;
};

}  // namespace avz::fuzz
