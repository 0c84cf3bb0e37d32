// SPDX-License-Identifier: GPL-3.0-or-later
// The w-levels' palettes: the colour-blind one keeps every two levels of every
// maze size apart to normal vision and to each dichromacy, and gets lighter
// with w; the hue texture carries each palette's level colours; the default
// stays the hues. Prints the smallest simulated difference of both palettes.
#include "ColourVision.h"
#include "KesmorFrameMatrices.h"
#include "KesmorGraphics.h"
#include "KesmorLevelPalette.h"
#include "KesmorMaze.h"
#include "TarvexGL.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

namespace {

// ΔE00 ≥ 15 between any two levels. About 1 is just noticeable side by side
// and 10 reads as another colour at a glance; but the levels are small
// targets (thin tubes, small spheres, well under a degree of view), where
// colour discrimination is several times worse, above all along blue–yellow,
// and each level is seen shaded from 30 % to full light. Half as much again
// as 10 keeps two levels apart there, and the simulation of a full dichromacy
// is an estimate of one viewer's loss.
constexpr double kLeastLevelDifference = 15.0;

constexpr LevelPalette kPalettes[] = {LevelPaletteHues, LevelPaletteColourBlind};
constexpr const char *kPaletteNames[] = {"hues", "colour-blind"};

Lab LevelLab(LevelPalette aPalette, Vision aVision, unsigned int n, unsigned int w)
{
    double theColor[4];
    GetLevelColor(aPalette, n, w, theColor);
    return SRGBToLab(aVision, theColor);
}

// The smallest ΔE00 between two levels of a maze of size n.
double LeastLevelDifference(LevelPalette aPalette, Vision aVision, unsigned int n)
{
    double theLeast = INFINITY;
    for (unsigned int v = 0; v < n; v++)
        for (unsigned int w = v + 1; w < n; w++)
            theLeast = std::fmin(theLeast,
                DeltaE2000(LevelLab(aPalette, aVision, n, v), LevelLab(aPalette, aVision, n, w)));
    return theLeast;
}

uint8_t TextureByte(double c)
{
    return c == 1.0 ? 255 : (uint8_t)std::floor(256.0 * c);
}

TEST(ColourDifference, SharmaTestPairs)
{
    // Table 1 of Sharma, Wu and Dalal (2005): the pairs that exercise the
    // hue's wrap, a zero chroma and the blue region.
    struct {
        Lab itsFirst, itsSecond;
        double itsDifference;
    } const theCases[] = {
        {{50.0000, 2.6772, -79.7751}, {50.0000, 0.0000, -82.7485}, 2.0425},
        {{50.0000, 3.1571, -77.2803}, {50.0000, 0.0000, -82.7485}, 2.8615},
        {{50.0000, 2.8361, -74.0200}, {50.0000, 0.0000, -82.7485}, 3.4412},
        {{50.0000, -1.3802, -84.2814}, {50.0000, 0.0000, -82.7485}, 1.0000},
        {{50.0000, 0.0000, 0.0000}, {50.0000, -1.0000, 2.0000}, 2.3669},
        {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0009}, 7.1792},
        {{50.0000, 2.4900, -0.0010}, {50.0000, -2.4900, 0.0011}, 7.2195},
        {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0009, -2.4900}, 4.8045},
        {{50.0000, -0.0010, 2.4900}, {50.0000, 0.0011, -2.4900}, 4.7461},
        {{50.0000, 2.5000, 0.0000}, {50.0000, 0.0000, -2.5000}, 4.3065},
        {{50.0000, 2.5000, 0.0000}, {73.0000, 25.0000, -18.0000}, 27.1492},
        {{50.0000, 2.5000, 0.0000}, {61.0000, -5.0000, 29.0000}, 22.8977},
        {{50.0000, 2.5000, 0.0000}, {56.0000, -27.0000, -3.0000}, 31.9030},
        {{50.0000, 2.5000, 0.0000}, {58.0000, 24.0000, 15.0000}, 19.4535},
        {{50.0000, 2.5000, 0.0000}, {50.0000, 3.1736, 0.5854}, 1.0000},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{63.0109, -31.0961, -5.8663}, {62.8187, -29.7946, -4.0864}, 1.2630},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
        {{90.8027, -2.0831, 1.4410}, {91.1528, -1.6435, 0.0447}, 1.4441},
        {{6.7747, -0.2908, -2.4247}, {5.8714, -0.0985, -2.2286}, 0.6377},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const auto &c : theCases) {
        SCOPED_TRACE(std::to_string(c.itsFirst.L) + " " + std::to_string(c.itsFirst.a) + " "
            + std::to_string(c.itsFirst.b));
        EXPECT_NEAR(DeltaE2000(c.itsFirst, c.itsSecond), c.itsDifference, 5e-5);
        EXPECT_NEAR(DeltaE2000(c.itsSecond, c.itsFirst), c.itsDifference, 5e-5);
    }
}

TEST(ColourDifference, LabOfKnownColours)
{
    struct {
        double itsColor[3];
        Lab itsLab;
    } const theCases[] = {
        {{1, 1, 1}, {100, 0, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{0.5, 0.5, 0.5}, {53.3890, 0, 0}},
        {{1, 0, 0}, {53.2408, 80.0925, 67.2032}},
    };
    for (const auto &c : theCases) {
        const Lab L = SRGBToLab(VisionNormal, c.itsColor);
        EXPECT_NEAR(L.L, c.itsLab.L, 2e-3);
        EXPECT_NEAR(L.a, c.itsLab.a, 2e-3);
        EXPECT_NEAR(L.b, c.itsLab.b, 2e-3);
    }
}

TEST(ColourDifference, DichromatsKeepGreysAndLoseTheirAxis)
{
    // A full dichromacy leaves white and the greys as they are...
    for (Vision v : kVisions)
        for (double g : {0.25, 1.0}) {
            const double theGrey[3] = {g, g, g};
            const Lab L = SRGBToLab(v, theGrey), N = SRGBToLab(VisionNormal, theGrey);
            EXPECT_LT(DeltaE2000(L, N), 0.01) << kVisionNames[v] << " " << g;
        }
    // ...and brings together what the missing cones told apart, far more
    // than what the others tell apart: red from green for the red–green
    // dichromats, blue from teal for the tritanope.
    const double kRed[3] = {0.8, 0.3, 0.2}, kGreen[3] = {0.45, 0.5, 0.2};
    const double kBlue[3] = {0.3, 0.4, 0.8}, kTeal[3] = {0.2, 0.55, 0.5};
    struct {
        Vision itsVision;
        const double *itsLost[2], *itsKept[2];
    } const theCases[] = {
        {VisionProtanopia, {kRed, kGreen}, {kBlue, kTeal}},
        {VisionDeuteranopia, {kRed, kGreen}, {kBlue, kTeal}},
        {VisionTritanopia, {kBlue, kTeal}, {kRed, kGreen}},
    };
    auto Difference = [](Vision v, const double *const aPair[2]) {
        return DeltaE2000(SRGBToLab(v, aPair[0]), SRGBToLab(v, aPair[1]));
    };
    for (const auto &c : theCases) {
        EXPECT_LT(Difference(c.itsVision, c.itsLost), 0.4 * Difference(VisionNormal, c.itsLost))
            << kVisionNames[c.itsVision];
        EXPECT_GT(Difference(c.itsVision, c.itsKept), 0.5 * Difference(VisionNormal, c.itsKept))
            << kVisionNames[c.itsVision];
    }
}

TEST(LevelPalette, ColourBlindKeepsEveryTwoLevelsApart)
{
    std::cout << "Smallest CIEDE2000 difference between two w-levels (Machado 2009, severity 1):\n";
    for (size_t p = 0; p < 2; p++) {
        double theLeast = INFINITY;
        for (unsigned int n = 2; n <= MAX_MAZE_SIZE; n++) {
            std::cout << "  " << kPaletteNames[p] << " n = " << n << ":";
            for (Vision v : kVisions) {
                const double d = LeastLevelDifference(kPalettes[p], v, n);
                char theFigure[16];
                std::snprintf(theFigure, sizeof theFigure, "%.1f", d);
                std::cout << " " << kVisionNames[v] << " " << theFigure;
                if (v != VisionNormal)
                    theLeast = std::fmin(theLeast, d);
                if (kPalettes[p] == LevelPaletteColourBlind) {
                    EXPECT_GE(d, kLeastLevelDifference) << kVisionNames[v] << " n = " << n;
                }
            }
            std::cout << "\n";
        }
        char theFigure[16];
        std::snprintf(theFigure, sizeof theFigure, "%.1f", theLeast);
        std::cout << "  " << kPaletteNames[p] << ": smallest simulated difference " << theFigure
                  << "\n";
        ::testing::Test::RecordProperty(
            std::string("least_simulated_difference_") + kPaletteNames[p], theFigure);
    }
}

TEST(LevelPalette, ColourBlindGetsLighterWithW)
{
    // Level by level for each size and vision, and all along the map, which
    // the w-tracks show between two levels.
    for (Vision v : kVisions)
        for (unsigned int n = 2; n <= MAX_MAZE_SIZE; n++)
            for (unsigned int w = 1; w < n; w++)
                EXPECT_GT(LevelLab(LevelPaletteColourBlind, v, n, w).L,
                    LevelLab(LevelPaletteColourBlind, v, n, w - 1).L)
                    << kVisionNames[v] << " n = " << n << " w = " << w;
    double thePrevious = -1.0;
    for (int i = 0; i <= 768; i++) {
        double theColor[4];
        GetPaletteColor(LevelPaletteColourBlind, kTopLevelHue * i / 768.0, theColor);
        const double L = SRGBToLab(VisionNormal, theColor).L;
        EXPECT_GT(L, thePrevious) << i;
        thePrevious = L;
    }
}

TEST(LevelPalette, ColourBlindIsCividisFromDarkBlueToLightYellow)
{
    struct {
        double itsHue;
        double r, g, b;
    } const theCases[] = {
        {0.0, 0.000000, 0.135112, 0.304751},  // the table's first entry
        {-0.25, 0.000000, 0.135112, 0.304751},
        {kTopLevelHue, 0.995737, 0.909344, 0.217772},  // its last
        {kTopLevelHue / 255.0, 0.000000, 0.138068, 0.311105},  // its second
        // halfway: between entries 127 and 128
        {kTopLevelHue / 2, (0.485141 + 0.488697) / 2, (0.482451 + 0.485318) / 2,
            (0.470384 + 0.471008) / 2},
        // past the last level the map runs back down, to meet itself at 1
        {(1.0 + kTopLevelHue) / 2, (0.485141 + 0.488697) / 2, (0.482451 + 0.485318) / 2,
            (0.470384 + 0.471008) / 2},
        {1.0, 0.000000, 0.135112, 0.304751},
    };
    for (const auto &c : theCases) {
        double theColor[4] = {-1, -1, -1, -1};
        GetPaletteColor(LevelPaletteColourBlind, c.itsHue, theColor);
        EXPECT_NEAR(theColor[0], c.r, 1e-9) << c.itsHue;
        EXPECT_NEAR(theColor[1], c.g, 1e-9) << c.itsHue;
        EXPECT_NEAR(theColor[2], c.b, 1e-9) << c.itsHue;
        EXPECT_EQ(theColor[3], 1.0);
    }
}

TEST(LevelPalette, HuesAreTheGameHues)
{
    for (double h : {-0.5, 0.0, 0.1, 0.375, 0.75, 0.9, 1.0}) {
        double theHue[4], theColor[4];
        GetHueColor(h, theHue);
        GetPaletteColor(LevelPaletteHues, h, theColor);
        for (int c = 0; c < 4; c++)
            EXPECT_EQ(theColor[c], theHue[c]) << h;
    }
    uint8_t theDefault[kHueTextureWidth * 4], theHues[kHueTextureWidth * 4];
    MakeHueTextureImage(theDefault);
    MakeHueTextureImage(theHues, LevelPaletteHues);
    for (unsigned int i = 0; i < kHueTextureWidth; i++) {
        double theColor[4];
        GetHueColor(i / 256.0, theColor);
        for (int c = 0; c < 4; c++) {
            EXPECT_EQ(theDefault[4 * i + c], TextureByte(theColor[c])) << i;
            EXPECT_EQ(theHues[4 * i + c], theDefault[4 * i + c]) << i;
        }
    }
}

TEST(LevelPalette, TextureHoldsEachLevelsColourAndTheBlendsBetween)
{
    for (size_t p = 0; p < 2; p++) {
        SCOPED_TRACE(kPaletteNames[p]);
        uint8_t thePixels[kHueTextureWidth * 4];
        MakeHueTextureImage(thePixels, kPalettes[p]);
        for (unsigned int n = 2; n <= MAX_MAZE_SIZE; n++)
            for (unsigned int w = 0; w < n; w++) {
                // The shader reads the texel centre at the level's hue.
                const double theTexel = GetLevelHue(n, w) * kHueTextureWidth;
                ASSERT_EQ(theTexel, std::floor(theTexel));
                const uint8_t *t = thePixels + 4 * (unsigned int)theTexel;
                double theColor[4];
                GetLevelColor(kPalettes[p], n, w, theColor);
                for (int c = 0; c < 4; c++)
                    EXPECT_EQ(t[c], TextureByte(theColor[c])) << "n = " << n << " w = " << w;
            }
    }
    // Between two colour-blind levels the track gets lighter all the way.
    uint8_t thePixels[kHueTextureWidth * 4];
    MakeHueTextureImage(thePixels, LevelPaletteColourBlind);
    const unsigned int theTop = (unsigned int)(kTopLevelHue * kHueTextureWidth);
    for (unsigned int i = 1; i <= theTop; i++) {
        const double a[3] = {thePixels[4 * i - 4] / 255.0, thePixels[4 * i - 3] / 255.0,
            thePixels[4 * i - 2] / 255.0};
        const double b[3] = {
            thePixels[4 * i] / 255.0, thePixels[4 * i + 1] / 255.0, thePixels[4 * i + 2] / 255.0};
        EXPECT_GE(SRGBToLab(VisionNormal, b).L, SRGBToLab(VisionNormal, a).L) << i;
    }
}

TEST(LevelPalette, SettingItAsksForANewTextureAndFrame)
{
    auto md = std::make_unique<ModelData>();
    SetUpModelData(md.get());
    auto gl = std::make_unique<GraphicsDataGL>();
    EXPECT_EQ(md->itsLevelPalette, LevelPaletteHues);
    EXPECT_FALSE(HueTextureIsCurrent(md.get(), gl.get()));  // none made yet
    gl->itsTextureReady = true;  // as the set-up leaves it
    gl->itsHueTexturePalette = LevelPaletteHues;
    EXPECT_TRUE(HueTextureIsCurrent(md.get(), gl.get()));
    md->itsRedrawNeeded = false;

    SetLevelPalette(md.get(), LevelPaletteColourBlind);
    EXPECT_EQ(md->itsLevelPalette, LevelPaletteColourBlind);
    EXPECT_FALSE(HueTextureIsCurrent(md.get(), gl.get()));
    EXPECT_TRUE(md->itsRedrawNeeded);

    // The same choice again changes nothing.
    gl->itsHueTexturePalette = LevelPaletteColourBlind;
    md->itsRedrawNeeded = false;
    SetLevelPalette(md.get(), LevelPaletteColourBlind);
    EXPECT_TRUE(HueTextureIsCurrent(md.get(), gl.get()));
    EXPECT_FALSE(md->itsRedrawNeeded);

    SetLevelPalette(md.get(), LevelPaletteHues);
    EXPECT_EQ(md->itsLevelPalette, LevelPaletteHues);
    EXPECT_FALSE(HueTextureIsCurrent(md.get(), gl.get()));
    EXPECT_TRUE(md->itsRedrawNeeded);
}

}  // namespace
