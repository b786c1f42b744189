// avuzevi-cli "inspect" and "inspect-record": the waveform inspection of one step from a shell, and the
// correction data record of its samples.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/port.h"
#include "core/pump.h"
#include "link/reader_loop.h"
#include "sensor/sensor_model.h"

namespace avz::cli {

enum class InspectKind { Origin, Hosei, Old };

struct InspectArgs {
    int samples = 0;  // inspect: samples to decode
    int rows = 0;     // inspect-record: rows to record (1..10799)
    bool realTime = false;
    std::string step;  // three digits; empty: the model's front step
    InspectKind kind = InspectKind::Origin;
    std::string stdApd = "140.0";
    std::string magRate = "100.0";
    std::string outPath;
};

// "--samples N [--step DIGITS] [--kind origin|hosei|old] [--std-apd TEXT] [--m-rate TEXT]", or for record
// "--rows R [--real-time] [--step ...] [--kind ...] [--std-apd ...] [--m-rate ...] OUT.xls". The step is 1 to
// 3 digits, padded to three. False with why on a usage error.
bool parseInspectArgs(const std::vector<std::string>& args, bool record, InspectArgs& out, std::string& why);

inline constexpr int kInspectQuietMs = 9000;
inline constexpr const char* kNoInspectionDataText = "No inspection data from the sensor.";

// inspect: "Start" (statistics reset, NG count 0) with the kind and step chosen, "WaveForm" checked, then
// polls through the reader loop, run in the calling thread, until args.samples samples were decoded. Prints
// each as "sample", the count after it and its values; then the grid rows ("grid", row, six cells), "result"
// and "setting-parameter". A sensor that sends nothing decodable for max(timeoutMs, 9000) ms ends it with
// exit 1.
int inspect(Link& link, Pump& pump, LinkFlags& flags, const SensorModel& model, const InspectArgs& args,
            int timeoutMs, std::FILE* out, std::FILE* err);

// inspect-record: as inspect, then arms the correction data record as the waveform window's "Record" does
// ("Real Time" chosen after it when asked), prints the samples until args.rows rows are recorded (or the
// total time ends the recording), and runs "Save as.." into args.outPath, which must not exist.
int inspectRecord(Link& link, Pump& pump, LinkFlags& flags, const SensorModel& model, const InspectArgs& args,
                  int timeoutMs, const Clock& clock, Dialogs& dialogs, std::FILE* out, std::FILE* err);

}  // namespace avz::cli
