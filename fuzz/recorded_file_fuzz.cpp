// Fuzz target: a recorded-data file parsed into the playback buffer, its header identified as "Open Data
// File" does, named by the manual model choice, or rejected; then the reader's notice.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/fuzz_bytes.h"
#include "record/recorded_file.h"
#include "sensor/identify.h"
#include "support/scripted_dialogs.h"

namespace {

class QuietHost : public avz::IdentifyHost {
public:
    void setFiveMeterBox(bool) override {}
    void hideDetectingPanel() override {}
    void clearVersionTree() override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Allocated once: the program's buffer lives from start to exit.
    static const auto buffer = std::make_unique<avz::PlaybackBuffer>();
    avz::fuzz::FuzzBytes in(data, size);
    const int mode = in.choose(3);
    const std::string_view text = in.rest();
    avz::SensorIdentity identity;
    avz::test::ScriptedDialogs dialogs;
    QuietHost host;
    const auto identifyHeader = [&](const std::string& header) -> std::string {
        switch (mode) {
            case 0:  // "Auto Detect": the header's version text names the model
                identity.model.name.clear();
                avz::identify(header, identity, host, dialogs);
                return identity.model.name;
            case 1:  // a model chosen from the "Sensor" menu: no identification
                return std::string();
            default:
                return "INCOMPATIBLE";
        }
    };
    const avz::RecordedData r = avz::parseRecordedData(text, *buffer, identifyHeader, [](int) {});
    const std::string notice = avz::readNotice(r);
    // Every frame the parse reports is readable in full.
    volatile std::int32_t sum = 0;
    for (int step = 0; step < avz::PlaybackBuffer::kSteps; step += 97)
        if (r.frameCount > 0) sum = sum + buffer->distance(r.frameCount - 1, step);
    if (r.frameCount < 0 || r.frameCount > avz::PlaybackBuffer::kFrames || notice.size() > 4096) std::abort();
    return 0;
}
