// Fuzz target: an inspection reply decoded into the statistics, grid, sheet and figures, with the correction
// record armed so every sample also goes through the record hook. The first byte chooses "Old Version", the
// data kind, the reflector and distance and whether the count stands at its limit; the second the length of
// the Step text that follows (0 to 3 bytes); the rest is the reply text, decoded twice.
#include <cstdint>
#include <string>
#include <string_view>

#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"
#include "tools/correction_record.h"
#include "tools/inspection_decoder.h"

namespace {
class FixedClock : public avz::Clock {
public:
    avz::LocalTime now() const override { return avz::LocalTime{}; }
    std::optional<std::uint64_t> freeBytes(const std::string&) const override { return std::nullopt; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The record's grid is large: made once, its state set afresh for every input.
    static avz::test::VirtualPump pump;
    static avz::test::ScriptedDialogs dialogs;
    static FixedClock clock;
    static avz::CorrectionRecord record(pump, dialogs, clock);
    record.state() = avz::CorrectionRecordState{};
    record.armAndCheck();

    std::size_t pos = 0;
    const std::uint8_t flags = pos < size ? data[pos++] : 0;
    const std::size_t stepLength = pos < size ? data[pos++] % 4 : 0;
    avz::InspectionState state;
    std::string step;
    for (std::size_t i = 0; i < stepLength && pos < size; ++i) step.push_back(static_cast<char>(data[pos++]));
    state.inputs.stepText = step;
    state.inputs.oldVersion = (flags & 1) != 0;
    state.inputs.hoseiData = (flags & 2) != 0;
    state.sheet.reflector = static_cast<avz::Reflector>((flags >> 2) % 3);
    state.sheet.distance = static_cast<avz::Distance>((flags >> 4) % 7);
    if (flags & 0x80) state.stats.count = avz::InspectionStats::kCountLimit - 1;
    const std::string_view text(reinterpret_cast<const char*>(data) + pos, size - pos);

    avz::InspectionDecoder decoder(state, &record);
    for (int i = 0; i < 2; ++i) {
        record.state().sampleRequested = true;
        decoder.decode(text);
    }
    // Every cell the decoder wrote is text of the grid's own size.
    for (int r = 0; r < avz::kInspectionGridRows; ++r)
        for (int c = 0; c < avz::kInspectionGridColumns; ++c)
            (void)avz::inspectionCellStyle(c, r, state.grid.cell(c, r));
    return 0;
}
