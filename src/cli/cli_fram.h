// avuzevi-cli "fram read|write|diff|preset" and "mode get|set|clear-error": the FRAM editor's and the mode
// select window's cores with the reader loop run in the calling thread.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "core/dialogs.h"
#include "core/port.h"
#include "core/pump.h"
#include "link/reader_loop.h"
#include "sensor/sensor_model.h"
#include "tools/fram_image.h"
#include "tools/fram_presets.h"

namespace avz::cli {

// What a "fram" or "mode" command line asks, checked before anything is sent.
struct FramRequest {
    enum class Kind { Read, Write, Diff, Preset, ModeGet, ModeSet, ModeClearError };
    Kind kind = Kind::Read;
    std::string path;  // OUT.txt or "-" for read, IN.txt for write and diff
    FramImage file;    // the words of IN.txt
    FramPreset preset = FramPreset::Shipping;
    int range = 0;  // mode set: 0 " 90 Degree", 1 "180 Degree"
    std::optional<int> median;
    std::optional<int> medianMode;
};

// Parses the arguments after "fram" or "mode" (command is "fram" or "mode"). Returns 2 with why set on a
// usage error, 1 with the message printed on err when a file is refused (a FRAM file that is not one, an
// output file that exists), else 0.
int parseFramRequest(const std::string& command, const std::vector<std::string>& args, FramRequest& request,
                     std::string& why, std::FILE* err);

struct FramSessionParts {
    Link& link;
    Pump& pump;
    Dialogs& dialogs;
    LinkFlags& flags;
    const SensorModel& model;
    bool fiveMeter;
    int timeoutMs;
    std::FILE* out;
    std::FILE* err;
};

// Runs the request against the sensor just detected; returns the exit code.
int runFramRequest(const FramRequest& request, const FramSessionParts& parts);

// "word N: file XXXX sensor YYYY" for each differing word, one a line.
std::string framDifferences(const FramImage& file, const FramImage& sensor, int& count);

}  // namespace avz::cli
