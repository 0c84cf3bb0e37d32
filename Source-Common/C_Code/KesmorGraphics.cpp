// SPDX-License-Identifier: GPL-3.0-or-later
// The staged set-up and the shut-down of the game's OpenGL objects.
#include "KesmorGraphics.h"

#include "KesmorBall.h"
#include "KesmorMeshes.h"
#include "TarvexGL.h"

#include <cmath>
#include <cstring>

namespace {

const AttributeBinding kHueBlendAttributes[] = {
    {0, "atrPosition"}, {1, "atrNormal"}, {2, "atrWeight"}};
const AttributeBinding kColorAttributes[] = {{0, "atrPosition"}, {1, "atrNormal"}};

ErrorText SetUpPrograms(GraphicsDataGL *g)
{
    glUseProgram(0);
    ErrorText theError = SetUpShaderProgram(&g->itsHueBlendProgram, u"Kesmor-HueBlend.vs",
        u"Kesmor-HueBlend.fs", 3, kHueBlendAttributes);
    if (theError == nullptr)
        theError = SetUpShaderProgram(
            &g->itsColorProgram, u"Kesmor-Color.vs", u"Kesmor-Color.fs", 2, kColorAttributes);
    if (theError == nullptr)
        theError = GetOpenGLErrorText();
    return theError;
}

ErrorText SetUpHueTexture(GraphicsDataGL *g)
{
    SetUpTexture(&g->itsHueTexture, GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR, 1, &g->itsCapabilities);
    uint8_t thePixels[kHueTextureWidth * 4];
    MakeHueTextureImage(thePixels);
    SetTextureImage(g->itsHueTexture, kHueTextureWidth, 1, thePixels);
    return GetOpenGLErrorText();
}

ErrorText SetUpBuffers(GraphicsDataGL *g)
{
    DeleteGraphicsBuffers(g);
    glGenBuffers(4, g->itsVertexBuffers);
    glGenBuffers(4, g->itsIndexBuffers);
    MakeBallVBO(g->itsVertexBuffers[0], g->itsIndexBuffers[0]);
    MakeTubeVBO(g->itsVertexBuffers[1], g->itsIndexBuffers[1]);
    MakeSquareVBO(g->itsVertexBuffers[2], g->itsIndexBuffers[2]);
    MakeGoalVBO(g->itsVertexBuffers[3], g->itsIndexBuffers[3]);
    return GetOpenGLErrorText();
}

void DeleteVertexArrays(GraphicsDataGL *g)
{
    glDeleteVertexArrays(5, g->itsVertexArrays);
    std::memset(g->itsVertexArrays, 0, sizeof g->itsVertexArrays);
}

ErrorText SetUpVertexArrays(GraphicsDataGL *g)
{
    DeleteVertexArrays(g);
    glGenVertexArrays(5, g->itsVertexArrays);
    MakeBallVAO(g->itsVertexArrays[0], g->itsVertexBuffers[0], g->itsIndexBuffers[0]);
    MakeTubeVAO(g->itsVertexArrays[1], g->itsVertexBuffers[1], false);
    MakeTubeVAO(g->itsVertexArrays[2], g->itsVertexBuffers[1], true);
    MakeSquareVAO(g->itsVertexArrays[3], g->itsVertexBuffers[2]);
    MakeGoalVAO(g->itsVertexArrays[4], g->itsVertexBuffers[3]);
    return GetOpenGLErrorText();
}

}  // namespace

ErrorText SetUpGraphicsAsNeeded(ModelData *md)
{
    GraphicsDataGL *g = &md->itsGraphics;
    ErrorText theError = nullptr;

    bool theProgramsNeeded = true;
    if (!g->itsCapabilitiesReady) {
        theError = GetGraphicsCapabilities(&g->itsCapabilities);
        if (theError != nullptr)
            return theError;
        g->itsCapabilitiesReady = true;
        // A new capability check invalidates everything made under the old one.
        g->itsProgramsReady = false;
        g->itsTextureReady = false;
        g->itsBuffersReady = false;
        g->itsVertexArraysReady = false;
    } else if (g->itsProgramsReady) {
        theProgramsNeeded = false;
    }

    if (theProgramsNeeded) {
        theError = SetUpPrograms(g);
        if (theError != nullptr)
            return theError;
        g->itsProgramsReady = true;
    }

    if (!g->itsTextureReady) {
        theError = SetUpHueTexture(g);
        if (theError != nullptr)
            return theError;
        g->itsTextureReady = true;
    }

    bool theVertexArraysNeeded = true;
    if (!g->itsBuffersReady) {
        theError = SetUpBuffers(g);
        if (theError != nullptr)
            return theError;
        g->itsBuffersReady = true;
        g->itsVertexArraysReady = false;  // new buffers always need new vertex arrays
    } else if (g->itsVertexArraysReady) {
        theVertexArraysNeeded = false;
    }

    if (theVertexArraysNeeded) {
        theError = SetUpVertexArrays(g);
        if (theError != nullptr)
            return theError;
        g->itsVertexArraysReady = true;
    }
    return nullptr;
}

void DeleteGraphicsBuffers(GraphicsDataGL *aGraphics)
{
    glDeleteBuffers(4, aGraphics->itsVertexBuffers);
    glDeleteBuffers(4, aGraphics->itsIndexBuffers);
    std::memset(aGraphics->itsVertexBuffers, 0, sizeof aGraphics->itsVertexBuffers);
    std::memset(aGraphics->itsIndexBuffers, 0, sizeof aGraphics->itsIndexBuffers);
}

void ShutDownGraphics(ModelData *md)
{
    GraphicsDataGL *g = &md->itsGraphics;
    DeleteVertexArrays(g);
    DeleteGraphicsBuffers(g);
    glDeleteTextures(1, &g->itsHueTexture);
    g->itsHueTexture = 0;
    glUseProgram(0);
    glDeleteProgram(g->itsHueBlendProgram);
    g->itsHueBlendProgram = 0;
    glDeleteProgram(g->itsColorProgram);
    g->itsColorProgram = 0;
    ClearGraphicsCapabilities(&g->itsCapabilities);
    g->itsCapabilitiesReady = false;
    g->itsProgramsReady = false;
    g->itsTextureReady = false;
    g->itsBuffersReady = false;
    g->itsVertexArraysReady = false;
}

ErrorText GetGraphicsCapabilities(GraphicsCapabilities *aCapabilities)
{
    if (GetOpenGLVersion(GL_VERSION) < 3 * 256 + 3)
        return u"OpenGL 3.3 not found.  (This should never happen on Mac OS X 10.9 or later.)";

    aCapabilities->itsMultisamplingAvailable = true;

    GLint theExtensionCount = 0;
    glGetIntegerv(GL_NUM_EXTENSIONS, &theExtensionCount);
    bool theAnisotropyFound = false;
    for (GLint i = 0; i < theExtensionCount && !theAnisotropyFound; i++) {
        const char *theName = (const char *)glGetStringi(GL_EXTENSIONS, (GLuint)i);
        theAnisotropyFound =
            theName != nullptr && std::strcmp(theName, "GL_EXT_texture_filter_anisotropic") == 0;
    }
    aCapabilities->itsAnisotropicFilteringAvailable = theAnisotropyFound;

    return GetOpenGLErrorText();
}

void ClearGraphicsCapabilities(GraphicsCapabilities *aCapabilities)
{
    aCapabilities->itsMultisamplingAvailable = false;
    aCapabilities->itsAnisotropicFilteringAvailable = false;
}

void MakeHueTextureImage(uint8_t aPixels[kHueTextureWidth * 4])
{
    for (unsigned int i = 0; i < kHueTextureWidth; i++) {
        double theColor[4];
        GetHueColor((double)i / (double)kHueTextureWidth, theColor);
        for (int c = 0; c < 4; c++)
            aPixels[4 * i + c] =
                theColor[c] == 1.0 ? 255 : (uint8_t)std::floor(256.0 * theColor[c]);
    }
}
