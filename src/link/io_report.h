// The sensor's "$IR" report of its area inputs, outputs and state bit, decoded into what the I/O check window
// and the main window's area list show.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace avz {

inline constexpr std::size_t kIoInputs = 5;
inline constexpr std::size_t kIoOutputs = 3;
// "$IR", the status and the six hexadecimal digits: a shorter report is incomplete.
inline constexpr std::size_t kIoReportMinChars = 10;
inline constexpr std::size_t kIoStatePosition = 10;

// A box of the I/O check window. In a command: grayed leaves the signal to the sensor, checked forces it off
// (value bit 0), unchecked forces it on (value bit 1).
enum class IoBox { Unchecked, Checked, Grayed };

// Maroon is a signal that is on, red one that is off.
enum class IoLampColour { Red, Maroon };
enum class IoLampOutline { Unchanged, Grey, Black };
struct IoLamp {
    IoLampColour colour = IoLampColour::Red;
    IoLampOutline outline = IoLampOutline::Unchanged;
    bool operator==(const IoLamp&) const = default;
};

// One area input as a report shows it. No box or lamp: the input keeps what it shows (bits b = 0, c = 1,
// which a sensor is not expected to report; its value is then the sensor's own input a).
struct IoInputView {
    std::optional<IoBox> box;
    std::optional<IoLamp> lamp;
    int value = 0;
    bool operator==(const IoInputView&) const = default;
};

struct IoReport {
    std::string raw;  // the report cut from "$IR" to the first line feed
    // Input groups, 5 bits each (bit k is area input k + 1); bit 4 only while the fifth input counts.
    int groupA = 0;  // the sensor's own inputs
    int groupB = 0;  // which inputs are overridden
    int groupC = 0;  // the values of the overridden inputs
    std::array<IoInputView, kIoInputs> inputs{};
    std::array<bool, kIoOutputs> outputs{};
    std::optional<int> state;  // position 10 when it is "0" or "1"
    int areaNumber = 0;        // N = sum of value_k * 2^(k-1)
};

// Decodes the first "$IR" report in reply (joined form, any line feed ends it). Nothing for a report that is
// not one: a status other than "0", fewer than ten characters, or a position 4..9 that is not an upper-case
// hexadecimal digit. fifthInputEnabled: the window's "Input 5" box is enabled, so bit 4 of each group counts.
std::optional<IoReport> decodeIoReport(std::string_view reply, bool fifthInputEnabled);

// The lamp of an output and of the state signal: on maroon with a black outline, off red with a grey one;
// the state lamp keeps its outline.
IoLamp outputLamp(bool on);
IoLamp stateLamp(int state);

// The main window's area list following a report: the report's group C and area number N, the model's area
// count, the entries of the list, the entry selected before (-1 none) and the window's ioPending flag.
struct IoAreaStep {
    int groupC = 0;
    int areaNumber = 0;
    int areaCount = 0;
    int entries = 0;
    int selectedBefore = -1;
    bool ioPending = false;
};
struct IoAreaOutcome {
    std::optional<int> select;  // the entry to select
    bool runChange = false;     // run the list's change action and redraw the view
    bool ioPending = false;     // the flag afterwards
    bool operator==(const IoAreaOutcome&) const = default;
};
// Entry N - 1 is selected when group C does not exceed the area count and the entry exists; the change action
// runs when ioPending was clear (which sets it) or the entry differs from the one selected before. An entry
// outside the list changes nothing.
IoAreaOutcome followReportedArea(const IoAreaStep& step);

}  // namespace avz
