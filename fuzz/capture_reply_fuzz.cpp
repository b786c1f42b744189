// Fuzz target: a correction capture reply read by the workbench's decoder, with the record window armed so
// every sample also goes through the record hook. The first byte chooses the data type, the item, the wave
// and auto capture; the second how many samples the running average already holds; the rest is the reply
// text, read, and when it is a reply, decoded twice.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"
#include "tools/correction_capture.h"
#include "tools/correction_record.h"
#include "tools/correction_workbench.h"

namespace {
class FixedClock : public avz::Clock {
public:
    avz::LocalTime now() const override { return avz::LocalTime{}; }
    std::optional<std::uint64_t> freeBytes(const std::string&) const override { return std::nullopt; }
};

class Host : public avz::CorrectionWorkbenchHost {
public:
    void setHoseiChecked(bool) override {}
    avz::SensorModel sensorModel() const override { return avz::SensorModel{}; }
    void armRecordWindow() override {}
    void bringToFront(bool) override {}
    void putOnClipboard(const std::string&) override {}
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
    const int before = pos < size ? data[pos++] % 12 : 0;
    const std::string_view text(reinterpret_cast<const char*>(data) + pos, size - pos);

    // The values a reply gives stay in their 16 bits. A text that is no reply leaves the decoder at this
    // same test, so the workbench is only made for replies.
    const auto v = avz::parseCaptureReply(text);
    if (!v) return 0;
    for (std::size_t f = 0; f < v->size(); ++f) {
        const std::int32_t lo = f == 1 || f == 2 ? -32768 : 0;
        const std::int32_t hi = f == 1 || f == 2 ? 32767 : 65535;
        if ((*v)[f] < lo || (*v)[f] > hi) std::abort();
    }

    Host host;
    avz::CorrectionWorkbench w(pump, dialogs, clock, host);
    w.setRecord(&record);
    w.FormCreate();
    const avz::CorrectionDataType types[] = {avz::CorrectionDataType::Hosei, avz::CorrectionDataType::Seido,
                                             avz::CorrectionDataType::IoSync, avz::CorrectionDataType::Hosei};
    w.chooseDataType(types[flags & 3]);
    w.chooseItem(1 + (flags >> 2) % 6);
    w.chooseRow((flags & 0x20) ? 41 : 1);
    w.chooseWave(static_cast<avz::CaptureWave>((flags >> 6) % 3));
    w.CheckBox1Click((flags & 0x80) != 0);
    const std::string good = "H3840000003E803E803E81B581BBC019A019B00BE03E903EA1C201C84019C019DA9EC";
    for (int i = 0; i < before; ++i) w.decode(good);
    for (int i = 0; i < 2; ++i) {
        record.state().sampleRequested = true;
        pump.advance(5000);
        w.tick();
        w.setRepeatTimer(4000, w.autoCapture());
        w.decode(text);
    }
    // The cells written hold integers of the reply's range.
    const avz::CorrectionTable& t = w.table();
    for (int row : {w.row(), avz::CorrectionTable::kLiveRow, 1, 2, 41})
        for (int c = w.block(); c < w.block() + avz::kCorrectionFields; ++c)
            if (t.cell(c, row).size() > 6) std::abort();
    return 0;
}
