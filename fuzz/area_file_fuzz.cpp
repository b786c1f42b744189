// Fuzz target: an area file's text parsed into the table, and the loaded table written back as a file.
#include <cstdint>
#include <string>
#include <string_view>

#include "areas/area_file.h"
#include "support/scripted_dialogs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    avz::AreaTable table;
    avz::test::ScriptedDialogs dialogs;
    // The first byte decides whether a range correction is accepted.
    dialogs.answer(size > 0 && (data[0] & 1) ? avz::Answer::Yes : avz::Answer::No);
    avz::parseAreaFile(text, table, 10000, dialogs);
    std::string out = avz::areaFileHeader();
    for (int i = 0; i < table.count; ++i) out += avz::areaFileLines(table.at(i), i + 1);
    return 0;
}
