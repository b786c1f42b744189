// The reflector sheet's cell assignments.
#include "tools/reflector_sheet.h"

namespace avz {

namespace {
using R = Reflector;
using D = Distance;
// agcF0, agcF1, agcMean, maxF0, maxF1, minF0, minF1, dPlus, dMinus
constexpr ReflectorGroup kGroups[] = {
    {R::Retro, D::M1_4, 0, 0, 0, 35, 36, 38, 37, 39, 40},
    {R::Retro, D::M3_2, 5, 6, 10, 13, 14, 11, 12, 19, 22},
    {R::Retro, D::M6_0, 0, 0, 0, 20, 21, 23, 24, 29, 30},
    {R::Retro, D::M3_4, 25, 26, 46, 27, 28, 33, 34, 47, 48},
    {R::Retro, D::M6_2, 52, 53, 58, 54, 55, 56, 57, 59, 60},
    {R::Retro, D::M8_0, 64, 65, 66, 0, 0, 0, 0, 0, 0},
    {R::Oht, D::M3_2, 7, 8, 9, 15, 16, 18, 17, 31, 32},
    {R::Oht, D::M5_0, 1, 2, 3, 42, 43, 45, 44, 4, 41},
    {R::Oht, D::M3_4, 49, 50, 51, 0, 0, 0, 0, 0, 0},
    {R::Oht, D::M6_2, 61, 62, 63, 0, 0, 0, 0, 0, 0},
    {R::Oht, D::M8_0, 67, 68, 69, 0, 0, 0, 0, 0, 0},
    {R::WhiteSheet, D::M6_2, 70, 71, 72, 0, 0, 0, 0, 0, 0},
};
}  // namespace

const char* captionOf(Reflector reflector) {
    switch (reflector) {
        case Reflector::Retro:
            return "RETRO";
        case Reflector::Oht:
            return "OHT";
        case Reflector::WhiteSheet:
            return "White Sheet";
    }
    return "";
}

const char* captionOf(Distance distance) {
    switch (distance) {
        case Distance::M1_4:
            return "1.4m";
        case Distance::M3_2:
            return "3.2m";
        case Distance::M6_0:
            return "6.0m";
        case Distance::M5_0:
            return "5.0m";
        case Distance::M3_4:
            return "3.4m";
        case Distance::M6_2:
            return "6.2m";
        case Distance::M8_0:
            return "8.0m";
    }
    return "";
}

// Linear scan of kGroups that returns a copy of the first matching row; pairs the table lacks,
// such as Retro with M5_0 or WhiteSheet with anything but M6_2, give nullopt.
std::optional<ReflectorGroup> reflectorGroup(Reflector reflector, Distance distance) {
    for (const auto& g : kGroups)
        if (g.reflector == reflector && g.distance == distance) return g;
    return std::nullopt;
}

// K is 1-based: K = 1 reads m_texts[0] and K = 72 reads m_texts[71]. K = 0, which a group uses for
// a missing cell, and anything above 72 return one shared empty string, so a group's fields can be
// passed without checking.
const std::string& ReflectorSheet::text(int k) const {
    static const std::string kNone;
    return k >= 1 && k <= kCells ? m_texts[static_cast<std::size_t>(k - 1)] : kNone;
}

// Out-of-range K is ignored without notice, so writing to a group's absent cell (0) changes
// nothing.
void ReflectorSheet::setText(int k, std::string text) {
    if (k >= 1 && k <= kCells) m_texts[static_cast<std::size_t>(k - 1)] = std::move(text);
}

}  // namespace avz
