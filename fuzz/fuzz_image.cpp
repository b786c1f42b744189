// Fuzz target: a firmware image file checked as the upload checks it; an image that passes has every block in
// a flash sector and encodes to 384 characters a block.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "firmware/firmware_image.h"
#include "firmware/update_exchange.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    if (avz::checkImage(bytes)) return 0;
    const avz::FirmwareImage image(std::move(bytes));
    for (std::size_t k = 0; k < image.blockCount(); ++k) {
        const std::uint32_t a = image.address(k);
        if (!avz::sectorOf(a)) std::abort();
        const std::string write = avz::writeCommand(a, image.data(k));
        if (write.size() != 392 || write.back() != '\n') std::abort();
        for (std::size_t i = 7; i < 391; ++i)
            if (write[i] < 0x30 || write[i] > 0x6F) std::abort();
    }
    return 0;
}
