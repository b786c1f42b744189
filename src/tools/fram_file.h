// The FRAM file of the command-line tool: the 64 words, word 0 first, one a line as four lower-case
// hexadecimal digits and a line feed.
#pragma once

#include <string>
#include <string_view>

#include "tools/fram_image.h"

namespace avz {

// The file's text for an image.
std::string formatFramFile(const FramImage& image);

struct FramFileParse {
    bool ok = false;
    FramImage image;
    std::string message;  // why the text was refused, naming the file as name
};

// Reads a FRAM file's text. Besides what formatFramFile writes it takes 1-4 digits of either case, CR LF line
// ends, spaces and tabs around a word, a last line without its line feed and empty lines after the last word.
// Anything else is refused: "FRAM file NAME: line N is not a word" or "FRAM file NAME: 64 words expected, N
// found".
FramFileParse parseFramFile(std::string_view text, const std::string& name);

}  // namespace avz
