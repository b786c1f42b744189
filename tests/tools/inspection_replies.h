// Inspection replies as the sensor sends them, joined as the reader hands them over, for the decoder tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

namespace avz::test {

using Fields = std::array<std::int32_t, 21>;

// A plausible record: distances near 3 m, levels near 7000, B-MAX 12 above F-MAX.
inline constexpr Fields kFields{3000, 3010, 2990, 7000,  6900, 430, 428, 190, 3012, 2992, 7100,
                                7000, 440,  436,  43500, 100,  112, 128, 64,  30,   200};

// "H" + step + mode + status + the fields (15 of four digits, then up to 6 of two) + the appended LF.
inline std::string inspectionReply(const Fields& f, const std::string& step = "256",
                                   const std::string& mode = "4000", int count = 21, char status = '0') {
    std::string out = "H" + step + mode + status;
    char buf[8];
    for (int i = 0; i < count; ++i) {
        const auto v = static_cast<unsigned>(f[static_cast<std::size_t>(i)]);
        if (i < 15)
            std::snprintf(buf, sizeof buf, "%04X", v & 0xFFFFu);
        else
            std::snprintf(buf, sizeof buf, "%02X", v & 0xFFu);
        out += buf;
    }
    return out + "\n";
}

}  // namespace avz::test
