// Colour arithmetic of the mixer.
//
// A channel value is the position of one slider, 0 to 255. RgbColor packs three of them into the
// colour value the sample is painted with, laid out 0x00BBGGRR (red in the low byte, as the window
// design writes every colour). HexText is the text of one channel's own box: capital hex digits
// with no leading zero. CombinedHexText is the text of the "Hex Value" box: every channel as
// exactly two digits, red first, so that each colour has its own text and the text reads as the
// colour's value.
//
// Channel values outside 0 to 255 cannot come from a slider; they are clamped into that range so
// that every function here has a defined result for every int.
#pragma once

#include <cstdint>
#include <string>

namespace mixer {

using ColourValue = std::uint32_t;  // 0x00BBGGRR

ColourValue RgbColor(int red, int green, int blue);
std::string HexText(int value);
std::string CombinedHexText(int red, int green, int blue);

// The channels of a colour value, for the window layer that has to hand them to its toolkit.
constexpr int RedOf(ColourValue c) { return static_cast<int>(c & 0xFFu); }
constexpr int GreenOf(ColourValue c) { return static_cast<int>((c >> 8) & 0xFFu); }
constexpr int BlueOf(ColourValue c) { return static_cast<int>((c >> 16) & 0xFFu); }

}  // namespace mixer
