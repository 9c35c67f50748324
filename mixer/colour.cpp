/*
 * Each function passes its inputs through Channel first, so the digit lookups and the packed sum
 * see only 0 to 255.
 */
#include "colour.h"

namespace mixer {

namespace {

constexpr char kDigits[] = "0123456789ABCDEF";

unsigned Channel(int value) {
    if (value < 0) return 0;
    if (value > 255) return 255;
    return static_cast<unsigned>(value);
}

}  // namespace

ColourValue RgbColor(int red, int green, int blue) {
    // No term outgrows its byte, so the sum never carries: 255, 128, 0 gives 255 + 32768, which is
    // 0x0080FF.
    return Channel(red) + 256u * Channel(green) + 65536u * Channel(blue);
}

std::string HexText(int value) {
    const unsigned v = Channel(value);
    // Under 16 the high digit would be zero, so it is left out.
    if (v < 16) return std::string(1, kDigits[v]);
    return std::string{kDigits[v >> 4], kDigits[v & 0xF]};
}

std::string CombinedHexText(int red, int green, int blue) {
    // Six characters stay within the short-string buffer: no allocation per refresh.
    std::string text(6, '0');
    const unsigned channels[] = {Channel(red), Channel(green), Channel(blue)};
    for (std::size_t i = 0; i < 3; ++i) {
        text[2 * i] = kDigits[channels[i] >> 4];
        text[2 * i + 1] = kDigits[channels[i] & 0xF];
    }
    return text;
}

}  // namespace mixer
