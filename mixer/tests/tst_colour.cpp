// The colour arithmetic, against a table of colours and against every channel value.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "colour.h"

using namespace mixer;

namespace {

struct ColourCase {
    const char* why;
    int red, green, blue;
    ColourValue colour;
    const char* combined;
    const char* channels[3];  // HexText of red, green and blue
};

const ColourCase kColours[] = {
    {"black", 0, 0, 0, 0x000000, "000000", {"0", "0", "0"}},
    {"white", 255, 255, 255, 0xFFFFFF, "FFFFFF", {"FF", "FF", "FF"}},
    {"red goes in the low byte", 255, 0, 0, 0x0000FF, "FF0000", {"FF", "0", "0"}},
    {"green in the middle byte", 0, 255, 0, 0x00FF00, "00FF00", {"0", "FF", "0"}},
    {"blue in the high byte", 0, 0, 255, 0xFF0000, "0000FF", {"0", "0", "FF"}},
    {"the stored sample colour", 64, 0, 64, 0x400040, "400040", {"40", "0", "40"}},
    {"single digits padded in the combined text", 10, 11, 12, 0x0C0B0A, "0A0B0C", {"A", "B", "C"}},
    {"two digits then one", 16, 0, 10, 0x0A0010, "10000A", {"10", "0", "A"}},
    {"orange", 255, 128, 0, 0x0080FF, "FF8000", {"FF", "80", "0"}},
    {"one of two colours that share an unpadded text",
     1,
     35,
     0,
     0x002301,
     "012300",
     {"1", "23", "0"}},
    {"the other of them", 18, 3, 0, 0x000312, "120300", {"12", "3", "0"}},
    {"out of range is clamped, not spilled into the next byte",
     256,
     -1,
     1000,
     0xFF00FF,
     "FF00FF",
     {"FF", "0", "FF"}},
};

}  // namespace

TEST(Colour, TableOfColours) {
    for (const auto& c : kColours) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(RgbColor(c.red, c.green, c.blue), c.colour);
        EXPECT_EQ(CombinedHexText(c.red, c.green, c.blue), c.combined);
        EXPECT_EQ(HexText(c.red), c.channels[0]);
        EXPECT_EQ(HexText(c.green), c.channels[1]);
        EXPECT_EQ(HexText(c.blue), c.channels[2]);
    }
}

// Every channel value: HexText reads back as the value, with capital digits and no leading zero.
TEST(Colour, HexTextOfEveryChannelValue) {
    for (int v = 0; v <= 255; ++v) {
        SCOPED_TRACE(v);
        const std::string text = HexText(v);
        EXPECT_EQ(std::stoi(text, nullptr, 16), v);
        EXPECT_EQ(text.size(), v < 16 ? 1u : 2u);
        EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    }
}

// The combined text is the colour's value, red first, and no two colours share one. A sweep over
// each channel alone and over the diagonal, with the other channels at values that show a mix-up.
TEST(Colour, CombinedTextIsTheValueRedFirst) {
    std::map<std::string, ColourValue> seen;  // text -> the colour that first gave it
    for (int v = 0; v <= 255; ++v) {
        const int mixes[][3] = {{v, 0x12, 0x34}, {0x12, v, 0x34}, {0x12, 0x34, v}, {v, v, v}};
        for (const auto& m : mixes) {
            const std::string text = CombinedHexText(m[0], m[1], m[2]);
            SCOPED_TRACE(text);
            ASSERT_EQ(text.size(), 6u);
            EXPECT_EQ(std::stol(text, nullptr, 16), (m[0] << 16) | (m[1] << 8) | m[2]);
            const ColourValue c = RgbColor(m[0], m[1], m[2]);
            EXPECT_EQ(RedOf(c), m[0]);
            EXPECT_EQ(GreenOf(c), m[1]);
            EXPECT_EQ(BlueOf(c), m[2]);
            const auto [first, added] = seen.emplace(text, c);
            EXPECT_TRUE(added || first->second == c) << "two colours share this text";
        }
    }
}
