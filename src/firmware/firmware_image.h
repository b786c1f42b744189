// The firmware image (".kvr"): 262-byte blocks of address, data and checksum; reading and checking it, the
// flash sectors its blocks go to, the ranges an update leaves alone and the block's text form on the wire.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/dialogs.h"

namespace avz {

inline constexpr std::size_t kImageBlockBytes = 262;
inline constexpr std::size_t kBlockDataBytes = 256;
inline constexpr std::size_t kBlockDataChars = 384;  // 128 words of three characters
inline constexpr std::uint32_t kFlashFirst = 0xA0000;
inline constexpr std::uint32_t kFlashBeyond = 0x100000;
inline constexpr std::size_t kFlashBytes = kFlashBeyond - kFlashFirst;  // 393,216
inline constexpr std::size_t kImageBlockLimit = 1536;  // an image holds fewer blocks than this
inline constexpr std::uint64_t kMaxReadFileBytes = 64ull * 1024 * 1024;

// Messages of reading a file whole (plain boxes).
inline constexpr const char* kCouldNotOpenFile = "Could not open the file";
inline constexpr const char* kInvalidFileSize = "Invalid file size";
inline constexpr const char* kMemoryAllocationFailure = "Memory Allocation Failure";
inline constexpr const char* kCouldNotReadFile = "Could not read the file";

// Messages of the image check (plain boxes).
inline constexpr const char* kDataMatchingFailure = "DATA Matching Failure";
inline constexpr const char* kSegmentationMatchingFailure = "Segmentation Matching Failure";
inline constexpr const char* kLowerBytesNotZero = "ERROR::Lower Two Bytes Not Zero";
inline constexpr const char* kAddressSmaller = "ERROR::Current Address Is Smaller Than Previous";
inline constexpr const char* kAddressBeyondFlash = "ERROR::Address Beyond Flash Area";
inline constexpr const char* kChecksumError = "Checksum ERROR";

// A file read whole into memory, or the message that says why it could not be: empty and over 64 MiB are
// invalid sizes; a pipe or a device is refused at the open, never waited on.
struct FileBytes {
    std::vector<std::uint8_t> bytes;
    std::string message;  // empty when read
};
FileBytes readWholeFile(const std::string& path);

// 0xFFFF minus the 16-bit wrapping sum of the 260 bytes of address and data.
std::uint16_t blockChecksum(const std::uint8_t* addressAndData);
// One ImageBlock: the address big-endian, the 256 bytes, the checksum big-endian.
std::array<std::uint8_t, kImageBlockBytes> makeImageBlock(std::uint32_t address, const std::uint8_t* data);

// A checked image: its blocks in file order.
class FirmwareImage {
public:
    FirmwareImage() = default;
    explicit FirmwareImage(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    std::size_t blockCount() const { return m_bytes.size() / kImageBlockBytes; }
    std::uint32_t address(std::size_t block) const;
    const std::uint8_t* data(std::size_t block) const {
        return m_bytes.data() + block * kImageBlockBytes + 4;
    }
    const std::vector<std::uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
};

// The check an image passes before anything is sent: whole blocks, fewer than 1536, addresses that are
// multiples of 256, never decreasing from 0xA0000 and inside the flash, every checksum right. Returns the
// message of the first fault, or nothing.
std::optional<std::string> checkImage(const std::vector<std::uint8_t>& bytes);
// Reads and checks the image at path; every fault is shown as a plain box and gives nothing.
std::optional<FirmwareImage> loadFirmwareImage(const std::string& path, Dialogs& dialogs);

// The 384 characters a write command carries: 128 little-endian words, each as (w >> 12) + '0',
// ((w >> 6) & 0x3F) + '0', (w & 0x3F) + '0'.
std::string encodeBlockData(const std::uint8_t* data);

// The flash sector a block address lies in: its index (which sectors are erased) and the address its erase
// command names. Nothing outside 0xA0000..0xFFFFF.
struct FlashSector {
    int index = 0;
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    std::uint32_t eraseAddress = 0;
};
inline constexpr int kFlashSectorCount = 11;
std::optional<FlashSector> sectorOf(std::uint32_t address);
// The sectors by index 0..10.
const std::array<FlashSector, kFlashSectorCount>& flashSectors();

// An inclusive address range; one whose end is below its start is empty.
struct AddressRange {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    bool contains(std::uint32_t a) const { return last >= first && a >= first && a <= last; }
    bool operator==(const AddressRange&) const = default;
};
inline constexpr AddressRange kNoRange{1, 0};

// What the update reads of the options window.
struct UpdateOptionsState {
    bool shown = false;
    bool advanced = false;  // "Advanced" selected rather than "Standard (Recommended)"
    bool c0000 = true;      // the four boxes that decide: checked means the area is written
    bool d0000 = true;
    bool fa000 = true;
    bool fe000 = true;
    bool updateButtonEnabled = true;  // false while its "Update" runs the upload
};

using ProtectedRanges = std::array<AddressRange, 3>;
// R1, R2, R3 for the model and the options window: the model decides in standard mode, the four boxes in
// advanced mode.
ProtectedRanges protectedRanges(const std::string& model, const UpdateOptionsState& options);
bool isProtected(const ProtectedRanges& ranges, std::uint32_t address);

// "A0000": five upper-case hexadecimal digits.
std::string hex5(std::uint32_t value);

}  // namespace avz
