// Fuzz target: "Area Read" against a sensor whose replies are the input: every block request is answered by
// the next piece of it (pieces end at a 0x01 byte), under one model of the catalogue that has areas. The
// records of the first piece are also decoded directly at each scan angle.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "areas/area_transfer.h"
#include "fuzz/fuzz_bytes.h"
#include "sensor/sensor_catalogue.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"

namespace {

// A port whose replies are given in advance, one a command written.
class ReplayPort : public avz::Port {
public:
    explicit ReplayPort(std::vector<std::string_view> replies) : m_replies(std::move(replies)) {}
    bool isOpen() const override { return true; }
    void write(std::string_view) override {
        if (m_next < m_replies.size()) m_queued.append(m_replies[m_next++]);
    }
    int available() override { return static_cast<int>(m_queued.size()); }
    int read(char* buf, int n) override {
        const auto k = std::min(static_cast<std::size_t>(n < 0 ? 0 : n), m_queued.size());
        m_queued.copy(buf, k);
        m_queued.erase(0, k);
        return static_cast<int>(k);
    }
    void purgeInput() override { m_queued.clear(); }
    void purgeOutput() override {}

private:
    std::vector<std::string_view> m_replies;
    std::size_t m_next = 0;
    std::string m_queued;
};

class Host : public avz::AreaTransferHost {
public:
    bool connected() const override { return true; }
    bool japanese() const override { return false; }
    void closeIoCheckWindow() override {}
    bool setArea() override { return true; }
    void refreshCurrentArea() override {}
    void setWatchdogExpired() override {}
    void setProgressMax(int) override {}
    void setProgress(int) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    avz::fuzz::FuzzBytes in(data, size);
    std::vector<const avz::CatalogueRow*> withAreas;
    for (const auto& row : avz::sensorCatalogue())
        if (row.areaCount >= 2) withAreas.push_back(&row);
    const avz::CatalogueRow& row =
        *withAreas[static_cast<std::size_t>(in.choose(static_cast<int>(withAreas.size())))];
    avz::SensorModel model = avz::modelFromRow(row, avz::SensorModel{});
    if (!row.scanAngle) model.scanAngle = in.choose(2) ? 180 : 270;

    std::vector<std::string_view> replies;
    std::string_view rest = in.rest();
    while (!rest.empty()) {
        const std::size_t end = rest.find('\x01');
        replies.push_back(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    }

    ReplayPort port(replies);
    avz::test::VirtualPump pump;
    avz::test::ScriptedDialogs dialogs;
    dialogs.answer(avz::Answer::Ok);  // "AREA WILL BE READ."
    avz::NoReader reader;
    avz::ExchangeLock lock;
    Host host;
    avz::AreaTransferContext ctx{port, pump, dialogs, reader, lock, host};
    avz::AreaTable table;
    table.count = model.areaCount;
    avz::areaRead(ctx, table, model);
    for (const auto& area : table.slots) {
        // Decoded points are 15-bit values; partitions 0..16383; the flags 0 or 1 and a 2-bit shape.
        for (const auto& p : area.points)
            if (p.x < -16384 || p.x > 16383 || p.y < -16384 || p.y > 16383) std::abort();
        if (area.output2 < 0 || area.output2 > 16383 || area.PartitionShape < 0 || area.PartitionShape > 3)
            std::abort();
    }

    if (!replies.empty()) {
        for (const int angle : {180, 270}) {
            for (std::size_t pos : {std::size_t{0}, std::size_t{7}}) {
                const auto records = avz::decodeBlock(replies.front(), pos);
                avz::AreaPattern area;
                for (const auto& r : records) avz::decodeRecord(r, angle, area);
                if (angle == 180)
                    for (const auto& p : area.points)
                        if (p.y < 0) std::abort();
            }
        }
    }
    return 0;
}
