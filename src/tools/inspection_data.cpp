// Inspection reply parsing, the running statistics and the number texts of the inspection displays.
#include "tools/inspection_data.h"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "link/codings.h"

namespace avz {

// An old version gives kind 0 whatever hoseiData says; otherwise hoseiData chooses 2 over 1.
int waveFormKindOf(const InspectionInputs& inputs) {
    if (inputs.oldVersion) return 0;
    return inputs.hoseiData ? 2 : 1;
}

const char* waveFormKindText(int kind) {
    // Any kind other than 0 or 1 gets "1000".
    return kind == 0 ? "0000" : kind == 1 ? "4000" : "1000";
}

namespace {
std::string padded(std::string text) {
    // Left-pads with zeros to three characters, so "7" becomes "007"; longer text is kept as it
    // is.
    if (text.size() < 3) text = std::string(3 - text.size(), '0') + text;
    return text;
}

// Empty, more than one ".", a character other than 0-9 and ".", or no number: the field's default.
bool apdTextRefused(std::string_view text) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string_view::npos) return true;
    // A lone "." passes the first two checks and is then refused by numberOf, which needs a digit.
    if (text.find('.') != text.rfind('.')) return true;
    return !numberOf(text);
}
}  // namespace

std::optional<std::string> stepFieldText(std::string_view text, int defaultStep) {
    // Any non-digit character refuses the text outright; an empty text or one longer than three
    // digits falls back to the padded default.
    if (text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    if (text.empty() || text.size() > 3) return padded(std::to_string(defaultStep));
    return padded(std::string(text));
}

std::string stdApdFieldText(std::string_view text) {
    return apdTextRefused(text) ? "140" : std::string(text);
}

std::string magRateFieldText(std::string_view text) {
    // Text made only of zeros, such as "0" or "000", is also refused, but "0.0" is not.
    if (apdTextRefused(text) || text.find_first_not_of('0') == std::string_view::npos) return "100";
    return std::string(text);
}

namespace {
constexpr std::size_t kFieldsOffset = 9;
constexpr std::size_t kWideDigits = 4;    // fields 0..14
constexpr std::size_t kNarrowDigits = 2;  // fields 15..20
constexpr int kWideFields = 15;

// The value of n hexadecimal digits at pos, or -1 when one is no digit.
std::int32_t hexField(std::string_view text, std::size_t pos, std::size_t n) {
    std::int32_t v = 0;
    for (std::size_t i = 0; i < n; ++i) {
        // Stops at the first non-digit, so a bad field gives -1, which cannot come from a valid
        // field.
        const int d = hexDigitValue(text[pos + i]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}
}  // namespace

std::optional<InspectionSample> parseInspectionReply(std::string_view text, std::string_view stepText,
                                                     bool oldVersion, InspectionReject* why) {
    // why is written only when the caller passes one; it is set to None first, so a success leaves
    // None.
    auto reject = [why](InspectionReject r) -> std::optional<InspectionSample> {
        if (why) *why = r;
        return std::nullopt;
    };
    if (why) *why = InspectionReject::None;
    std::string key = "H";
    key += stepText;
    const std::size_t h = text.find(key);
    if (h == std::string_view::npos) return reject(InspectionReject::NoStep);
    // The line feed searched for is the first one in the whole text. It must lie after the key,
    // exactly the expected number of characters from the "H".
    const std::size_t lf = text.find('\n');
    const std::size_t expected = oldVersion ? kOldVersionReplyChars : kInspectionReplyChars;
    if (lf == std::string_view::npos || lf < h || lf - h != expected)
        return reject(InspectionReject::WrongLength);
    if (text[h + 7] != '0') return reject(InspectionReject::Mode);
    // A status other than "0" is the sensor saying it has no valid record; its fields are not data.
    if (text[h + 8] != '0') return reject(InspectionReject::Status);
    InspectionSample s;
    s.count = oldVersion ? kOldVersionFields : kInspectionFields;
    std::size_t pos = h + kFieldsOffset;
    for (int i = 0; i < s.count; ++i) {
        const std::size_t digits = i < kWideFields ? kWideDigits : kNarrowDigits;
        std::int32_t v = hexField(text, pos, digits);
        if (v < 0) return reject(InspectionReject::Digit);
        // Fields 1 and 2 are signed 16-bit values, so 0xFFFF becomes -1 and 0x8000 becomes -32768.
        if ((i == 1 || i == 2) && v > 0x7FFF) v -= 0x10000;
        s.fields[static_cast<std::size_t>(i)] = v;
        pos += digits;
    }
    return s;
}

InspectionStats::InspectionStats() {
    Reset(*this);
}

std::int64_t InspectionStats::average(int slot) const {
    // The average is integer division, so sums of 7 over 2 samples give 3; no samples or a bad
    // slot give 0.
    if (count == 0 || slot < 0 || slot >= kSlots) return 0;
    return sum[static_cast<std::size_t>(slot)] / count;
}

void InspectionStats::add(const InspectionSample& sample) {
    for (int i = 0; i < sample.count && i < kSlots; ++i) {
        const auto k = static_cast<std::size_t>(i);
        const std::int32_t v = sample.fields[k];
        // The first sample seeds max and min directly, so the reset sentinels never take part in a
        // comparison.
        if (count == 0) {
            max[k] = v;
            min[k] = v;
        } else {
            if (max[k] < v) max[k] = v;
            if (v < min[k]) min[k] = v;
        }
        sum[k] += v;
    }
    // count goes up once per sample, not per field, and fields beyond kSlots are ignored.
    ++count;
}

void Reset(InspectionStats& stats) {
    stats.sum.fill(0);
    stats.max.fill(InspectionStats::kResetMax);
    stats.min.fill(InspectionStats::kResetMin);
    stats.count = 0;
}

std::int64_t round1000(std::int64_t x) {
    // Rounds half up to a multiple of 1000: 1499 gives 1000 and 1500 gives 2000.
    return (x + 500) / 1000 * 1000;
}

std::string hexText(std::int64_t value) {
    char buf[24];
    std::snprintf(buf, sizeof buf, "%02llX",
                  static_cast<unsigned long long>(value < 0 ? static_cast<std::uint32_t>(value) : value));
    return buf;
}

std::string floatText(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
    const auto e = s.find('e');
    if (e == std::string::npos) return s;
    // "1.4e-09" -> "1.4E-9", "1e+20" -> "1E20".
    std::string mantissa = s.substr(0, e);
    std::string exponent = s.substr(e + 1);
    const bool negative = !exponent.empty() && exponent[0] == '-';
    const std::size_t first = !exponent.empty() && (exponent[0] == '-' || exponent[0] == '+') ? 1 : 0;
    // An exponent made only of zeros leaves digit at npos, and "0" is written instead.
    const auto digit = exponent.find_first_not_of('0', first);
    std::string text = mantissa;
    text += negative ? "E-" : "E";
    text.append(digit == std::string::npos ? std::string_view("0") : std::string_view(exponent).substr(digit));
    return text;
}

std::optional<double> numberOf(std::string_view text) {
    double v = 0;
    const char* end = text.data() + text.size();
    // The fixed format accepts no exponent, and ptr must reach the end, so trailing characters
    // such as "1.5x" refuse the text.
    const auto [ptr, ec] = std::from_chars(text.data(), end, v, std::chars_format::fixed);
    if (ec != std::errc() || ptr != end || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace avz
