// Correction capture replies: the request the reader sends while "Hosei" is checked and the reading of the
// sensor's answer into the 15 raw values.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "tools/correction_table.h"

namespace avz {

using CaptureValues = std::array<std::int32_t, kCorrectionFields>;

// From the "H" to the last field: the echo (8), the status (1) and 15 fields of four digits.
inline constexpr std::size_t kCaptureReplyChars = 69;

// The request's mode: "5000" while "Origin Data" is checked, else "0000".
inline const char* captureMode(bool originData) {
    return originData ? "5000" : "0000";
}

// Why a reply was not taken.
enum class CaptureReject { None, NoH, Form, Short, Digit };

// Reads a received text as a capture reply: "H" at offset 0, "0" at offsets 5, 6, 7 and 8, then 15 fields
// of four upper-case hexadecimal digits from offset 9, all before the first LF; fields 1 and 2 are signed
// 16-bit. A text shorter than that or with another character in a field is no reply. Never reads outside
// text.
std::optional<CaptureValues> parseCaptureReply(std::string_view text, CaptureReject* why = nullptr);

}  // namespace avz
