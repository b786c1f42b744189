// Fuzz target: a reply decoded as an "$IR" report, with and without the fifth input, and the area list
// following it for any area count, list length, selection and ioPending.
#include <cstdint>
#include <string_view>

#include "link/io_report.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 4) return 0;
    // Four bytes of settings, then the reply.
    const bool fifth = (data[0] & 1) != 0;
    const bool ioPending = (data[0] & 2) != 0;
    const int areaCount = data[1] % 40;
    const int entries = data[2] % 40;
    const int selected = static_cast<int>(data[3] % 41) - 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 4), size - 4);
    const auto report = avz::decodeIoReport(text, fifth);
    if (!report) return 0;
    // What the decoder promises: the groups within their bits, N from the values, a cut within the text.
    const int groupMask = fifth ? 0x1F : 0x0F;
    if ((report->groupA & ~groupMask) || (report->groupB & ~groupMask) || (report->groupC & ~groupMask))
        __builtin_trap();
    if (report->areaNumber < 0 || report->areaNumber > groupMask) __builtin_trap();
    if (report->raw.size() > text.size() || report->raw.compare(0, 3, "$IR") != 0) __builtin_trap();
    avz::IoAreaStep step{report->groupC, report->areaNumber, areaCount, entries, selected, ioPending};
    const avz::IoAreaOutcome out = avz::followReportedArea(step);
    if (out.select && (*out.select < 0 || *out.select >= entries)) __builtin_trap();
    if (!out.select && (out.runChange || out.ioPending != ioPending)) __builtin_trap();
    return 0;
}
