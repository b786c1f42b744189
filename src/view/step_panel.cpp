// Step panel checks and the log pane file.
#include "view/step_panel.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>

namespace avz {

namespace {
// An empty text counts as all digits, so an empty field passes the check and is then filled with
// half the step count.
bool allDigits(const std::string& t) {
    for (const char c : t)
        if (c < '0' || c > '9') return false;
    return true;
}

// The value of a text of digits, saturating instead of overflowing.
long digitsValue(const std::string& t) {
    long v = 0;
    for (const char c : t) {
        v = v * 10 + (c - '0');
        // Any text longer than seven digits stops here, so its value is capped at 1000000 and is
        // above every limit this file compares it with.
        if (v > 1000000) return 1000000;
    }
    return v;
}

// Reads only the digits at the front and stops at the first other character, so "12a" gives 12 and
// "a12" gives 0.
long leadingNumber(const std::string& t) {
    long v = 0;
    bool any = false;
    for (const char c : t) {
        if (c < '0' || c > '9') break;
        v = std::min(v * 10 + (c - '0'), 1000000L);
        any = true;
    }
    return any ? v : 0;
}
}  // namespace

StepFieldCheck checkStepField(const std::string& text, StepFieldMode mode, int stepCount, int scanAngle,
                              Dialogs& dialogs) {
    // Half the step count is what the field shows after a rejected entry or an empty one; 180
    // steps give "90".
    const std::string half = std::to_string(stepCount / 2);
    const long limit = mode == StepFieldMode::Step ? stepCount : scanAngle;
    StepFieldCheck out;
    // For example, in Step mode with 180 steps, "200" is over the limit and "-5" has a non-digit;
    // both show the error and return with stored left false and the field reset to "90".
    if (!allDigits(text) || digitsValue(text) > limit) {
        dialogs.message(mode == StepFieldMode::Step ? "Invalid Data Step!" : "Invalid Angle!", kStepPanelCaption,
                        Buttons::Ok, Icon::Error);
        out.fieldText = half;
        return out;
    }
    std::string padded;
    // Entries of one or two digits are padded to three, so "7" becomes "007" with value 7. A text
    // of four or more digits reaches the default case only when its value is within the limit,
    // such as "0012", and then falls back to half.
    switch (text.size()) {
        case 0: padded = half; break;
        case 1: padded = "00" + text; break;
        case 2: padded = "0" + text; break;
        case 3: padded = text; break;
        default: padded = half; break;
    }
    out.fieldText = padded;
    out.stored = true;
    out.value = static_cast<int>(digitsValue(padded));
    return out;
}

// Adding 0.5 before truncating rounds non-negative angles to the nearest step: 90 degrees gives
// 128.0 + 0.5, which is 128.
int angleToStep(int degrees) { return static_cast<int>(std::trunc(degrees * 1.4222222222222223 + 0.5)); }

StepRange applyStepRange(const std::string& fromText, const std::string& toText, StepFieldMode mode,
                         Dialogs& dialogs) {
    StepRange r;
    // A field that does not hold a number reads as 0 rather than stopping the program.
    r.fromStep = static_cast<int>(leadingNumber(fromText));
    r.toStep = static_cast<int>(leadingNumber(toText));
    r.toFieldText = toText;
    // A reversed range shows the error, puts the start text into the end field and returns with
    // tick left false.
    if (r.toStep < r.fromStep) {
        dialogs.message("Invalid Data Step or Angle!", kStepPanelCaption, Buttons::Ok, Icon::Error);
        r.toFieldText = fromText;
        return r;
    }
    // The two values are compared as entered, so in Angle mode the order check is made on degrees,
    // before the conversion to steps.
    if (mode == StepFieldMode::Angle) {
        r.fromStep = angleToStep(r.fromStep);
        r.toStep = angleToStep(r.toStep);
    }
    r.tick = true;
    return r;
}

std::string logFileName(const std::string& chosen) { return chosen + ".txt"; }

std::string imageFileName(const std::string& chosen) {
    // ".bmp" is not appended when it appears anywhere in the name, even in the middle of it.
    return chosen.find(".bmp") == std::string::npos ? chosen + ".bmp" : chosen;
}

namespace {

// text with every line break as CR LF: a pane's text breaks its lines with LF alone.
std::string withCrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A line feed that already follows a carriage return is left as it is, so "a\r\nb" stays
        // the same and "a\nb" becomes "a\r\nb".
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

}  // namespace

bool saveLogPanes(const std::string& upper, const std::string& lower, Dialogs& dialogs) {
    const auto chosen = dialogs.saveFile(FileDialogSpec{});
    if (!chosen) return false;
    const std::string path = logFileName(*chosen);
    // O_EXCL makes the open fail when the file already exists, so an existing file is never
    // overwritten and the save ends with the error message instead.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        dialogs.message("Could not Save file", kPlainCaption, Buttons::Ok, Icon::None);
        return false;
    }
    // Each pane is followed by one empty line, and the lower pane comes after the upper one.
    const std::string text = withCrLf(upper) + "\r\n\r\n" + withCrLf(lower) + "\r\n\r\n";
    // The text is written in one call, and anything short of the full length counts as a failure.
    const ssize_t n = ::write(fd, text.data(), text.size());
    ::close(fd);
    if (n != static_cast<ssize_t>(text.size())) {
        // Nothing half-written stays behind to block the next save under that name.
        ::unlink(path.c_str());
        dialogs.message("Could not Write to file", kPlainCaption, Buttons::Ok, Icon::None);
    }
    // Returns true whenever a file was opened, even after a failed write; false means the dialog
    // was cancelled or the file could not be created.
    return true;
}

}  // namespace avz
