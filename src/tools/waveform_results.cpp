// The waveform window's derived values: Set FRAM, the model labels, the Save table and the yellow-zone rule.
#include "tools/waveform_results.h"

#include <climits>
#include <cstdio>
#include <initializer_list>

#include "tools/fram_editor.h"

namespace avz {

// One label per result field, index 0 to 7, each with a leading space; buildReflectorPage puts
// them on LabeledEdit2 to LabeledEdit9 before any model has changed them.
ResultTexts initialResultLabels() {
    return {" [3, 1]", " [3, 2]", " [3, 3]", " [3, 4]", " [3, 5]", " [3, 6]", " [3, 7]", " [3, 8]"};
}

std::string setFramHex(std::int64_t value, bool upperCase) {
    // Negative values keep the low 16 bits of their 32-bit two's complement: what the 16-bit word holds.
    const unsigned long long bits =
        value < 0 ? (static_cast<std::uint32_t>(value) & 0xFFFFu) : static_cast<unsigned long long>(value);
    char buf[24];
    // The width of four is only a minimum, so values above 0xFFFF keep all their digits: 70000
    // gives "11170". For -500 the 32-bit pattern 0xFFFFFE0C is masked to 0xFE0C, giving "fe0c".
    // The 24-byte buffer holds the 16 digits of any 64-bit value.
    std::snprintf(buf, sizeof buf, upperCase ? "%04llX" : "%04llx", bits);
    return buf;
}

// Unknown models return every member empty. KVR-W61 sets label 7 to an empty string, which blanks
// that field's label rather than leaving it alone. KVR-38PT in five-meter mode fills only labels 6
// and 7.
ModelLabels modelLabels(std::string_view model, bool fiveMeterSetFram) {
    ModelLabels m;
    if (model == "KVR-W61") {
        m.secondReflector = "OHT";
        m.labels = {"[3, 1]", "[3, 2]", "[3, 3]", "[3, 4]", "[3, 5]", "[3, 6]", "[3, 7]", ""};
    } else if (model == "KVR-38PT") {
        m.secondReflector = "White Refl.";
        if (fiveMeterSetFram) {
            m.labels[6] = "[3, 2]";
            m.labels[7] = "[3, 3]";
        } else {
            m.labels = {"[2, 11]", "[2, 13]", "[2, 14]", "[2, 15]", "[3, 0]", "[3, 1]", "[3, 2]", "[3, 3]"};
        }
    }
    return m;
}

// An optional sign, then one to ten digits. Ten digits at most (9999999999) fit the 64-bit
// accumulator, so it cannot overflow before the 32-bit range check. "", "-", " 5" and "1.0" give
// nothing; "-2147483648" is accepted and "2147483648" is rejected.
std::optional<std::int32_t> sheetInteger(std::string_view text) {
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    if (i == text.size() || text.size() - i > 10) return std::nullopt;
    std::int64_t v = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9') return std::nullopt;
        v = v * 10 + (text[i] - '0');
    }
    if (negative) v = -v;
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

namespace {

// foldF0 subtracts 2818 from distances above 2818, and foldF1 subtracts 3220 from those above
// 3000. So foldF0(3000) is 182 and foldF1(3100) is -120, while foldF1(3000) stays 3000. A checked
// cell at kOutOfRange or more ends Set FRAM with an error.
constexpr std::int64_t kFoldF0 = 2818;
constexpr std::int64_t kFoldF0Above = 2818;
constexpr std::int64_t kFoldF1 = 3220;
constexpr std::int64_t kFoldF1Above = 3000;
constexpr std::int64_t kOutOfRange = 9000;

// The sheet's cells by number, each an integer; nothing when one is not (the cells are editable).
class SheetValues {
public:
    explicit SheetValues(const ReflectorSheet& sheet) : m_sheet(sheet) {}
    // Reads the cells in the order given and stops at the first one that is not an integer,
    // returning false; cells never read stay 0. Each k must lie within 0 to kCells, the bounds of
    // m_values.
    bool read(std::initializer_list<int> cells) {
        for (const int k : cells) {
            const auto v = sheetInteger(m_sheet.text(k));
            if (!v) return false;
            m_values[static_cast<std::size_t>(k)] = *v;
        }
        return true;
    }
    std::int64_t operator[](int k) const { return m_values[static_cast<std::size_t>(k)]; }

private:
    const ReflectorSheet& m_sheet;
    // Indexed directly by cell number, hence kCells + 1 entries.
    std::array<std::int64_t, ReflectorSheet::kCells + 1> m_values{};
};

std::int64_t foldF0(std::int64_t v) {
    return v > kFoldF0Above ? v - kFoldF0 : v;
}
std::int64_t foldF1(std::int64_t v) {
    return v > kFoldF1Above ? v - kFoldF1 : v;
}

// An error result: computed stays false, with no field text and no FRAM words, so nothing is
// written.
SetFramValues failed(const char* text) {
    SetFramValues r;
    r.errorText = text;
    return r;
}

SetFramValues setFramW61(const ReflectorSheet& sheet) {
    SheetValues e(sheet);
    // It is an error if any of the nine cells is not an integer, if cell 20 is 9000 or more, or if
    // cell 23 is above 9000. Both range checks use the unfolded values.
    if (!e.read({20, 23, 21, 24, 10, 9, 22, 19, 39})) return failed(kSetFramErrorText);
    std::int64_t p = e[20], q = e[23], r = e[21], s = e[24];
    if (p >= kOutOfRange || q > kOutOfRange) return failed(kSetFramErrorText);
    p = foldF0(p);
    q = foldF0(q);
    r = foldF1(r);
    s = foldF1(s);
    // Seven values for words 49 to 55, in order. The average uses integer division, which
    // truncates toward zero: cells 10 = 100 and 9 = 103 give 101, shown in its field as "101
    // (0065)". The sixth value is always -500 ("fe0c"). fields[7] is left empty, so the last field
    // keeps its text.
    const std::int64_t values[] = {(e[10] + e[9]) / 2, e[22] - 50, e[19] + 50, q - r,
                                   p - s + 50,         -500,       e[39] - 100};
    SetFramValues out;
    out.computed = true;
    for (int i = 0; i < 7; ++i) {
        const std::int64_t v = values[i];
        const std::string hex = setFramHex(v, false);
        out.fields[static_cast<std::size_t>(i)] = std::to_string(v) + " (" + hex + ")";
        out.words.push_back({49 + i, hex});
    }
    return out;
}

SetFramValues setFram38(const ReflectorSheet& sheet, bool fiveMeter) {
    SheetValues e(sheet);
    // All 22 cells must be integers before anything is computed; the averages a to d then truncate
    // like the W61 one.
    if (!e.read({70, 71, 64, 65, 67, 68, 52, 53, 61, 62, 25, 26, 49, 50, 54, 55, 56, 57, 27, 28, 33, 34}))
        return failed(kSetFramErrorText);
    const std::int64_t a = (e[70] + e[71]) / 2;
    const std::int64_t b = (e[64] + e[65] + e[67] + e[68]) / 4;
    const std::int64_t c = (e[52] + e[53] + e[61] + e[62]) / 4;
    const std::int64_t d = (e[25] + e[26] + e[49] + e[50]) / 4;
    // Max f0, Max f1, Min f0, Min f1 of a "RETRO" group: the differences of its folded distances.
    struct Pair {
        std::int64_t low, high;
    };
    // low is folded Min f0 minus folded Max f1 minus 50; high is folded Max f0 minus folded Min f1
    // plus 50. With Max f0 3000, Max f1 3100, Min f0 2900 and Min f1 3050: low = 82 + 120 - 50 =
    // 152 and high = 182 + 170 + 50 = 402.
    auto differences = [&e](int maxF0, int maxF1, int minF0, int minF1) {
        return Pair{foldF0(e[minF0]) - foldF1(e[maxF1]) - 50, foldF0(e[maxF0]) - foldF1(e[minF1]) + 50};
    };
    // Cell 54 is checked first, so when both it and cell 27 are out of range the message is
    // kSetFramErrorText, not the 3.4 m one.
    if (e[54] >= kOutOfRange) return failed(kSetFramErrorText);
    const Pair ef = differences(54, 55, 56, 57);
    if (e[27] >= kOutOfRange) return failed(kSetFramErrorText34);
    const Pair gh = differences(27, 28, 33, 34);

    struct Entry {
        int word;
        std::int64_t value;
    };
    // Word 44 is not in the table. Fields show upper-case hex and then the decimal value, as in
    // "0065/101", while the words carry lower-case hex.
    const Entry entries[] = {{43, a},       {45, b}, {46, c},      {47, ef.low},
                             {48, ef.high}, {49, d}, {50, gh.low}, {51, gh.high}};
    SetFramValues out;
    out.computed = true;
    for (std::size_t i = 0; i < std::size(entries); ++i) {
        const Entry& en = entries[i];
        out.fields[i] = setFramHex(en.value, true) + "/" + std::to_string(en.value);
        // In five-meter mode all eight fields are still filled, but only words 50 and 51 are
        // written.
        if (!fiveMeter || en.word == 50 || en.word == 51)
            out.words.push_back({en.word, setFramHex(en.value, false)});
    }
    return out;
}

}  // namespace

// Any other model gets a default result: not computed, and with no error text.
SetFramValues computeSetFram(const ReflectorSheet& sheet, std::string_view model, bool fiveMeter) {
    if (model == "KVR-W61") return setFramW61(sheet);
    if (model == "KVR-38PT") return setFram38(sheet, fiveMeter);
    return {};
}

// Built top to bottom: the two captions, the heading line twice, then the 1.4 m, 3.2 m, 6.0 m and
// 5.0 m blocks (the second reflector's cells further right), the label and text rows, and the DATA
// line. Cells are joined by TAB, and blank lines separate the blocks.
std::string reflectorSaveText(const ReflectorSheet& sheet, std::string_view retroCaption,
                              std::string_view secondCaption, const ResultTexts& labels,
                              const ResultTexts& texts) {
    std::string t;
    auto cell = [&sheet](int k) -> const std::string& { return sheet.text(k); };
    // Cells joined by TAB, each row ending in the given tail.
    auto row = [&t](std::initializer_list<std::string_view> cells, std::string_view tail) {
        bool first = true;
        for (const std::string_view c : cells) {
            if (!first) t += '\t';
            t += c;
            first = false;
        }
        t += tail;
    };
    const char* kHeadings = "      f0\t      f1\t    f0-f1\tAverage";
    t += "\t\t\t\t";
    t += retroCaption;
    t += "\t\t\t\t\t";
    t += secondCaption;
    t += "\t\n\n";
    t += "\t\t\t";
    t += kHeadings;
    t += "\t\t";
    t += kHeadings;
    t += "\t\n";

    // The first three columns hold the distance caption, the quantity and Max/Min. Empty strings
    // in later rows keep each cell under its heading.
    row({captionOf(Distance::M1_4), "DIST", "Max", cell(35), cell(36), cell(39)}, "\t\n");
    row({"", "", "Min", cell(38), cell(37), cell(40)}, "\t\n\n");

    row({captionOf(Distance::M3_2), "AGC", "", cell(5), cell(6), "", cell(10), "", cell(7), cell(8), "",
         cell(9)},
        "\t\n");
    row({"", "DIST", "Max", cell(13), cell(14), cell(19), "", "", cell(15), cell(16), cell(31)}, "\t\n");
    row({"", "", "Min", cell(11), cell(12), cell(22), "", "", cell(18), cell(17), cell(32)}, "\t\n\n");

    row({captionOf(Distance::M6_0), "DIST", "Max", cell(20), cell(21), cell(29)}, "\t\n");
    row({"", "", "Min", cell(23), cell(24), cell(30)}, "\t\n\n");

    row({captionOf(Distance::M5_0), "AGC", "", "", "", "", "", "", cell(1), cell(2), "", cell(3)}, "\t\n");
    row({"", "DIST", "Max", "", "", "", "", "", cell(42), cell(43), cell(4)}, "\t\n");
    row({"", "", "Min", "", "", "", "", "", cell(45), cell(44), cell(41)}, "\n\n");

    // Only the first seven labels and texts are written; the eighth field is left out.
    row({"", "", "", labels[0], labels[1], labels[2], labels[3], labels[4], labels[5], labels[6]}, "\n");
    row({"", "", "", texts[0], texts[1], texts[2], texts[3], texts[4], texts[5], texts[6]}, "\t\n\n\n");

    t += "DATA:";
    // For each block: its AGC f0 and f1 where it has them, then Max f0, Min f0, Max f1 and Min f1.
    // The average and difference cells are not repeated here.
    for (const int k :
         {35, 38, 36, 37, 5, 6, 13, 11, 14, 12, 20, 23, 21, 24, 7, 8, 15, 18, 16, 17, 1, 2, 42, 45, 43, 44}) {
        t += '\t';
        t += cell(k);
    }
    t += "\t\n";
    return t;
}

namespace {
// At most eight digits, so the result fits in 32 bits. Both letter cases are accepted; empty text
// or any other character gives nothing.
std::optional<std::uint32_t> hexValue(std::string_view text) {
    if (text.empty() || text.size() > 8) return std::nullopt;
    std::uint32_t v = 0;
    for (const char c : text) {
        int d = -1;
        if (c >= '0' && c <= '9') d = c - '0';
        if (c >= 'a' && c <= 'f') d = c - 'a' + 10;
        if (c >= 'A' && c <= 'F') d = c - 'A' + 10;
        if (d < 0) return std::nullopt;
        v = v * 16 + static_cast<std::uint32_t>(d);
    }
    return v;
}
}  // namespace

// If any of the three texts is not hex, the answer is false. The bounds are inclusive: "0150" and
// "0200" both lie inside "0100" to "0200". If word 12 exceeds word 13, no value is inside.
bool agcInYellowZone(std::string_view agcHex, std::string_view word12, std::string_view word13) {
    const auto v = hexValue(agcHex);
    const auto low = hexValue(word12);
    const auto high = hexValue(word13);
    return v && low && high && *low <= *v && *v <= *high;
}

InspectionCellStyle waveformCellStyle(int column, int row, std::string_view text,
                                      const FramEditor* openEditor) {
    // Only the text colour changes, and only for column 5 row 18; with no open editor the base
    // style is returned unchanged.
    InspectionCellStyle style = inspectionCellStyle(column, row, text);
    if (column == 5 && row == 18 && openEditor &&
        agcInYellowZone(text, openEditor->word(12), openEditor->word(13)))
        style.text = CellColour::Aqua;
    return style;
}

}  // namespace avz
