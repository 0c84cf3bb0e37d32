// SPDX-License-Identifier: GPL-3.0-or-later
// Frames rendered off screen for the picture tests, with the tools to find
// where the camera puts a point and to judge a pixel's colour by its hue.
#pragma once

#include "GLTest.h"
#include "KesmorCapture.h"
#include "KesmorFrameMatrices.h"
#include "KesmorGraphics.h"
#include "KesmorMaze.h"
#include "KesmorRender.h"
#include "KesmorSlider.h"
#include "TarvexGL.h"
#include "TarvexImage.h"
#include "TarvexMatrices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

struct Pixel {
    int r, g, b, a;
};

// Bottom row first, as the GL reads it.
struct Picture {
    uint32_t itsWidth = 0, itsHeight = 0;
    std::vector<uint8_t> itsBytes;

    Pixel at(int x, int y) const
    {
        const uint8_t *p = itsBytes.data() + 4 * ((size_t)y * itsWidth + (size_t)x);
        return {p[0], p[1], p[2], p[3]};
    }
};

// Hue angle in degrees, 0 to 360; -1 for a grey.
inline double HueAngle(double r, double g, double b)
{
    const double theMax = std::max({r, g, b}), theMin = std::min({r, g, b});
    const double c = theMax - theMin;
    if (c <= 1e-9)
        return -1.0;
    double h;
    if (theMax == r)
        h = std::fmod((g - b) / c, 6.0);
    else if (theMax == g)
        h = (b - r) / c + 2.0;
    else
        h = (r - g) / c + 4.0;
    h *= 60.0;
    return h < 0 ? h + 360.0 : h;
}

inline double HueDistance(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, 360.0 - d);
}

// The hue angle of the game's hue scale at aHue (0 = red, 0.75 = violet).
inline double GameHueAngle(double aHue)
{
    double c[4];
    GetHueColor(aHue, c);
    return HueAngle(c[0], c[1], c[2]);
}

inline bool IsNeutral(const Pixel &p, int aTolerance = 3)
{
    return std::abs(p.r - p.g) <= aTolerance && std::abs(p.g - p.b) <= aTolerance;
}

// The model and its GL record, as RenderImageToBuffer hands them to the
// game's frame and strip functions.
struct GameScene {
    const ModelData *itsModel;
    GraphicsDataGL *itsGraphics;
};
inline ErrorText RenderGameScene(void *aScene, unsigned int aWidth, unsigned int aHeight)
{
    const GameScene *s = (const GameScene *)aScene;
    return RenderFrame(s->itsModel, s->itsGraphics, aWidth, aHeight);
}
inline void SetGameSceneStrip(void *aScene, const ImageStrip *aStrip)
{
    SetCaptureStrip(((const GameScene *)aScene)->itsGraphics, aStrip);
}

class PictureTest : public GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        md.reset(new ModelData);
        SetUpModelData(md.get());
    }
    void TearDown() override { ShutDownGraphics(gl.get()); }

    // A maze of size n from a fixed seed, unrotated and at rest.
    void MakeMaze(unsigned int n, unsigned int aSeed)
    {
        srandom(aSeed);
        ResetMaze(md.get(), n);
        md->itsOrientation = {1, 0, 0, 0};
        md->itsSimulation = SimulationNone;
        md->itsSimulationElapsedTime = 0;
        md->itsMazeIsSolved = false;
    }

    // The game's picture drawn whole, or with aStripPixels in strips of at
    // most that many pixels, as the capture of a large picture draws it.
    Picture Capture(uint32_t aWidth, uint32_t aHeight, uint64_t aStripPixels = 0)
    {
        Picture thePicture;
        EXPECT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);
        thePicture.itsWidth = aWidth;
        thePicture.itsHeight = aHeight;
        thePicture.itsBytes.assign((size_t)aWidth * aHeight * 4, 0xAB);
        GameScene theScene = {md.get(), gl.get()};
        EXPECT_EQ(RenderImageToBuffer(&theScene, &gl->itsCapabilities, true, true, &RenderGameScene,
                      aWidth, aHeight, thePicture.itsBytes.data(),
                      aStripPixels > 0 ? &SetGameSceneStrip : nullptr, aStripPixels),
            nullptr);
        return thePicture;
    }

    // Where a frame point (after the view placement) lands, in pixels from
    // the bottom left, for the picture just captured.
    void FramePointToPixel(
        const Picture &aPicture, Vector4 aFramePoint, double *anX, double *aY) const
    {
        Matrix4 theOrientationProjection;
        MultiplyMatrices(gl->itsOrientationMatrix, gl->itsProjection, theOrientationProjection);
        Vector4 theClip;
        RowVectorTimesMatrix(&aFramePoint, theOrientationProjection, &theClip);
        *anX = (theClip.x / theClip.w + 1.0) * 0.5 * aPicture.itsWidth;
        *aY = (theClip.y / theClip.w + 1.0) * 0.5 * aPicture.itsHeight;
    }

    Vector4 GridToFrame(double x, double y, double z) const
    {
        Matrix4 theViewPlacement;
        MakeMazeViewPlacement(md->itsMazeSize, theViewPlacement);
        Vector4 theGrid = {x, y, z, 1}, theFrame;
        RowVectorTimesMatrix(&theGrid, theViewPlacement, &theFrame);
        return theFrame;
    }

    Pixel PixelAtFramePoint(const Picture &aPicture, Vector4 aFramePoint) const
    {
        double x, y;
        FramePointToPixel(aPicture, aFramePoint, &x, &y);
        return aPicture.at((int)std::floor(x), (int)std::floor(y));
    }

    // The node's centre as drawn, sheared along the diagonal by its w.
    Vector4 NodeFramePoint(const MazePoint &p) const
    {
        const double s = GetScaled4DShear(md->itsMazeSize, md->its4DShear, p.w);
        return GridToFrame(p.x + s, p.y + s, p.z + s);
    }

    std::unique_ptr<ModelData> md;
    std::unique_ptr<GraphicsDataGL> gl = std::make_unique<GraphicsDataGL>();  // beside the context
};
