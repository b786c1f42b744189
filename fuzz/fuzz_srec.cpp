// Fuzz target: an S-record text converted into a firmware image; a conversion that succeeds must give whole
// blocks that pass the image check's block rules.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "firmware/firmware_image.h"
#include "firmware/srec_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::uint8_t> image;
    // The first byte decides whether the writes go through or fail once the image has a few blocks.
    const bool failing = size > 0 && (data[0] & 1);
    const avz::BlockWriter write = [&](const std::uint8_t* bytes, std::size_t n) -> long {
        if (failing && image.size() >= 4 * avz::kImageBlockBytes) return -1;
        image.insert(image.end(), bytes, bytes + n);
        return static_cast<long>(n);
    };
    const avz::SrecConversion r = avz::convertSrecord(text, write);
    if (image.size() % avz::kImageBlockBytes != 0) std::abort();
    if (r.error.empty()) {
        for (std::size_t at = 0; at < image.size(); at += avz::kImageBlockBytes) {
            const std::uint8_t* b = image.data() + at;
            if (b[3] != 0 || b[0] != 0) std::abort();
            const auto sum = static_cast<std::uint16_t>((b[260] << 8) | b[261]);
            if (avz::blockChecksum(b) != sum) std::abort();
        }
    }
    (void)avz::kvrPathFor(std::string(text.substr(0, 300)));
    return 0;
}
