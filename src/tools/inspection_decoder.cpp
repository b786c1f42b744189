// Decoding of inspection replies into the statistics, the grid, the sheet and the record window's rows.
#include "tools/inspection_decoder.h"

#include <algorithm>
#include <array>

#include "tools/correction_record.h"

namespace avz {

namespace {
// Column 5 is the grid's last column; it carries the derived figures (count, level and AGC in
// decimal and hex, APD, temperature, B-MAX minus F-MAX, NG count and verdict) rather than
// per-field values.
constexpr int kValueColumn = 5;
// Fallbacks used when the APD fields' texts are no number; they match the fields' own defaults of
// "140" and "100".
constexpr double kDefaultStdApd = 140.0;
constexpr double kDefaultMagRate = 100.0;
// The verdict is written only when the count equals exactly 100, that is, on the 100th sample
// after a reset.
constexpr int kVerdictCount = 100;
constexpr std::int32_t kFoldAbove = 2700;  // the "RETRO" "6.0m" fold applies to 2701 ...
constexpr std::int32_t kFoldBelow = 9000;  // ... up to 8999
// The amounts subtracted from folded field-1 and field-2 distances, and added back when the spread
// is computed.
constexpr std::int32_t kFoldF0 = 2818;
constexpr std::int32_t kFoldF1 = 3220;

std::string num(std::int64_t v) {
    return std::to_string(v);
}

// Both bounds are exclusive: 2700 and 9000 count as unfolded, 2701 and 8999 as folded.
bool inFold(std::int32_t v) {
    return v > kFoldAbove && v < kFoldBelow;
}

// The four blocks of rows 7, 12, 17 and 22, with the fields of their columns 1-4.
struct Block {
    // The row of the current value; the next three rows hold the average, the maximum and the
    // minimum.
    int firstRow;
    std::array<int, 4> fields;
};
// The row-22 block shows field 7 in both columns 1 and 2 and field 14 in both columns 3 and 4.
constexpr Block kBlocks[] = {
    {7, {1, 2, 8, 9}}, {12, {3, 4, 10, 11}}, {17, {5, 6, 12, 13}}, {22, {7, 7, 14, 14}}};
}  // namespace

// Five labelled blocks of five rows start at rows 2, 7, 12, 17 and 22; rows 27-32 name fields
// 15-20, which decode places at row 12 + field.
void writeInspectionStaticTexts(TextGrid& grid) {
    grid.setCell(0, 0, "STEP:");
    grid.setCell(3, 0, " ORIGIN");
    grid.setCell(1, 1, "WAVE f0");
    grid.setCell(2, 1, "WAVE f1");
    grid.setCell(3, 1, "WAVE f0");
    grid.setCell(4, 1, "WAVE f1");
    const char* kBlockNames[] = {"FINAL DST.", "DIST", "LEVEL", "AGC", "APD"};
    for (int b = 0; b < 5; ++b) {
        const int row = 2 + 5 * b;
        grid.setCell(0, row, kBlockNames[b]);
        grid.setCell(0, row + 1, "Avg");
        grid.setCell(0, row + 2, "Max");
        grid.setCell(0, row + 3, "Min");
        grid.setCell(0, row + 4, "");
    }
    const char* kWideNames[] = {"F-MAX", "B-MAX", "PWM", "DA", "TEMP", "AD"};
    for (int i = 0; i < 6; ++i) grid.setCell(0, 27 + i, kWideNames[i]);
    grid.setCell(2, 26, "Avg");
    grid.setCell(3, 26, "Max");
    grid.setCell(4, 26, "Min");
}

void showInspectionStep(TextGrid& grid, std::string_view stepText) {
    grid.setCell(1, 0, "     " + std::string(stepText));
}

void clearInspectionValues(TextGrid& grid) {
    // Column 0 and rows 0-1 keep their labels and the step; only value cells are emptied.
    for (int r = 2; r < kInspectionGridRows; ++r)
        for (int c = 1; c <= kValueColumn; ++c) grid.setCell(c, r, std::string());
}

// Reset keeps the NG count, so it is zeroed here.
void startInspection(InspectionStats& stats) {
    Reset(stats);
    stats.ngCount = 0;
}

std::optional<InspectionSample> InspectionDecoder::decode(std::string_view text) {
    InspectionStats& st = m_state.stats;
    // This check runs before parsing, so the reply that meets 65535 is dropped even when valid,
    // and the next one starts the fresh run.
    if (st.count == InspectionStats::kCountLimit) {
        // The sums have run long enough: start again; this reply is lost, the NG count stays.
        Reset(st);
        return std::nullopt;
    }
    const InspectionInputs& in = m_state.inputs;
    const double stdApd = numberOf(in.stdApdText).value_or(kDefaultStdApd);
    // A rate below 1, such as "0.5" or "0", becomes 1.0, so the divisions below never divide by
    // zero or shrink the divisor.
    const double magRate = std::max(numberOf(in.magRateText).value_or(kDefaultMagRate), 1.0);
    // A rejected reply leaves the statistics, the grid and the sheet exactly as they were.
    const auto sample = parseInspectionReply(text, in.stepText, in.oldVersion);
    if (!sample) return std::nullopt;
    // Added before any display, so averages, maxima and minima already include this sample.
    st.add(*sample);

    showGrid(*sample);
    // Only 21-field replies have fields 15-20; 15-field samples skip these rows, the APD and
    // temperature figures, and both computed fields.
    if (sample->count == kInspectionFields) {
        TextGrid& g = m_state.grid;
        const auto& f = sample->fields;
        for (int i = 15; i <= 20; ++i) {
            const int row = 12 + i;
            const auto k = static_cast<std::size_t>(i);
            g.setCell(1, row, num(f[k]));
            g.setCell(2, row, num(st.average(i)));
            g.setCell(3, row, num(st.max[k]));
            g.setCell(4, row, num(st.min[k]));
        }
        // The count is at least 1 here because add just ran; the average of B-MAX minus F-MAX is
        // truncated toward zero.
        g.setCell(kValueColumn, 27, num((st.sum[16] - st.sum[15]) / st.count));
        // This sample's margin: B-MAX minus F-MAX, negative counting as NG.
        const std::int32_t b = f[16] - f[15];
        if (b < 0) ++st.ngCount;
        g.setCell(kValueColumn, 29, num(st.ngCount));
        g.setCell(kValueColumn, 30, num(st.count));
        // "OK o" needs fewer than 10 NG samples and a margin above 5 on the 100th sample itself;
        // row 32 then reads, for example, "3/12".
        if (st.count == kVerdictCount) {
            g.setCell(kValueColumn, 31, st.ngCount < 10 && b > 5 ? "OK o" : "NG x");
            g.setCell(kValueColumn, 32, num(st.ngCount) + "/" + num(b));
        }
        // An average count of 1000 gives 3.22265625.
        const double apd = static_cast<double>(st.average(14)) * kVoltsPerCount;
        g.setCell(kValueColumn, 22, "APD[mV]");
        g.setCell(kValueColumn, 23, floatText(apd));
        // An average count of 200 gives 0.64453125 V, minus 0.424 is 0.22053125, times 160 is
        // 35.285.
        const double temp = (static_cast<double>(st.average(7)) * kVoltsPerCount - 0.424) * 160;
        g.setCell(kValueColumn, 24, "Temp");
        g.setCell(kValueColumn, 25, floatText(temp));
        // With 140 and 100 the result is 1.4; with 35.285 degrees the setting parameter is (10.285
        // * 0.65 + 140) / 100 = 1.4668525.
        m_state.result = floatText(stdApd / magRate);
        m_state.settingParameter = floatText(((temp - 25) * 0.65 + stdApd) / magRate);
    }
    // recordRow copies column 5 rows 23 and 25, so it must follow the APD and temperature texts;
    // for 15-field samples those cells hold whatever text they last had.
    showLevelsAndBlocks(*sample);
    showSheet();
    recordRow(*sample);
    return sample;
}

void InspectionDecoder::showGrid(const InspectionSample& s) {
    TextGrid& g = m_state.grid;
    const InspectionStats& st = m_state.stats;
    g.setCell(kValueColumn, 2, num(st.count));
    g.setCell(1, 2, num(s.fields[0]));
    g.setCell(1, 3, num(st.average(0)));
    g.setCell(1, 4, num(st.max[0]));
    g.setCell(1, 5, num(st.min[0]));
    // Row 26's headers are rewritten on every sample, "Bmx-Fmx" included, which the static texts
    // do not set.
    g.setCell(2, 26, "Avg");
    g.setCell(3, 26, "Max");
    g.setCell(4, 26, "Min");
    g.setCell(5, 26, "Bmx-Fmx");
}

void InspectionDecoder::showLevelsAndBlocks(const InspectionSample& s) {
    // Column 5's level and AGC figures, then the four blocks.
    TextGrid& g = m_state.grid;
    const InspectionStats& st = m_state.stats;
    const auto& f = s.fields;
    // Fields 12400 and 13700 give 13050, rounded to 13000 and shown in hex as "32C8"; the average
    // line rounds the mean of two already truncated averages.
    const std::int64_t level = round1000((std::int64_t{f[10]} + f[11]) / 2);
    const std::int64_t levelAvg = round1000((st.average(10) + st.average(11)) / 2);
    const std::int64_t agc = (std::int64_t{f[12]} + f[13]) / 2;
    const std::int64_t agcAvg = (st.average(12) + st.average(13)) / 2;
    g.setCell(kValueColumn, 12, num(level));
    g.setCell(kValueColumn, 13, hexText(level));
    g.setCell(kValueColumn, 14, num(levelAvg));
    g.setCell(kValueColumn, 15, hexText(levelAvg));
    g.setCell(kValueColumn, 17, num(agc));
    g.setCell(kValueColumn, 18, hexText(agc));
    g.setCell(kValueColumn, 19, num(agcAvg));
    g.setCell(kValueColumn, 20, hexText(agcAvg));
    // Row 2's FINAL DST. block is filled by showGrid in column 1 only; these four blocks fill
    // columns 1-4.
    for (const Block& b : kBlocks) {
        for (int c = 0; c < 4; ++c) {
            const int field = b.fields[static_cast<std::size_t>(c)];
            const auto k = static_cast<std::size_t>(field);
            g.setCell(c + 1, b.firstRow, num(f[k]));
            g.setCell(c + 1, b.firstRow + 1, num(st.average(field)));
            g.setCell(c + 1, b.firstRow + 2, num(st.max[k]));
            g.setCell(c + 1, b.firstRow + 3, num(st.min[k]));
        }
    }
}

void InspectionDecoder::showSheet() {
    ReflectorSheet& sheet = m_state.sheet;
    // A reflector and distance with no group leave the sheet untouched; put skips any cell index
    // 0.
    const auto group = reflectorGroup(sheet.reflector, sheet.distance);
    if (!group) return;
    const InspectionStats& st = m_state.stats;
    // The sheet works from the running extremes of the signed fields 1 and 2, not from this
    // sample.
    const std::int32_t max1 = st.max[1], min1 = st.min[1], max2 = st.max[2], min2 = st.min[2];
    auto put = [&sheet](int k, std::int64_t v) {
        if (k != 0) sheet.setText(k, num(v));
    };
    if (sheet.reflector == Reflector::Retro && sheet.distance == Distance::M6_0) {
        // Distances beyond the unambiguous range come back folded by the modulation length of each channel.
        const bool f1Folded = inFold(min2);
        put(group->maxF0, inFold(max1) ? max1 - kFoldF0 : max1);
        put(group->minF0, min1 > kFoldAbove && max1 < kFoldBelow ? min1 - kFoldF0 : min1);
        put(group->maxF1, f1Folded ? max2 - kFoldF1 : max2);
        put(group->minF1, f1Folded ? min2 - kFoldF1 : min2);
        // Two spreads are formed from opposite extremes, each with the field-2 fold added back;
        // the larger becomes dPlus and the smaller dMinus.
        const std::int64_t p = std::int64_t{max1} - min2 + (f1Folded ? kFoldF1 : 0);
        const std::int64_t q = std::int64_t{min1} - max2 + (inFold(max2) ? kFoldF1 : 0);
        put(group->dPlus, std::max(p, q));
        put(group->dMinus, std::min(p, q));
        return;
    }
    // The AGC cells take the truncated averages of fields 5 and 6 and their truncated mean.
    const std::int64_t agc0 = st.average(5), agc1 = st.average(6);
    put(group->agcF0, agc0);
    put(group->agcF1, agc1);
    put(group->agcMean, (agc0 + agc1) / 2);
    put(group->maxF0, max1);
    put(group->maxF1, max2);
    put(group->minF0, min1);
    put(group->minF1, min2);
    // Widened to 64 bits before subtracting, so extremes near the 32-bit limits do not overflow.
    put(group->dPlus, std::int64_t{max1} - min2);
    put(group->dMinus, std::int64_t{min1} - max2);
}

void InspectionDecoder::recordRow(const InspectionSample& s) {
    // Without a record window nothing is recorded.
    if (!m_record) return;
    const std::array<std::string, 2> extra{m_state.grid.cell(kValueColumn, 23),
                                           m_state.grid.cell(kValueColumn, 25)};
    // The span covers only the sample's own fields, 15 or 21, not the whole array.
    m_record->recordHook(std::span<const std::int32_t>(s.fields.data(), static_cast<std::size_t>(s.count)),
                         extra);
}

// The rules run in order and later ones win: column 5 row 26 turns red, then yellow in 10-point
// type; column 1 row 26 is lime in 10-point type.
InspectionCellStyle inspectionCellStyle(int column, int row, std::string_view text) {
    InspectionCellStyle style;
    if ((column == 1 || column == 2) && row >= 2) style.text = CellColour::Lime;
    if (row == 0) style.text = CellColour::White;
    if (column == 0) style.pointSize = kInspectionLargePointSize;
    if (column == kValueColumn) {
        style.text = CellColour::Red;
        if (row == 22 || row == 24 || row == 26) {
            style.text = CellColour::Yellow;
            style.pointSize = kInspectionLargePointSize;
        }
    }
    if (row == 26) style.pointSize = kInspectionLargePointSize;
    if (column == kValueColumn && row == 31) style.text = text == "OK o" ? CellColour::Lime : CellColour::Red;
    return style;
}

}  // namespace avz
