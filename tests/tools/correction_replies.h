// Correction capture replies and a workbench rig on virtual time, shared by the workbench tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/clock.h"
#include "sensor/sensor_catalogue.h"
#include "support/scripted_dialogs.h"
#include "support/virtual_pump.h"
#include "tools/correction_record.h"
#include "tools/correction_workbench.h"

namespace avz::test {

// Texts joined by appending: GCC 12 warns wrongly about "literal" + std::string at -O3.
inline std::string cat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (std::string_view p : parts) out.append(p);
    return out;
}

// A plausible capture at 1000 mm with levels in range and AGC 410.
inline constexpr CaptureValues kCapture{1000, 1000, 1000, 7000, 7100, 410, 411,  190,
                                        1001, 1002, 7200, 7300, 412,  413, 43500};

// Echo ("H" + step + mode), status and the 15 fields of four upper-case digits, as the reader hands it over.
inline std::string captureReply(const CaptureValues& v, const std::string& echo = "H3840000",
                                char status = '0') {
    std::string out = echo;
    out += status;
    char buf[8];
    for (const std::int32_t f : v) {
        std::snprintf(buf, sizeof buf, "%04X", static_cast<unsigned>(f) & 0xFFFFu);
        out += buf;
    }
    return out + "\n";
}

class FixedClock : public Clock {
public:
    LocalTime now() const override { return LocalTime{2026, 12, 11, 10, 0, 0}; }
    std::optional<std::uint64_t> freeBytes(const std::string&) const override { return std::nullopt; }
};

// What the workbench asks of the program, kept for the test to look at.
class RecordingHost : public CorrectionWorkbenchHost {
public:
    void setHoseiChecked(bool checked) override {
        hosei = checked;
        hoseiCalls.push_back(checked);
    }
    SensorModel sensorModel() const override { return model; }
    void armRecordWindow() override {
        ++armed;
        if (record) record->arm();
    }
    void bringToFront(bool workbench) override { fronts.push_back(workbench); }
    void putOnClipboard(const std::string& text) override { clipboard = text; }

    bool hosei = false;
    std::vector<bool> hoseiCalls;
    SensorModel model;
    int armed = 0;
    CorrectionRecord* record = nullptr;
    std::vector<bool> fronts;
    std::string clipboard;
};

inline SensorModel catalogueModel(std::string_view name) {
    SensorModel m;
    const CatalogueRow* row = findCatalogueRow(name);
    return row ? modelFromRow(*row, m) : m;
}

// A workbench as the window makes it (created and shown), fed as the dispatcher feeds it: the position
// interval timer armed before each reply, one reply every 100 ms.
struct Bench {
    VirtualPump pump;
    ScriptedDialogs dialogs;
    FixedClock clock;
    RecordingHost host;
    CorrectionWorkbench w{pump, dialogs, clock, host};

    explicit Bench(std::string_view model = "LDM") {
        host.model = catalogueModel(model);
        w.FormCreate();
        w.FormShow();
    }
    void feed(const std::string& text, int everyMs = 100) {
        pump.advance(everyMs);
        w.tick();
        w.setRepeatTimer(timerMsOf(w.interval()), w.autoCapture());
        w.decode(text);
    }
    void feed(const CaptureValues& v, int everyMs = 100) { feed(captureReply(v), everyMs); }
    // Ten samples of v: one average.
    void average(const CaptureValues& v) {
        for (int i = 0; i < CorrectionWorkbench::kSamplesPerAverage; ++i) feed(v);
    }
    // One average whose last sample comes after the position interval has run out.
    void averageAfterInterval(const CaptureValues& v) {
        for (int i = 0; i < CorrectionWorkbench::kSamplesPerAverage - 1; ++i) feed(v);
        feed(v, timerMsOf(w.interval()) + 100);
    }
    // The block's cells of a row, "Final" first.
    std::vector<std::string> block(int row) const {
        std::vector<std::string> out;
        for (int f = 0; f < kCorrectionFields; ++f) out.push_back(w.table().cell(w.block() + f, row));
        return out;
    }
};

}  // namespace avz::test
