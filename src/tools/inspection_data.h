// Inspection replies of one step: the request's inputs, the reply's fields as a sample, the running
// statistics over the samples, and the number texts the inspection displays use.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace avz {

// The waveform window's choices that build the inspection request and steer its decoding.
struct InspectionInputs {
    std::string stepText = "256";  // " Step :" (LabeledEdit1)
    bool oldVersion = false;       // "Old Version" (RadioButton1): 15-field replies
    bool hoseiData = false;  // "Hosei Data" (RadioButton15) selected, else "Origin Data" (RadioButton14)
    std::string stdApdText = "140.0";   // "Std. APD" (LabeledEdit10)
    std::string magRateText = "100.0";  // "M-Rate" (LabeledEdit11)
};

// The Step field's leave action: an empty text, or one of more than three digits, becomes the default step;
// one or two digits get leading zeros to three. Nothing when the text holds a character other than 0-9 (the
// window says "Invalid Data Step!").
std::optional<std::string> stepFieldText(std::string_view text, int defaultStep);
// The APD fields' leave actions: "Std. APD" becomes "140" when it is empty, holds more than one ".", a
// character other than 0-9 and ".", or is no number at all ("."); "M-Rate" becomes "100" the same way and
// when it holds "0" characters only.
std::string stdApdFieldText(std::string_view text);
std::string magRateFieldText(std::string_view text);

// The reader's kind index: 0 "Old Version" checked, 1 "Origin Data", 2 "Hosei Data".
int waveFormKindOf(const InspectionInputs& inputs);
// The 4-character kind of the request for that index: "0000", "4000" or "1000".
const char* waveFormKindText(int kind);

inline constexpr int kInspectionFields = 21;      // the current reply form
inline constexpr int kOldVersionFields = 15;      // "Old Version"
inline constexpr int kInspectionReplyChars = 81;  // from the "H" to the LF, 21 fields
inline constexpr int kOldVersionReplyChars = 69;  // 15 fields

// One decoded reply: fields 0..count-1; fields 1 and 2 are signed.
struct InspectionSample {
    int count = 0;  // 15 or 21
    std::array<std::int32_t, kInspectionFields> fields{};
};

// Why a reply was not taken as a sample.
enum class InspectionReject { None, NoStep, WrongLength, Mode, Status, Digit };

// Reads the reply for the step in text (the joined reply with its LF): the first "H" + stepText, its length
// up to the next LF (81, or 69 with oldVersion), "0" at offset 7 and the status "0" at offset 8, then the
// fields from offset 9, each digit 0-9 or A-F. Never reads outside text.
std::optional<InspectionSample> parseInspectionReply(std::string_view text, std::string_view stepText,
                                                     bool oldVersion, InspectionReject* why = nullptr);

// The running statistics of the waveform inspection: for 25 field slots a sum, a maximum and a minimum; the
// sample count; and the NG count (samples whose B-MAX was below their F-MAX).
struct InspectionStats {
    static constexpr int kSlots = 25;
    static constexpr std::int32_t kResetMax = -10000;
    static constexpr std::int32_t kResetMin = 100000;
    static constexpr std::int32_t kCountLimit = 65535;

    std::array<std::int64_t, kSlots> sum{};
    std::array<std::int32_t, kSlots> max{};
    std::array<std::int32_t, kSlots> min{};
    std::int32_t count = 0;
    std::int32_t ngCount = 0;

    InspectionStats();
    // Average of slot i: sum / count, truncated toward zero; 0 before any sample.
    std::int64_t average(int slot) const;
    // Adds one sample: the first after a reset sets maximum and minimum of each of its fields.
    void add(const InspectionSample& sample);
};

// The standard reset: sums 0, maxima -10000, minima 100000, count 0, all 25 slots. The NG count stays.
void Reset(InspectionStats& stats);

// (x + 500) / 1000 * 1000 with truncating division.
std::int64_t round1000(std::int64_t x);
// Upper-case hexadecimal of at least two digits: 255 "FF", 256 "100", 5 "05". Negative values show their
// 32-bit two's complement.
std::string hexText(std::int64_t value);
// A floating-point value in general format with up to 15 significant digits; exponents as "1.4E-9".
std::string floatText(double value);
// A field's text as a number; nothing when it is no finite number (".", "", "1e999", "abc").
std::optional<double> numberOf(std::string_view text);

}  // namespace avz
