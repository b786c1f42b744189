// avuzevi-cli "inspect" and "inspect-record": the waveform inspection of one step from a shell, and the
// correction data record of its samples.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/dialogs.h"
#include "core/port.h"
#include "core/pump.h"
#include "link/reader_loop.h"
#include "sensor/sensor_model.h"
#include "tools/reflector_sheet.h"

namespace avz::cli {

enum class InspectKind { Origin, Hosei, Old };

// A reflector and a distance of the waveform window's sheet, as "--group" names them.
struct InspectGroup {
    Reflector reflector = Reflector::Retro;
    Distance distance = Distance::M1_4;
};

struct InspectArgs {
    int samples = 0;  // inspect: samples to decode (for each group when there are groups)
    int rows = 0;     // inspect-record: rows to record (1..10799)
    bool realTime = false;
    std::optional<std::string> step;  // typed into the Step field; none: the model's front step
    InspectKind kind = InspectKind::Origin;
    std::string stdApd = "140.0";
    std::string magRate = "100.0";
    std::string outPath;
    std::vector<InspectGroup> groups;  // inspect: measured one after the other
    bool setFram = false;              // inspect: "Set FRAM " after the samples
    std::string savePath;              // inspect: "Save" into this new workbook
};

// "--samples N [--step TEXT] [--kind origin|hosei|old] [--std-apd TEXT] [--m-rate TEXT]
// [--group REFLECTOR/DISTANCE ...] [--set-fram] [--save OUT]", or for record "--rows R [--real-time]
// [--step ...] [--kind ...] [--std-apd ...] [--m-rate ...] OUT.xls". The step text is checked as the Step
// field checks it when it is left. False with why on a usage error.
bool parseInspectArgs(const std::vector<std::string>& args, bool record, InspectArgs& out, std::string& why);

inline constexpr int kInspectQuietMs = 9000;
inline constexpr const char* kNoInspectionDataText = "No inspection data from the sensor.";
inline constexpr const char* kWorkbookExistsText = "File Name Already Exist \n\n Could not save the workbook";

// A reflector and distance as "--group" names them ("RETRO/1.4m", "White Sheet/6.2m"; the second reflector
// also as "White Refl.").
std::optional<InspectGroup> parseInspectGroup(const std::string& text);

// inspect: the waveform window opened (WaveForm1Click, FormShow) with the kind, APD fields and step chosen,
// then "Start" (statistics reset, NG count 0), polling through the reader loop, run in the calling thread,
// until args.samples samples were decoded. Prints each as "sample", the count after it and its values; then
// the grid rows ("grid", row, six cells), "result" and "setting-parameter". With groups, each group instead
// selects its reflector and clicks its distance, prints "group", reflector and distance as selected, and
// takes args.samples samples; the next group's click follows its last sample at once. With groups,
// "--set-fram" or
// "--save" the sheet follows ("sheet", "EditK", text); "--set-fram" then runs "Set FRAM " and prints the
// result fields ("set-fram", "LabeledEditK", label, text) and the words put into the FRAM grid ("fram", word,
// text);
// "--save" runs "Save" into args.savePath, which must not exist. A step with other characters than digits,
// a Set FRAM error or a failed save ends it with exit 1, as does a sensor that sends nothing decodable for
// max(timeoutMs, 9000) ms. fiveMeter: the "KVR-38PT-5m" box as identification left it.
int inspect(Link& link, Pump& pump, LinkFlags& flags, const SensorModel& model, const InspectArgs& args,
            int timeoutMs, Dialogs& dialogs, bool fiveMeter, std::FILE* out, std::FILE* err);
// The same with the messages on err and no "KVR-38PT-5m" box.
int inspect(Link& link, Pump& pump, LinkFlags& flags, const SensorModel& model, const InspectArgs& args,
            int timeoutMs, std::FILE* out, std::FILE* err);

// inspect-record: as inspect, then arms the correction data record as the waveform window's "Record" does
// ("Real Time" chosen after it when asked), prints the samples until args.rows rows are recorded (or the
// total time ends the recording), and runs "Save as.." into args.outPath, which must not exist.
int inspectRecord(Link& link, Pump& pump, LinkFlags& flags, const SensorModel& model, const InspectArgs& args,
                  int timeoutMs, const Clock& clock, Dialogs& dialogs, std::FILE* out, std::FILE* err);

}  // namespace avz::cli
