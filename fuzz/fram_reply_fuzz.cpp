// Fuzz target: what the sensor and the user hand the FRAM editor — the read reply, the write echo and the
// confirm, a FRAM file, and the mode words a read gives the mode select window.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "sensor/mode_words.h"
#include "tools/fram_file.h"
#include "tools/fram_image.h"
#include "tools/mode_select.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    // A decoded block goes back to exactly the payload it came from.
    const avz::FramReadReply reply = avz::decodeFramReadReply(text);
    (void)avz::framReadErrorText(reply);
    if (reply.error == avz::FramReadError::None) {
        const std::size_t at = text.find(avz::kFramReadEcho);
        if (avz::encodeFramPayload(reply.image) != text.substr(at + 6, avz::kFramPayloadChars))
            __builtin_trap();
    }
    const std::string command = avz::framWriteCommand(reply.image);
    const bool acknowledged = avz::framWriteAcknowledged(text, command);
    if (acknowledged && text.find(command.substr(0, avz::kFramWriteEchoChars)) == std::string_view::npos)
        __builtin_trap();
    (void)avz::framConfirmStatus(text);

    // A file that is taken reads back the same once written.
    const avz::FramFileParse file = avz::parseFramFile(text, "fuzz.txt");
    if (file.ok) {
        const avz::FramFileParse again = avz::parseFramFile(avz::formatFramFile(file.image), "fuzz.txt");
        if (!again.ok || !(again.image == file.image)) __builtin_trap();
    }

    // The lines as cell texts: normalised, and as the words of a read for the mode select window.
    std::vector<std::string> words;
    std::size_t pos = 0;
    while (pos <= text.size() && words.size() < 80) {
        std::size_t lf = text.find('\n', pos);
        if (lf == std::string_view::npos) lf = text.size();
        words.emplace_back(text.substr(pos, lf - pos));
        pos = lf + 1;
    }
    for (const std::string& w : words) {
        const std::string n = avz::normaliseFramCell(w);
        if (n.size() != 4 || avz::framCellInvalid(n)) __builtin_trap();
    }
    (void)avz::modeWords(words);
    avz::ModeSelect mode;
    mode.ApplyFramToModeSelect(words);
    mode.Button1Click();
    if (mode.edit1() != avz::kModeRange90Code && mode.edit1() != avz::kModeRange180Code) __builtin_trap();
    return 0;
}
