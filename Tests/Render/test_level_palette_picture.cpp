// SPDX-License-Identifier: GPL-3.0-or-later
// The colour-blind palette in the picture: choosing it remakes the hue
// texture before the next frame, and the nodes, the w-tracks, the ball and
// the goal all take its colours, dark blue at w = 0 to light yellow at the top.
#include "ColourVision.h"
#include "KesmorLevelPalette.h"
#include "MazeWalk.h"
#include "RenderedPicture.h"

#include <string>

namespace {

Lab PixelLab(const Pixel &q)
{
    const double c[3] = {q.r / 255.0, q.g / 255.0, q.b / 255.0};
    return SRGBToLab(VisionNormal, c);
}

std::string Describe(const Pixel &q)
{
    return std::to_string(q.r) + " " + std::to_string(q.g) + " " + std::to_string(q.b);
}

std::vector<uint8_t> HueTextureLevel0(GLuint aTexture)
{
    std::vector<uint8_t> theTexels(kHueTextureWidth * 4, 0xAB);
    glBindTexture(GL_TEXTURE_2D, aTexture);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, theTexels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    return theTexels;
}

std::vector<uint8_t> HueTextureImage(LevelPalette aPalette)
{
    std::vector<uint8_t> thePixels(kHueTextureWidth * 4);
    MakeHueTextureImage(thePixels.data(), aPalette);
    return thePixels;
}

TEST_F(PictureTest, ChoosingAPaletteRemakesTheHueTextureBeforeTheNextFrame)
{
    ASSERT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);
    EXPECT_EQ(HueTextureLevel0(gl->itsHueTexture), HueTextureImage(LevelPaletteHues));

    for (LevelPalette thePalette : {LevelPaletteColourBlind, LevelPaletteHues}) {
        SetLevelPalette(md.get(), thePalette);
        ASSERT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);
        EXPECT_TRUE(gl->itsTextureReady);
        EXPECT_EQ(HueTextureLevel0(gl->itsHueTexture), HueTextureImage(thePalette)) << thePalette;
    }
    EXPECT_NE(HueTextureImage(LevelPaletteHues), HueTextureImage(LevelPaletteColourBlind));
}

TEST_F(PictureTest, ColourBlindNodesRunFromDarkBlueToLightYellow)
{
    const unsigned int n = 3;
    MakeMaze(n, 2);
    SetLevelPalette(md.get(), LevelPaletteColourBlind);
    Picture p = Capture(600, 600);
    double thePreviousLightness = -1.0;
    for (unsigned int w = 0; w < n; w++) {
        double theLightness = 0.0;
        int theChecked = 0;
        // Front nodes that nothing of another colour covers, as the hue test picks them.
        for (uint8_t x = 0; x < n; x++)
            for (uint8_t y = 0; y < n; y++) {
                MazePoint theNode = {x, y, 0, (uint8_t)w};
                if (SameNode(theNode, md->itsSlider.itsNode) || SameNode(theNode, md->itsGoal)
                    || md->itsNodes[x][y][0][w].itsInbound[3])
                    continue;
                const Pixel q = PixelAtFramePoint(p, NodeFramePoint(theNode));
                EXPECT_EQ(q.a, 255);
                if (w == 0) {
                    EXPECT_GT(q.b, q.r + 40) << "dark blue: " << Describe(q);
                }
                if (w == n - 1) {
                    EXPECT_GT(std::min(q.r, q.g), q.b + 60) << "light yellow: " << Describe(q);
                }
                theLightness += PixelLab(q).L;
                theChecked++;
            }
        ASSERT_GT(theChecked, 0) << "w " << w;
        theLightness /= theChecked;
        EXPECT_GT(theLightness, thePreviousLightness + 15.0) << "w " << w;
        thePreviousLightness = theLightness;
    }
}

TEST_F(PictureTest, ColourBlindWTracksPassBetweenTheirLevelsColours)
{
    MakeMaze(2, 5);
    SetLevelPalette(md.get(), LevelPaletteColourBlind);
    md->itsNodes[0][0][0][0].itsOutbound[3] = true;
    md->itsNodes[0][0][0][1].itsInbound[3] = true;
    md->itsSlider.itsNode = {1, 1, 1, 0};
    md->itsGoal = {1, 1, 1, 1};
    Picture p = Capture(600, 600);
    const Pixel theBottom = PixelAtFramePoint(p, NodeFramePoint({0, 0, 0, 0}));
    const Pixel theMiddle = PixelAtFramePoint(p, GridToFrame(0, 0, 0));
    const Pixel theTop = PixelAtFramePoint(p, NodeFramePoint({0, 0, 0, 1}));
    // Halfway along cividis is a nearly neutral mid grey.
    EXPECT_TRUE(IsNeutral(theMiddle, 20)) << Describe(theMiddle);
    EXPECT_GT(PixelLab(theMiddle).L, PixelLab(theBottom).L + 15.0)
        << Describe(theBottom) << " / " << Describe(theMiddle);
    EXPECT_LT(PixelLab(theMiddle).L, PixelLab(theTop).L - 15.0)
        << Describe(theMiddle) << " / " << Describe(theTop);
}

TEST_F(PictureTest, ColourBlindBallAndGoalTakeTheirLevelsColours)
{
    MakeMaze(3, 21);
    SetLevelPalette(md.get(), LevelPaletteColourBlind);
    md->itsSlider = {SliderAtNode, {0, 0, 0, 0}, 0, {}, 0.0f};
    md->itsGoal = {2, 2, 0, 2};
    Picture p = Capture(900, 900);
    // The ball: a pale dark blue, bluer than it is red.
    const Pixel theBall = PixelAtFramePoint(p, NodeFramePoint(md->itsSlider.itsNode));
    EXPECT_GT(theBall.b, theBall.r + 15) << Describe(theBall);
    // The goal at the top level: light yellow, on the right bar of its front frame.
    const double G = md->itsGoalSize;
    const double s = GetScaled4DShear(3, md->its4DShear, md->itsGoal.w);
    const Pixel theGoal = PixelAtFramePoint(
        p, GridToFrame(md->itsGoal.x + s + 0.875 * G, md->itsGoal.y + s, md->itsGoal.z + s - G));
    EXPECT_GT(std::min(theGoal.r, theGoal.g), theGoal.b + 60) << Describe(theGoal);
}

}  // namespace
