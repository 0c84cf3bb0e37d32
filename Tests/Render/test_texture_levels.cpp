// SPDX-License-Identifier: GPL-3.0-or-later
// The mipmap levels SetTextureImage makes on the processor: every level as
// glGenerateMipmap makes it on this GL, and the game's picture with them.
#include "RenderedPicture.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Level {
    GLint itsWidth = 0, itsHeight = 0;
    std::vector<uint8_t> itsBytes;
};

// Every level the bound texture holds, from 0 until one is empty.
std::vector<Level> ReadLevels(GLuint aTexture)
{
    std::vector<Level> theLevels;
    glBindTexture(GL_TEXTURE_2D, aTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (GLint i = 0; i < 20; i++) {
        Level theLevel;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, i, GL_TEXTURE_WIDTH, &theLevel.itsWidth);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, i, GL_TEXTURE_HEIGHT, &theLevel.itsHeight);
        if (theLevel.itsWidth == 0)
            break;
        theLevel.itsBytes.resize((size_t)theLevel.itsWidth * (size_t)theLevel.itsHeight * 4);
        glGetTexImage(GL_TEXTURE_2D, i, GL_RGBA, GL_UNSIGNED_BYTE, theLevel.itsBytes.data());
        theLevels.push_back(theLevel);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    return theLevels;
}

// Level 0 of aTexture uploaded again, its levels made by the GL.
void RegenerateLevelsByGL(GLuint aTexture)
{
    const std::vector<Level> theLevels = ReadLevels(aTexture);
    glBindTexture(GL_TEXTURE_2D, aTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, theLevels[0].itsWidth, theLevels[0].itsHeight, 0,
        GL_RGBA, GL_UNSIGNED_BYTE, theLevels[0].itsBytes.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1000);
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}

// How many bytes differ between two images of the same size.
size_t DifferingBytes(const std::vector<uint8_t> &anImage, const std::vector<uint8_t> &anOther)
{
    if (anImage.size() != anOther.size())
        return std::max(anImage.size(), anOther.size());
    size_t theCount = 0;
    for (size_t i = 0; i < anImage.size(); i++)
        theCount += anImage[i] != anOther[i];
    return theCount;
}

class TextureLevelsTest : public PictureTest { };

TEST_F(TextureLevelsTest, EveryLevelIsTheOneTheGLGenerates)
{
    const struct {
        unsigned int itsWidth, itsHeight;
    } theSizes[] = {{256, 1}, {1, 64}, {16, 8}, {4, 16}, {64, 64}, {2, 1}, {1, 1}};
    srandom(11);
    for (const auto &s : theSizes) {
        SCOPED_TRACE(std::to_string(s.itsWidth) + " x " + std::to_string(s.itsHeight));
        std::vector<uint8_t> thePixels((size_t)s.itsWidth * s.itsHeight * 4);
        for (uint8_t &b : thePixels)
            b = (uint8_t)(random() & 0xFF);
        GLuint theOurs = 0, theGLs = 0;
        SetUpTextureAllowing(&theOurs, GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR, 0, false);
        SetTextureImage(theOurs, s.itsWidth, s.itsHeight, thePixels.data());
        SetUpTextureAllowing(&theGLs, GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR, 0, false);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, (GLsizei)s.itsWidth, (GLsizei)s.itsHeight, 0,
            GL_RGBA, GL_UNSIGNED_BYTE, thePixels.data());
        glGenerateMipmap(GL_TEXTURE_2D);

        const std::vector<Level> theOurLevels = ReadLevels(theOurs);
        const std::vector<Level> theGLLevels = ReadLevels(theGLs);
        ASSERT_EQ(theOurLevels.size(), theGLLevels.size());
        for (size_t i = 0; i < theGLLevels.size(); i++) {
            EXPECT_EQ(theOurLevels[i].itsWidth, theGLLevels[i].itsWidth) << "level " << i;
            EXPECT_EQ(theOurLevels[i].itsHeight, theGLLevels[i].itsHeight) << "level " << i;
            EXPECT_EQ(DifferingBytes(theOurLevels[i].itsBytes, theGLLevels[i].itsBytes), 0u)
                << "level " << i;
        }
        EXPECT_EQ(theOurLevels.back().itsWidth * theOurLevels.back().itsHeight, 1);

        // The chain ends at its 1 × 1 level, so the texture is complete.
        GLint theMaxLevel = -1;
        glBindTexture(GL_TEXTURE_2D, theOurs);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, &theMaxLevel);
        EXPECT_EQ(theMaxLevel, (GLint)theOurLevels.size() - 1);
        glBindTexture(GL_TEXTURE_2D, 0);
        glDeleteTextures(1, &theOurs);
        glDeleteTextures(1, &theGLs);
        EXPECT_EQ(GetOpenGLErrorText(), nullptr);
    }
}

TEST_F(TextureLevelsTest, ALevelIsTheRoundedMeanAlongRowsThenColumns)
{
    // Two rows of two texels. Red: (1 + 0 + 1) / 2 = 1 along the lower row,
    // 0 along the upper, then (1 + 0 + 1) / 2 = 1, where the mean of all
    // four, 0.25, would round to 0.
    const uint8_t theImage[2 * 2 * 4] = {1, 0, 255, 1, 0, 1, 255, 2, 0, 0, 255, 2, 0, 0, 254, 2};
    uint8_t theLevel[4] = {};
    MakeNextMipmapLevel(theImage, 2, 2, theLevel);
    const uint8_t theExpected[4] = {1, 1, 255, 2};
    for (int c = 0; c < 4; c++)
        EXPECT_EQ(theLevel[c], theExpected[c]) << c;

    // Along a side of one texel only the other side is halved.
    const uint8_t theColumn[4 * 4] = {1, 2, 3, 4, 2, 2, 3, 5, 7, 7, 7, 7, 8, 9, 250, 0};
    uint8_t theHalf[2 * 4] = {};
    MakeNextMipmapLevel(theColumn, 1, 4, theHalf);
    const uint8_t theHalfExpected[2 * 4] = {2, 2, 3, 5, 8, 8, 129, 4};
    for (int i = 0; i < 8; i++)
        EXPECT_EQ(theHalf[i], theHalfExpected[i]) << i;
}

TEST_F(TextureLevelsTest, TheGamesPictureIsTheSameAsWithTheGLsLevels)
{
    // Small pictures, turned, where the tubes' hues are minified the most.
    const struct {
        unsigned int itsMazeSize, itsSeed;
        uint32_t itsSide;
        Isometry itsOrientation;
    } theCases[] = {
        {4, 3, 48, {0.8, 0.3, -0.4, 0.33}},
        {4, 5, 96, {0.5, 0.5, 0.5, 0.5}},
        {3, 7, 64, {0.9, -0.2, 0.3, 0.2}},
    };
    for (const auto &c : theCases) {
        SCOPED_TRACE(c.itsSide);
        MakeMaze(c.itsMazeSize, c.itsSeed);
        const double n = std::sqrt(c.itsOrientation.a * c.itsOrientation.a
            + c.itsOrientation.b * c.itsOrientation.b + c.itsOrientation.c * c.itsOrientation.c
            + c.itsOrientation.d * c.itsOrientation.d);
        md->itsOrientation = {c.itsOrientation.a / n, c.itsOrientation.b / n,
            c.itsOrientation.c / n, c.itsOrientation.d / n};
        const Picture theOurs = Capture(c.itsSide, c.itsSide);
        RegenerateLevelsByGL(gl->itsHueTexture);
        const Picture theGLs = Capture(c.itsSide, c.itsSide);
        EXPECT_EQ(DifferingBytes(theOurs.itsBytes, theGLs.itsBytes), 0u);
        ShutDownGraphics(gl.get());
    }
}

}  // namespace
