// ReflectorSheet: the measurement sheet of the waveform window's "Reflector Settings" tab, one group of cells
// per reflector and distance, with the reflector and distance choices that select the group being measured.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace avz {

enum class Reflector { Retro, Oht, WhiteSheet };  // RadioButton4, RadioButton5, RadioButton13
enum class Distance { M1_4, M3_2, M6_0, M5_0, M3_4, M6_2, M8_0 };  // RadioButton6 .. RadioButton12

const char* captionOf(Reflector reflector);  // "RETRO", "OHT", "White Sheet"
const char* captionOf(Distance distance);    // "1.4m" .. "8.0m"

// The cells of one group by the number K of their control EditK; 0 where the group has no such cell.
struct ReflectorGroup {
    Reflector reflector;
    Distance distance;
    int agcF0, agcF1, agcMean, maxF0, maxF1, minF0, minF1, dPlus, dMinus;
};

// The group of a reflector and distance; nothing for combinations without one ("RETRO" "5.0m").
std::optional<ReflectorGroup> reflectorGroup(Reflector reflector, Distance distance);

class ReflectorSheet {
public:
    static constexpr int kCells = 72;

    ReflectorSheet() { m_texts.fill("0"); }

    // The text of EditK, K = 1..72; empty outside.
    const std::string& text(int k) const;
    void setText(int k, std::string text);

    Reflector reflector = Reflector::Retro;
    Distance distance = Distance::M1_4;

private:
    std::array<std::string, kCells> m_texts;
};

}  // namespace avz
