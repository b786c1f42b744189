// Firmware image blocks, the image check, the flash sectors and the protected ranges.
#include "firmware/firmware_image.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <new>

namespace avz {

// Every failure closes the descriptor and returns a message with no bytes; only a full read of a
// regular file returns bytes.
FileBytes readWholeFile(const std::string& path) {
    FileBytes out;
    // Not blocking on the open: a pipe or a device chosen in the dialog is refused, never waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        out.message = kCouldNotOpenFile;
        return out;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        out.message = kCouldNotOpenFile;
        return out;
    }
    // A zero-length file fails here as an invalid size, so checkImage never sees an empty image.
    if (st.st_size <= 0 || static_cast<std::uint64_t>(st.st_size) > kMaxReadFileBytes) {
        ::close(fd);
        out.message = kInvalidFileSize;
        return out;
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    // The resize is the one allocation; a size under the 64 MiB cap can still fail it, and that
    // gives the allocation message.
    try {
        out.bytes.resize(size);
    } catch (const std::bad_alloc&) {
        ::close(fd);
        out.message = kMemoryAllocationFailure;
        return out;
    }
    std::size_t got = 0;
    // A read cut short by a signal is retried; an end of file or an error before size bytes leaves
    // got short, and the bytes are dropped below.
    while (got < size) {
        const ssize_t n = ::read(fd, out.bytes.data() + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (got != size) {
        out.bytes.clear();
        out.message = kCouldNotReadFile;
    }
    return out;
}

// Bytes 0..259 are summed with 16-bit wrap; a block of all zero bytes sums to 0 and gets the
// checksum 0xFFFF.
std::uint16_t blockChecksum(const std::uint8_t* addressAndData) {
    std::uint16_t sum = 0;
    for (std::size_t i = 0; i < 4 + kBlockDataBytes; ++i)
        sum = static_cast<std::uint16_t>(sum + addressAndData[i]);
    return static_cast<std::uint16_t>(0xFFFF - sum);
}

// Layout: bytes 0..3 the address, 4..259 the data, 260..261 the checksum, the checksum taken over
// the first 260 bytes as just filled.
std::array<std::uint8_t, kImageBlockBytes> makeImageBlock(std::uint32_t address, const std::uint8_t* data) {
    std::array<std::uint8_t, kImageBlockBytes> b{};
    b[0] = static_cast<std::uint8_t>(address >> 24);
    b[1] = static_cast<std::uint8_t>(address >> 16);
    b[2] = static_cast<std::uint8_t>(address >> 8);
    b[3] = static_cast<std::uint8_t>(address);
    for (std::size_t i = 0; i < kBlockDataBytes; ++i) b[4 + i] = data[i];
    const std::uint16_t sum = blockChecksum(b.data());
    b[260] = static_cast<std::uint8_t>(sum >> 8);
    b[261] = static_cast<std::uint8_t>(sum);
    return b;
}

namespace {

// Reads the four address bytes big-endian, the order makeImageBlock writes them in.
std::uint32_t addressAt(const std::uint8_t* b) {
    return (static_cast<std::uint32_t>(b[0]) << 24) | (static_cast<std::uint32_t>(b[1]) << 16) |
           (static_cast<std::uint32_t>(b[2]) << 8) | static_cast<std::uint32_t>(b[3]);
}

}  // namespace

std::uint32_t FirmwareImage::address(std::size_t block) const {
    return addressAt(m_bytes.data() + block * kImageBlockBytes);
}

// Faults are reported in the order checked, so a bad size hides every block fault. previous starts
// at the first flash address, so a first block below it fails as smaller; equal addresses pass.
// With fewer than 1536 blocks allowed, an image holds at most 1535.
std::optional<std::string> checkImage(const std::vector<std::uint8_t>& bytes) {
    if (bytes.size() % kImageBlockBytes != 0) return std::string(kDataMatchingFailure);
    const std::size_t blocks = bytes.size() / kImageBlockBytes;
    if (blocks >= kImageBlockLimit) return std::string(kSegmentationMatchingFailure);
    std::uint32_t previous = kFlashFirst;
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::uint8_t* b = bytes.data() + i * kImageBlockBytes;
        const std::uint32_t a = addressAt(b);
        if ((a & 0xFF) != 0) return std::string(kLowerBytesNotZero);
        if (a < previous) return std::string(kAddressSmaller);
        // No sector takes a block beyond the flash: it could be neither erased nor written.
        if (a >= kFlashBeyond) return std::string(kAddressBeyondFlash);
        // The stored checksum is big-endian in bytes 260 and 261.
        const std::uint16_t stored = static_cast<std::uint16_t>((b[260] << 8) | b[261]);
        if (blockChecksum(b) != stored) return std::string(kChecksumError);
        previous = a;
    }
    return std::nullopt;
}

// A file fault and an image fault are shown alike, as a plain box with OK, and both give nothing.
std::optional<FirmwareImage> loadFirmwareImage(const std::string& path, Dialogs& dialogs) {
    FileBytes file = readWholeFile(path);
    if (!file.message.empty()) {
        dialogs.message(file.message, kPlainCaption, Buttons::Ok, Icon::None);
        return std::nullopt;
    }
    if (const auto fault = checkImage(file.bytes)) {
        dialogs.message(*fault, kPlainCaption, Buttons::Ok, Icon::None);
        return std::nullopt;
    }
    return FirmwareImage(std::move(file.bytes));
}

// Each pair of bytes is one little-endian word split into 4, 6 and 6 bits, each plus '0'. Bytes
// 0x34, 0x12 give w 0x1234: 1 gives '1', 8 gives '8', 52 gives 'd'. The 128 words fill all 384
// characters, so the '0' fill never remains.
std::string encodeBlockData(const std::uint8_t* data) {
    std::string s(kBlockDataChars, '0');
    for (std::size_t k = 0; k < kBlockDataBytes / 2; ++k) {
        const unsigned w = static_cast<unsigned>(data[2 * k]) | (static_cast<unsigned>(data[2 * k + 1]) << 8);
        s[3 * k] = static_cast<char>((w >> 12) + 0x30);
        s[3 * k + 1] = static_cast<char>(((w >> 6) & 0x3F) + 0x30);
        s[3 * k + 2] = static_cast<char>((w & 0x3F) + 0x30);
    }
    return s;
}

// Eleven sectors of differing sizes, each index equal to its position; first and last are
// inclusive.
const std::array<FlashSector, kFlashSectorCount>& flashSectors() {
    static const std::array<FlashSector, kFlashSectorCount> kSectors = {{
        {0, 0xFF000, 0xFFFFF, 0xFFFFE},
        {1, 0xFE000, 0xFEFFF, 0xFEFFE},
        {2, 0xFC000, 0xFDFFF, 0xFDFFE},
        {3, 0xFA000, 0xFBFFF, 0xFBFFE},
        {4, 0xF8000, 0xF9FFF, 0xF9FFE},
        {5, 0xF0000, 0xF7FFF, 0xF7FFE},
        {6, 0xE0000, 0xEFFFF, 0xEFFFE},
        {7, 0xD0000, 0xDFFFF, 0xDFFFE},
        {8, 0xC0000, 0xCFFFF, 0xCFFFE},
        {9, 0xB0000, 0xBFFFF, 0xBFFFE},
        {10, 0xA0000, 0xAFFFF, 0xAFFFE},
    }};
    return kSectors;
}

// A linear search; the first sector whose first..last holds the address is returned.
std::optional<FlashSector> sectorOf(std::uint32_t address) {
    for (const FlashSector& s : flashSectors())
        if (address >= s.first && address <= s.last) return s;
    return std::nullopt;
}

// Standard mode (window not shown, or not advanced) keeps the three defaults, except that three
// model names widen R1 to 0xC0000..0xDFFFF. In advanced mode a checked box means written: both C
// and D unchecked protect both, both checked leave R1 empty, and a checked FA000 or FE000 box
// empties R2 or R3.
ProtectedRanges protectedRanges(const std::string& model, const UpdateOptionsState& options) {
    ProtectedRanges r{AddressRange{0xC0000, 0xCFFFF}, AddressRange{0xFA000, 0xFBFFF},
                      AddressRange{0xFE000, 0xFEFFF}};
    if (options.shown && options.advanced) {
        if (!options.c0000 && !options.d0000)
            r[0] = {0xC0000, 0xDFFFF};
        else if (options.c0000 && !options.d0000)
            r[0] = {0xD0000, 0xDFFFF};
        else if (!options.c0000 && options.d0000)
            r[0] = {0xC0000, 0xCFFFF};
        else
            r[0] = kNoRange;
        if (options.fa000) r[1] = kNoRange;
        if (options.fe000) r[2] = kNoRange;
        return r;
    }
    if (model == "KVR-38PT" || model == "KVR-38PTD-62" || model == "KVR-38PT-62") r[0] = {0xC0000, 0xDFFFF};
    return r;
}

// kNoRange has its end below its start, so contains() is false for it at every address.
bool isProtected(const ProtectedRanges& ranges, std::uint32_t address) {
    for (const AddressRange& r : ranges)
        if (r.contains(address)) return true;
    return false;
}

// Masking to 20 bits keeps the text at five digits: 0xA0000 gives "A0000", and 0x100000 would give
// "00000".
std::string hex5(std::uint32_t value) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%05X", static_cast<unsigned>(value & 0xFFFFF));
    return buf;
}

}  // namespace avz
