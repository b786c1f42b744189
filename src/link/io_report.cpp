// Decoding of the "$IR" report and the area selection that follows it.
#include "link/io_report.h"

#include "link/codings.h"

namespace avz {

namespace {

constexpr std::string_view kEcho = "$IR";
constexpr std::size_t kStatusPosition = 3;
constexpr std::size_t kFirstDigit = 4;
constexpr std::size_t kDigits = 6;
constexpr int kLowBits = 0xF;
constexpr int kFifthBit = 0x10;

IoInputView inputView(int a, int b, int c) {
    IoInputView v;
    // An overridden input shows its forced value c: c = 1 gives an unchecked box and a maroon
    // lamp, and c = 0 gives a checked box and a red lamp with a grey outline.
    if (b == 1) {
        v.box = c == 1 ? IoBox::Unchecked : IoBox::Checked;
        v.lamp = c == 1 ? IoLamp{IoLampColour::Maroon, IoLampOutline::Unchanged}
                        : IoLamp{IoLampColour::Red, IoLampOutline::Grey};
        v.value = c;
    } else if (c == 0) {
        v.box = IoBox::Grayed;
        v.lamp = IoLamp{a == 1 ? IoLampColour::Maroon : IoLampColour::Red, IoLampOutline::Unchanged};
        v.value = a;
    } else {
        // b = 0, c = 1: an override value without its mask. The sensor's own input is all there is to go by.
        v.value = a;
    }
    return v;
}

}  // namespace

std::optional<IoReport> decodeIoReport(std::string_view reply, bool fifthInputEnabled) {
    const std::size_t at = reply.find(kEcho);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view cut = reply.substr(at);
    if (const std::size_t lf = cut.find('\n'); lf != std::string_view::npos) cut = cut.substr(0, lf);
    // The character after "$IR" is the status and must be '0'.
    if (cut.size() < kIoReportMinChars || cut[kStatusPosition] != '0') return std::nullopt;
    int d[kDigits];
    for (std::size_t i = 0; i < kDigits; ++i) {
        d[i] = hexDigitValue(cut[kFirstDigit + i]);
        if (d[i] < 0) return std::nullopt;
    }

    IoReport r;
    r.raw.assign(cut);
    const int fifth = fifthInputEnabled ? kFifthBit : 0;
    // Each group takes bit 0 of its first digit as bit 4 and its second digit as bits 0..3; for
    // example, d0 = 3 and d1 = A give 0x1A with the fifth input enabled and 0xA without it.
    r.groupA = (((d[0] & 1) << 4) | d[1]) & (kLowBits | fifth);
    r.groupB = (((d[2] & 1) << 4) | d[3]) & (kLowBits | fifth);
    r.groupC = (((d[4] & 1) << 4) | d[5]) & (kLowBits | fifth);
    // The outputs are bits 1..3 of d[0]; for example, d0 = 3 turns on output 0 only.
    for (std::size_t k = 0; k < kIoOutputs; ++k) r.outputs[k] = ((d[0] >> (k + 1)) & 1) != 0;
    for (std::size_t k = 0; k < kIoInputs; ++k) {
        r.inputs[k] = inputView((r.groupA >> k) & 1, (r.groupB >> k) & 1, (r.groupC >> k) & 1);
        // Input k weighs 2^k, so values 1, 0, 1, 0, 0 give N = 5; a masked bit 4 adds nothing.
        r.areaNumber += r.inputs[k].value << k;
    }
    // The state is set only when position 10 exists and holds '0' or '1'; otherwise it stays
    // empty.
    if (cut.size() > kIoStatePosition && (cut[kIoStatePosition] == '0' || cut[kIoStatePosition] == '1'))
        r.state = cut[kIoStatePosition] - '0';
    return r;
}

IoLamp outputLamp(bool on) {
    return on ? IoLamp{IoLampColour::Maroon, IoLampOutline::Black}
              : IoLamp{IoLampColour::Red, IoLampOutline::Grey};
}

IoLamp stateLamp(int state) {
    return IoLamp{state == 1 ? IoLampColour::Maroon : IoLampColour::Red, IoLampOutline::Unchanged};
}

IoAreaOutcome followReportedArea(const IoAreaStep& s) {
    IoAreaOutcome out;
    out.ioPending = s.ioPending;
    // A group C above the area count selects nothing and leaves ioPending as it was.
    if (s.groupC > s.areaCount) return out;
    const int entry = s.areaNumber - 1;
    // N = 0, or N beyond the list: nothing to select and nothing for the change action to load.
    if (entry < 0 || entry >= s.entries) return out;
    out.select = entry;
    // With ioPending already set and the same entry selected before, the entry is still selected
    // but the change action does not run.
    out.runChange = !s.ioPending || entry != s.selectedBefore;
    out.ioPending = true;
    return out;
}

}  // namespace avz
