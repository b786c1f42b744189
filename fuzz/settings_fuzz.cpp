// Fuzz target: stored settings values as the per-user store gives them back (missing, of another kind, any
// number, NaN included) read into the main window's values and every window's place, written back and read
// again; then the view driven with the values read: zooming, panning and the pointer read-out.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/memory_settings_store.h"
#include "app/settings.h"
#include "fuzz/fuzz_bytes.h"
#include "sensor/sensor_catalogue.h"
#include "view/view_geometry.h"

namespace {

// Each name gets one storeValue call in this order, so the leading bytes of the input are spent
// name by name in this order; a name whose choice is 0 stays missing from the store.
constexpr const char* kNames[] = {"Left",
                                  "Top",
                                  "Height",
                                  "Width",
                                  "M_RATE",
                                  "ZOOM",
                                  "Language",
                                  "MAG_X",
                                  "MAG_Y",
                                  "DataRecordLeft",
                                  "DataRecordTop",
                                  "VersionDetailLeft",
                                  "VersionDetailTop",
                                  "WaveformLeft",
                                  "WaveformTop",
                                  "WaveformHeight",
                                  "WaveformWidth",
                                  "std_APD",
                                  "Mag_Rate",
                                  "FramLeft",
                                  "FramTop",
                                  "IOLeft",
                                  "IOTop",
                                  "NumericAreaLeft",
                                  "NumericAreaTop",
                                  "HoseiLeft",
                                  "HoseiTop",
                                  "HoseiHeight",
                                  "HoseiWidth"};

// Position i here must match position i of the windows array in the entry point, since the window
// read for kKinds[i] is stored through windows[i].
constexpr avz::WindowKind kKinds[] = {avz::WindowKind::DataRecord, avz::WindowKind::Version,
                                      avz::WindowKind::Waveform,   avz::WindowKind::Fram,
                                      avz::WindowKind::IoCheck,    avz::WindowKind::NumericInput,
                                      avz::WindowKind::Correction};

// Reads the next sizeof(T) bytes as a T; near the end of the input fewer bytes are copied and the
// rest of the value stays zero, so two leftover bytes give an int32 whose other two bytes are
// zero.
template <typename T>
T raw(avz::fuzz::FuzzBytes& in) {
    T value{};
    const std::string_view bytes = in.take(sizeof value);
    std::memcpy(&value, bytes.data(), bytes.size());
    return value;
}

// One stored value: missing, an int, a double of any bit pattern, or a value of the kind zooming leaves.
void storeValue(avz::test::MemorySettingsStore& store, const char* name, avz::fuzz::FuzzBytes& in) {
    // The first byte picks the kind; the following bytes, if any, give the value, so one name can
    // cost from one to nine bytes.
    switch (in.choose(5)) {
        case 0:
            break;
        case 1:
            store.writeInt(name, raw<std::int32_t>(in));
            break;
        case 2:
            store.writeDouble(name, raw<double>(in));
            break;
        case 3:
            // byte() gives 0..255, so the stored int ranges over -16..239 and includes small
            // negatives and zero.
            store.writeInt(name, in.byte() - 16);
            break;
        default: {
            const int step = in.byte() % 40;
            // For a byte of 48, step is 8 and the three candidates are 100.0, 3.0 and 8.0; a
            // second byte picks one.
            const double values[] = {12.5 * step, 1.0 + 0.25 * step, static_cast<double>(step)};
            store.writeDouble(name, values[in.choose(3)]);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    avz::fuzz::FuzzBytes in(data, size);
    avz::test::MemorySettingsStore store;
    for (const char* name : kNames) storeValue(store, name, in);
    const bool languageBefore = in.byte() & 1;
    // Both client sizes are raw int16 values, so zero and negative sizes reach the placement
    // correction and the window reads.
    const int clientWidth = raw<std::int16_t>(in);
    const int clientHeight = raw<std::int16_t>(in);

    avz::AllSettings all;
    const avz::MainSettingsRead main = avz::readMainSettings(store, languageBefore);
    all.main = main.values;
    avz::correctMainPlacement(all.main, clientWidth, clientHeight);
    avz::WindowSettings* windows[] = {&all.dataRecord, &all.version,      &all.waveform,  &all.fram,
                                      &all.ioCheck,    &all.numericInput, &all.correction};
    for (std::size_t i = 0; i < std::size(kKinds); ++i)
        *windows[i] = avz::readWindowSettings(store, kKinds[i], clientWidth, clientHeight);
    // Any value of these two waveform texts that parses as a number must be finite, even when a
    // NaN or infinite double was stored.
    for (const std::string* text : {&all.waveform.stdApdText, &all.waveform.magRateText})
        if (const auto number = avz::parseFieldNumber(*text); number && !std::isfinite(*number)) std::abort();

    // What was read is written at exit and read the same at the next start.
    avz::test::MemorySettingsStore again;
    // Writing into a fresh store must succeed for whatever was read, including values the
    // placement correction changed.
    if (!avz::writeAllSettings(again, all)) std::abort();
    // Only a complete first read has to come back equal, field for field; the second read is given
    // the opposite of the language just read.
    if (main.complete) {
        const avz::MainSettingsRead next = avz::readMainSettings(again, !all.main.languageJapanese);
        if (!next.complete || !(next.values == all.main)) std::abort();
    }

    // The view as the values leave it, then as the user zooms and pans.
    avz::ViewGeometry view;
    // The view takes the main values as first read, before correctMainPlacement changed the copy
    // in all.main.
    view.mRate = main.values.mRate;
    view.zoom = main.values.zoom;
    view.magX = main.values.magX;
    view.magY = main.values.magY;
    const auto catalogue = avz::sensorCatalogue();
    const avz::SensorModel model =
        avz::modelFromRow(catalogue[static_cast<std::size_t>(in.choose(static_cast<int>(catalogue.size())))],
                          avz::SensorModel{});
    std::string out;
    // Each round spends two int16 pointer coordinates and one choice byte, five bytes in all,
    // until the input runs out.
    while (!in.empty()) {
        const int px = raw<std::int16_t>(in);
        const int py = raw<std::int16_t>(in);
        switch (in.choose(6)) {
            case 0:
                view.zoomIn();
                break;
            case 1:
                view.zoomOut();
                break;
            case 2:
                view.pressZoomDown();
                view.clickZoom();
                break;
            case 3:
                // The pan starts at 0,0, so the drag offset is exactly the pointer coordinates.
                view.beginPan(0, 0);
                view.panMove(px, py);
                view.endMouse();
                break;
            case 4:
                // The drag zoom runs straight down from y 0 to py at a fixed x.
                view.beginDragZoom(px, 0);
                view.dragZoomMove(px, py);
                view.endMouse();
                break;
            default:
                view.reset();
        }
        // After every action the read-out and the conversions run; a point taken to millimetres
        // and back must land within 1000 of px and py, and both magnifications must stay at least
        // 1.
        out = view.readOut(px, py, model);
        const avz::Point mm = view.viewToMm(px, py);
        const avz::Point back = view.mmToView(mm.x, mm.y);
        view.handleToMm(px, py);
        view.partitionToMm(py);
        view.partitionHandleTop(mm.y);
        view.scanPoint(px * 0.01, 65535.0);
        if (view.magX < 1.0 || view.magY < 1.0 || std::abs(back.x - px) > 1000 ||
            std::abs(back.y - py) > 1000)
            std::abort();
    }
    return 0;
}
