// Fuzz target: a version reply as the dispatcher hands it over: the version handler with identification, the
// record cut into its six texts and the version window's tree; then identification again on a started-up
// identity with "Auto Detect" as the input's first byte says.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_bytes.h"
#include "sensor/identify.h"
#include "sensor/version_content.h"
#include "sensor/version_record.h"
#include "support/scripted_dialogs.h"

namespace {

class Host : public avz::VersionHost {
public:
    explicit Host(std::uint8_t flags) : m_flags(flags) {}
    void setFiveMeterBox(bool) override {}
    void hideDetectingPanel() override {}
    void clearVersionTree() override { tree = avz::VersionTree{}; }
    bool numericInputSetAreaActive() const override { return m_flags & 1; }
    void refreshNumericInput() override {}
    bool playbackPanelVisible() const override { return m_flags & 2; }
    bool versionWindowShowsSensorVersion() const override { return m_flags & 4; }
    void requestVersion() override {}
    void showVersionRecord(const avz::SensorVersionInfo& info) override {
        tree = avz::sensorVersionTree(info);
    }
    void colourVersionTreeSkyBlue() override {}
    void newSensorPrompt() override {}

    avz::VersionTree tree;

private:
    std::uint8_t m_flags;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    avz::fuzz::FuzzBytes in(data, size);
    const std::uint8_t flags = in.byte();
    const std::string_view reply = in.rest();
    Host host(flags);
    avz::test::ScriptedDialogs dialogs;
    avz::SensorIdentity identity;
    identity.autoDetect = (flags & 8) == 0;
    identity.modelIdentified = (flags & 16) != 0;
    avz::handleVersionReply(reply, identity, host, dialogs);

    const std::string_view record = avz::versionTextOf(reply);
    const avz::SensorVersionInfo info = avz::parseVersion(record);
    const avz::VersionTree tree = avz::sensorVersionTree(info);
    // Every text is a piece of the record it was cut from.
    for (const std::string* text : {&info.vend, &info.prod, &info.firm, &info.prot, &info.seri, &info.stat})
        if (text->size() > record.size() || (!text->empty() && record.find(*text) == std::string_view::npos))
            std::abort();
    if (tree.children.size() > 16) std::abort();
    avz::identify(record, identity, host, dialogs);
    return 0;
}
