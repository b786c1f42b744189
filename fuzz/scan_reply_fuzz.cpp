// Fuzz target: bytes from the port assembled into replies in one of the three assembly modes, read in chunks
// of the size the input chooses, and every reply handed to the scan decoder under one model of the catalogue
// with the view's check marks from the input (a status "7" reply is the register dump).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/fuzz_bytes.h"
#include "link/reply_assembler.h"
#include "link/scan_decoder.h"
#include "sensor/sensor_catalogue.h"

namespace {

class Host : public avz::ScanHost {
public:
    explicit Host(int steps) : m_steps(steps) {}
    void repaint() override {}
    void refreshFramEditor() override {}
    void storeStep(int step, std::int32_t distance) override {
        // One store a step and one past the last; distances are 0..65535.
        if (step < 0 || step > m_steps || distance < 0 || distance > 65535) std::abort();
    }
    void recordScan() override {}
    void startRecordTimer() override {}
    void enableFramRead() override {}
    void stopRecording() override {}
    void resetDataRecord() override { dataRecordTable().clear(); }
    // The data record window's table has S + 5 rows; the dump fills its first 16 columns. Made only for a
    // dump.
    avz::TextGrid& dataRecordTable() override {
        if (!m_table) m_table = std::make_unique<avz::TextGrid>(16, m_steps + 5);
        return *m_table;
    }

private:
    int m_steps;
    std::unique_ptr<avz::TextGrid> m_table;
};

constexpr avz::ReplyAssembler::Mode kModes[] = {avz::ReplyAssembler::Mode::Reader,
                                                avz::ReplyAssembler::Mode::Blocking,
                                                avz::ReplyAssembler::Mode::Detection};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto frame = std::make_unique<avz::ScanFrame>();
    avz::fuzz::FuzzBytes in(data, size);
    const auto mode = kModes[in.choose(3)];
    const auto catalogue = avz::sensorCatalogue();
    const auto& row = catalogue[static_cast<std::size_t>(in.choose(static_cast<int>(catalogue.size())))];
    const std::uint8_t marks = in.byte();
    // 1 .. 6500 bytes a read, as the port gives them.
    const std::size_t chunk = 1 + static_cast<std::size_t>(in.byte()) * 26;

    const avz::SensorModel model = avz::modelFromRow(row, avz::SensorModel{});
    avz::ScanContext context;
    context.model = &model;
    context.origin = avz::Point{640 - (marks & 0x40 ? 5000 : 0), 400};
    context.magX = context.magY = 1.0 + 0.25 * (marks >> 6);
    context.panelWidth = 1280;
    context.panelHeight = 800;
    context.developVisible = marks & 1;
    context.plotPoints = marks & 2;
    context.framLevel = marks & 4;
    context.framAgc = marks & 8;
    context.framDist = marks & 16;
    context.recordingActive = marks & 32;
    context.prod = "PROD:LDM-PT";
    context.firm = "FIRM:1.00.00(2026-12-01)";
    context.prot = "PROT:DXLN 1.0";
    context.seri = "SERI:SIM00001";
    context.stat = "STAT:Sensor works well.";
    avz::ScanRepaintState repaint;
    Host host(model.stepCount);

    avz::ReplyAssembler assembler(mode);
    std::string text;
    const auto onReply = [&](std::string_view reply) {
        // The reader hands a reply over with one line feed appended.
        text.assign(reply);
        text.push_back('\n');
        if (text.size() > static_cast<std::size_t>(avz::ReplyAssembler::kReplyRestartAt) + 1) std::abort();
        avz::handleScan(text, context, *frame, repaint, host);
    };
    while (!in.empty()) assembler.feed(in.take(chunk), onReply);
    return 0;
}
