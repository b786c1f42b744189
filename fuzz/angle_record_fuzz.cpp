// Fuzz target: angle record replies as the export receives them. The first byte chooses the record length
// ("LDM-38PT", "LDM-17HC" or a short one of its own) and how the bytes are cut into reads; the rest is what
// the port delivers, assembled into replies, each decoded as a record.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "link/reply_assembler.h"
#include "tools/angle_export.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t flags = data[0];
    avz::AngleRecordSpec spec;
    switch (flags % 3) {
        case 0:
            spec = avz::angleRecordSpec(avz::AngleAction::Ldm38PT);
            break;
        case 1:
            spec = avz::angleRecordSpec(avz::AngleAction::Ldm17HC);
            break;
        default:
            spec = avz::AngleRecordSpec{3 * ((flags >> 2) % 8), (flags >> 2) % 8};
            break;
    }
    const std::size_t cut = 1 + (flags >> 5) * 700;  // bytes per read
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

    avz::ReplyAssembler assembler(avz::ReplyAssembler::Mode::Blocking);
    const auto check = [&](std::string_view reply) {
        const avz::AngleRecord record = avz::decodeAngleRecord(reply, spec);
        if (record.error != avz::AngleRecordError::None) {
            if (!record.words.empty()) std::abort();
            return;
        }
        if (reply.size() != static_cast<std::size_t>(spec.chars) + avz::kAngleLeadChars) std::abort();
        if (record.words.size() != static_cast<std::size_t>(spec.words)) std::abort();
        for (std::size_t i = 0; i < record.words.size(); ++i) {
            const std::int32_t w = record.words[i];
            if (w < -32768 || w > 32767) std::abort();
            const std::size_t at = avz::kAngleLeadChars + 3 * i;
            if (w != avz::angleWord(reply[at], reply[at + 1], reply[at + 2])) std::abort();
        }
    };
    for (std::size_t pos = 0; pos < bytes.size(); pos += cut) assembler.feed(bytes.substr(pos, cut), check);
    // The whole text as one reply too, as a reply cut by the time-out would never be used but could be long.
    check(bytes);
    return 0;
}
