// SPDX-License-Identifier: GPL-3.0-or-later
// The GL utilities that need no context: version parsing, powers of two,
// the hue scale and the hue texture's bytes.
#include "KesmorGraphics.h"
#include "TarvexGL.h"

#include <gtest/gtest.h>

namespace {

// The version is packed as major * 256 + minor, so 3.3 is 3 * 256 + 3 = 771 and versions compare
// as plain integers. Text without both numbers at its start gives 0, which ranks below every real
// version.
TEST(OpenGLVersion, ReadsMajorAndMinorFromTheStart)
{
    struct {
        const char *itsText;
        uint32_t itsVersion;
    } const theCases[] = {
        {"3.3", 771},
        {"4.1 Mesa 22.3.6", 1025},
        {"4.5 (Core Profile) Mesa 22.3.6", 1029},
        {"3.2", 770},
        {"abc", 0},
        {"3", 0},
        {"", 0},
        {" 3.3", 771},  // scanf skips leading blanks
        {"OpenGL 4.1", 0},
        {nullptr, 0},
    };
    for (const auto &c : theCases)
        EXPECT_EQ(ParseOpenGLVersion(c.itsText), c.itsVersion) << (c.itsText ? c.itsText : "null");
}

TEST(PowerOfTwo, OnlyExactPowers)
{
    for (uint32_t i = 0; i < 32; i++)
        EXPECT_TRUE(IsPowerOfTwo(1u << i)) << i;
    // Zero needs its own care, since the common test x & (x - 1) == 0 would accept it. The last
    // two values have the top bit set along with others.
    for (uint32_t x : {0u, 3u, 5u, 6u, 7u, 12u, 255u, 257u, 0xFFFFFFFFu, 0x80000001u})
        EXPECT_FALSE(IsPowerOfTwo(x)) << x;
}

// Between key colours, a sixth of the scale apart, the channels blend linearly: 1/12 lies halfway
// from (1, 0, 0) to (0.875, 0.875, 0), giving (0.9375, 0.4375, 0). A hue of -0.5 gives red, not
// the colour of 0.5, so negative hues are not wrapped by their fraction.
TEST(HueColor, KeyColoursBlendsAndWrapping)
{
    struct {
        double itsHue;
        double r, g, b;
    } const theCases[] = {
        {0.0, 1, 0, 0},
        {-0.5, 1, 0, 0},
        {1.0, 1, 0, 0},
        {7.0, 1, 0, 0},
        {1.0 / 6, 0.875, 0.875, 0},
        {2.0 / 6, 0, 0.875, 0},
        {0.5, 0, 0.75, 0.75},
        {4.0 / 6, 0, 0, 1},
        {5.0 / 6, 0.875, 0, 0.875},
        {0.75, 0.4375, 0, 0.9375},
        {1.0 / 12, 0.9375, 0.4375, 0},
    };
    for (const auto &c : theCases) {
        // The -1 marks show up any channel, alpha included, that the function leaves unwritten.
        double theColor[4] = {-1, -1, -1, -1};
        GetHueColor(c.itsHue, theColor);
        EXPECT_NEAR(theColor[0], c.r, 1e-12) << c.itsHue;
        EXPECT_NEAR(theColor[1], c.g, 1e-12) << c.itsHue;
        EXPECT_NEAR(theColor[2], c.b, 1e-12) << c.itsHue;
        EXPECT_EQ(theColor[3], 1.0);
    }
}

TEST(HueTexture, NamedTexels)
{
    uint8_t thePixels[kHueTextureWidth * 4];
    MakeHueTextureImage(thePixels);
    // Texel i holds hue i/256, with channels scaled by 256 and capped at 255. Texel 32 is hue
    // 0.125, three quarters of the way to the first key colour: red 0.90625 * 256 = 232, green
    // 0.65625 * 256 = 168. Texel 0 would reach 256 and is capped.
    struct {
        int itsTexel;
        uint8_t r, g, b, a;
    } const theCases[] = {
        {0, 255, 0, 0, 255},
        {32, 232, 168, 0, 255},
        {128, 0, 192, 192, 255},
        {192, 112, 0, 240, 255},
        {255, 255, 0, 5, 255},
    };
    for (const auto &c : theCases) {
        const uint8_t *p = thePixels + 4 * c.itsTexel;
        EXPECT_EQ(p[0], c.r) << c.itsTexel;
        EXPECT_EQ(p[1], c.g) << c.itsTexel;
        EXPECT_EQ(p[2], c.b) << c.itsTexel;
        EXPECT_EQ(p[3], c.a) << c.itsTexel;
    }
}

}  // namespace
