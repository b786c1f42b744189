// FRAM file text.
#include "tools/fram_file.h"

namespace avz {

namespace {

// Only space and tab count as blank; a trailing CR is stripped separately in parseFramFile before
// trimming.
bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Accepts one to four hexadecimal digits of either case, so "7", "00Ab" and "ffff" pass, while an
// empty text and "12345" do not.
bool hexWord(std::string_view s) {
    if (s.empty() || s.size() > 4) return false;
    for (const char c : s) {
        const bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!hex) return false;
    }
    return true;
}

}  // namespace

std::string formatFramFile(const FramImage& image) {
    std::string out;
    // Each word takes five characters: four digits and a line feed.
    out.reserve(5 * kFramWords);
    for (const std::uint16_t w : image.words) {
        out += framCellText(w);
        out += '\n';
    }
    return out;
}

FramFileParse parseFramFile(std::string_view text, const std::string& name) {
    FramFileParse r;
    std::size_t found = 0;
    std::size_t pos = 0;
    int line = 0;
    // Only the first empty line is remembered, so any later word reports that line's number rather
    // than its own.
    int emptyLine = 0;  // an empty line is refused only when a word follows it
    while (pos < text.size()) {
        ++line;
        std::size_t lf = text.find('\n', pos);
        if (lf == std::string_view::npos) lf = text.size();
        std::string_view s = text.substr(pos, lf - pos);
        // When the text ends without a line feed, lf equals size, so pos passes the end and the
        // loop stops.
        pos = lf + 1;
        if (!s.empty() && s.back() == '\r') s.remove_suffix(1);
        s = trim(s);
        if (s.empty()) {
            if (emptyLine == 0) emptyLine = line;
            continue;
        }
        if (emptyLine != 0 || !hexWord(s)) {
            r.message = "FRAM file " + name + ": line " + std::to_string(emptyLine != 0 ? emptyLine : line) +
                        " is not a word";
            return r;
        }
        // Words past the 64th are still counted but not stored, so a 65-word file is reported as
        // "64 words expected, 65 found".
        if (found < static_cast<std::size_t>(kFramWords))
            r.image.words[found] = framCellValue(normaliseFramCell(s));
        ++found;
    }
    if (found != static_cast<std::size_t>(kFramWords)) {
        // The image is cleared so that a refused file never hands back partly filled words.
        r.image = FramImage{};
        r.message = "FRAM file " + name + ": " + std::to_string(kFramWords) + " words expected, " +
                    std::to_string(found) + " found";
        return r;
    }
    r.ok = true;
    return r;
}

}  // namespace avz
