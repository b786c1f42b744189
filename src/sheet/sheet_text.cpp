// Cell names, pasted pieces, UTF-8 checks and the escapes of cell texts.
#include "sheet/sheet_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace avz {

namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The value of a hex digit in either case, or -1 for any other character.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "_xHHHH" at text[i]: the code unit, or -1.
int escapeStartAt(std::string_view text, std::size_t i) {
    // Needs '_', 'x' and four hex digits; for example, "_x000D" gives 13.
    if (i + 6 > text.size() || text[i] != '_' || text[i + 1] != 'x') return -1;
    int v = 0;
    for (std::size_t k = i + 2; k < i + 6; ++k) {
        const int h = hexValue(text[k]);
        if (h < 0) return -1;
        v = v * 16 + h;
    }
    return v;
}

// "_xHHHH_" at text[i]: the code unit, or -1.
int escapeAt(std::string_view text, std::size_t i) {
    // Checks that the seventh byte is the closing '_' before checking the shared prefix.
    if (i + 7 > text.size() || text[i + 6] != '_') return -1;
    return escapeStartAt(text, i);
}

// Picks 1 to 4 bytes by range, for example U+00E9 becomes C3 A9. Callers pass at most U+10FFFF: a
// combined surrogate pair tops out there and a single escape at U+FFFF.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Only the low 16 bits are kept, in four uppercase hex digits; 13 becomes "_x000D_".
void appendEscape(std::string& out, unsigned v) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "_x%04X_", v & 0xFFFFu);
    out += buf;
}

}  // namespace

// Bijective base 26: column 1 is A, 26 is Z, 27 is AA, 28 is AB. A column of 0 or less gives no
// letters, just the row.
std::string cellName(int row, int column) {
    std::string letters;
    for (int c = column; c > 0; c = (c - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (c - 1) % 26));
    return letters + std::to_string(row);
}

// Allows an optional '$' before the letters and before the digits, letters in either case, at most
// three letters and seven digits, no sign. "$b$3" gives row 3, column 2, and "A01" gives row 1. An
// empty name, or one with no letters, fails.
std::optional<CellRef> parseCellName(std::string_view name) {
    std::size_t i = 0;
    if (i < name.size() && name[i] == '$') ++i;
    int column = 0;
    std::size_t letters = 0;
    while (i < name.size()) {
        char c = name[i];
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (c < 'A' || c > 'Z') break;
        // Three letters reach at most 18278 (ZZZ), so the column cannot overflow before it is
        // compared with kMaxSheetColumns.
        if (++letters > 3) return std::nullopt;
        column = column * 26 + (c - 'A' + 1);
        ++i;
    }
    if (letters == 0 || column > kMaxSheetColumns) return std::nullopt;
    if (i < name.size() && name[i] == '$') ++i;
    // Seven digits reach at most 9999999, which fits an int before the row range check.
    if (i >= name.size() || name.size() - i > 7) return std::nullopt;
    int row = 0;
    for (; i < name.size(); ++i) {
        if (!isDigit(name[i])) return std::nullopt;
        row = row * 10 + (name[i] - '0');
    }
    if (row < 1 || row > kMaxSheetRows) return std::nullopt;
    return CellRef{row, column};
}

// Without a colon the whole ref is one cell, used for both ends. The corners are normalized, so
// "C1:A3" gives A1 and C3. On failure, first and last are left untouched, and a second colon makes
// the parse fail.
bool parseRange(std::string_view ref, CellRef& first, CellRef& last) {
    const std::size_t colon = ref.find(':');
    const auto a = parseCellName(ref.substr(0, colon));
    const auto b = colon == std::string_view::npos ? a : parseCellName(ref.substr(colon + 1));
    if (!a || !b) return false;
    first = CellRef{std::min(a->row, b->row), std::min(a->column, b->column)};
    last = CellRef{std::max(a->row, b->row), std::max(a->column, b->column)};
    return true;
}

// The shape is checked by hand before from_chars, which takes no '+', so the sign is stripped and
// applied afterward: "  -2.50 " gives -2.5, ".5" gives 0.5, and "5." is rejected.
std::optional<double> pastedNumber(std::string_view piece) {
    while (!piece.empty() && piece.front() == ' ') piece.remove_prefix(1);
    while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
    bool negative = false;
    if (!piece.empty() && (piece.front() == '+' || piece.front() == '-')) {
        negative = piece.front() == '-';
        piece.remove_prefix(1);
    }
    std::size_t i = 0;
    while (i < piece.size() && isDigit(piece[i])) ++i;
    const std::size_t whole = i;
    if (i < piece.size() && piece[i] == '.') {
        const std::size_t dot = i++;
        while (i < piece.size() && isDigit(piece[i])) ++i;
        if (i == dot + 1) return std::nullopt;  // "5." and "." are texts
    } else if (whole == 0) {
        return std::nullopt;
    }
    if (i != piece.size()) return std::nullopt;
    double v = 0;
    const auto [end, ec] =
        std::from_chars(piece.data(), piece.data() + piece.size(), v, std::chars_format::fixed);
    // Hundreds of digits overflow a double: such a piece stays the text it is.
    if (ec != std::errc() || end != piece.data() + piece.size() || !std::isfinite(v)) return std::nullopt;
    // "-0" and "-0.0" give plain 0.
    if (v == 0) return 0.0;  // no negative zero
    return negative ? -v : v;
}

// An empty piece is Clear, a number piece is Number, and anything else is Text. A piece of only
// spaces is therefore Text. The text views the same bytes as piece, so it is valid only while the
// pasted string lives.
PastePiece classifyPiece(std::string_view piece) {
    PastePiece p;
    if (piece.empty()) return p;
    if (const auto n = pastedNumber(piece)) {
        p.kind = PastePiece::Kind::Number;
        p.number = *n;
        return p;
    }
    p.kind = PastePiece::Kind::Text;
    p.text = piece;
    return p;
}

// The lead byte sets the length: C2–DF is two bytes, E0–EF three, F0–F4 four. C0, C1, F5 and
// above, and stray continuation bytes fail at once. The offset returned is the lead byte's, also
// for a sequence cut short at the end.
std::optional<std::size_t> invalidUtf8At(std::string_view text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c == 0) return i;
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t len;
        std::uint32_t cp;
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1Fu;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0Fu;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07u;
        } else {
            return i;
        }
        if (i + len > n) return i;
        for (std::size_t k = 1; k < len; ++k) {
            if ((s[i + k] & 0xC0) != 0x80) return i;
            cp = (cp << 6) | (s[i + k] & 0x3Fu);
        }
        // Overlong forms, surrogates and code points beyond U+10FFFF.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
            (cp >= 0xD800 && cp <= 0xDFFF))
            return i;
        i += len;
    }
    return std::nullopt;
}

// Control bytes other than TAB and LF become escapes, CR included: "\r" becomes "_x000D_". A '_'
// that starts "_xHHHH" becomes "_x005F_" followed by the rest unchanged, so a literal "_x0041_" is
// stored as "_x005F_x0041_" and reads back as itself, not as "A".
std::string escapeCellText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n') {
            appendEscape(out, c);
        } else if (c == 0xEF && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0xBF &&
                   (static_cast<unsigned char>(text[i + 2]) == 0xBE ||
                    static_cast<unsigned char>(text[i + 2]) == 0xBF)) {
            // U+FFFE and U+FFFF are no XML characters either.
            appendEscape(out, static_cast<unsigned char>(text[i + 2]) == 0xBE ? 0xFFFEu : 0xFFFFu);
            // Skips the two continuation bytes already written as the escape.
            i += 2;
        } else if (c == '_' && escapeStartAt(text, i) >= 0) {
            // Also without its closing "_": the escape of the character after it could supply one.
            out += "_x005F_";
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string unescapeCellText(std::string_view text) {
    // Without "_x" nothing can be escaped, so the text is returned as it is.
    if (text.find("_x") == std::string_view::npos) return std::string(text);
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // A complete "_xHHHH_" is decoded; any other byte is copied unchanged.
        int v = escapeAt(text, i);
        if (v < 0) {
            out += text[i++];
            continue;
        }
        i += 7;
        std::uint32_t cp = static_cast<std::uint32_t>(v);
        // A high surrogate followed by a low-surrogate escape combines into one character:
        // "_xD83D__xDE00_" gives U+1F600. An unpaired high surrogate leaves what follows to the
        // loop and becomes U+FFFD.
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            const int low = escapeAt(text, i);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<std::uint32_t>(low) - 0xDC00);
                i += 7;
            }
        }
        if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;  // no NUL, no lone surrogate
        appendUtf8(out, cp);
    }
    return out;
}

// to_chars without a format gives the shortest text that reads back exactly. Zero is handled
// first, so -0 also prints "0".
std::string formatNumber(double value) {
    if (value == 0) return "0";
    char buf[64];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) return "0";
    return std::string(buf, end);
}

// Trims XML whitespace and accepts one leading '+', which from_chars rejects. Unlike pastedNumber,
// it accepts exponents such as "1E5". The isfinite check rejects "inf" and "nan", which from_chars
// would parse.
std::optional<double> parseXmlNumber(std::string_view text) {
    while (!text.empty() &&
           (text.front() == ' ' || text.front() == '\t' || text.front() == '\n' || text.front() == '\r'))
        text.remove_prefix(1);
    while (!text.empty() &&
           (text.back() == ' ' || text.back() == '\t' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace avz
