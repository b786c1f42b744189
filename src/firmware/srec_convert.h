// "mot To kvr file": a Motorola S-record text turned into a firmware image, checked strictly, stopping at the
// first fault with its numbered message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "core/dialogs.h"

namespace avz {

inline constexpr std::size_t kMaxSrecLine = 522;
inline constexpr const char* kMotConverted = "mot To kvr file is created successfully!";
inline constexpr const char* kCouldNotSaveKvr = "Could not save KVR file";
inline constexpr const char* kSrecGeneralError = "ERROR::TRY AGAIN";
// The numbered messages; 15 is the data left unwritten at the end of the file (no S8 after it).
const char* srecErrorText(int number);

// Where the blocks go: returns the bytes written, or a negative count when the write failed.
using BlockWriter = std::function<long(const std::uint8_t* bytes, std::size_t n)>;

struct SrecConversion {
    std::string error;  // empty when the whole text was converted
    std::size_t blocks = 0;
};
// Converts the text (lines ended by CR LF; a last line may end without them) and writes each ImageBlock as it
// is completed. Nothing is read beyond the text.
SrecConversion convertSrecord(std::string_view text, const BlockWriter& write);

// The image's name: every ".mot" of the file name (not of its folders) becomes ".kvr", case-sensitive.
std::string kvrPathFor(const std::string& motPath);

// The conversion of one file: reads it whole, creates the image beside it (new only), converts. Returns the
// message to show: kMotConverted, a read message, kCouldNotSaveKvr or the conversion's error. After an error
// the image this call created is removed; a file that existed before is never touched.
std::string convertMotFile(const std::string& motPath);

FileDialogSpec motOpenDialogSpec();
// motfile1Click without the progress bar: asks for the file, converts it and shows the outcome in a plain
// box. Returns true when the image was made; false also when the dialog was cancelled.
bool motToKvr(Dialogs& dialogs);

}  // namespace avz
