// Whole decimal numbers typed by a user or given on a command line or control line.
#pragma once

#include <cstdlib>
#include <string>

namespace avz {

// A whole decimal number in lo..hi and nothing else in the text; out is left as it was when the text is not
// one.
inline bool parseInt(const std::string& text, int lo, int hi, int& out) {
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || v < lo || v > hi) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace avz
