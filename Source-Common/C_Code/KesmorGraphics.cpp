// SPDX-License-Identifier: GPL-3.0-or-later
// The staged set-up and the shut-down of the game's OpenGL objects.
#include "KesmorGraphics.h"

#include "KesmorBall.h"
#include "KesmorFrameUniforms.h"
#include "KesmorLevelPalette.h"
#include "KesmorMeshes.h"
#include "KesmorWindowFrame.h"
#include "TarvexGL.h"

#include <array>
#include <cmath>
#include <cstring>

namespace {

// Builds the GL objects in stages and takes them down again. SetUpGraphicsAsNeeded goes through
// capabilities, programs, hue texture, buffers and vertex arrays in that order, since later stages
// use earlier ones. It skips a stage that is marked ready and marks one only after it reports no
// error, so a call after a failure resumes at the stage that failed. ShutDownGraphics clears names
// and marks together, which lets set-up start afresh. All of this needs a current GL context.
const AttributeBinding kHueBlendAttributes[] = {
    {0, "atrPosition"}, {1, "atrNormal"}, {2, "atrWeight"}};
const AttributeBinding kColorAttributes[] = {{0, "atrPosition"}, {1, "atrNormal"}};

// Each record's names in the order they are made and deleted together, so
// that GL hands out the same names as to one array.
std::array<uint32_t *, 4> NamesOf(MeshBuffersGL *b)
{
    return {&b->itsBall, &b->itsTube, &b->itsSquare, &b->itsGoal};
}

std::array<uint32_t *, 5> NamesOf(VertexArraysGL *v)
{
    return {&v->itsBall, &v->itsTube, &v->itsTubeWithWeights, &v->itsSquare, &v->itsGoal};
}

template <size_t N>
void GenerateNames(void (*aGenerate)(GLsizei, GLuint *), std::array<uint32_t *, N> aSlots)
{
    // GL writes names to consecutive memory, while aSlots holds pointers to separate fields, so
    // the names pass through a plain array.
    GLuint theNames[N];
    aGenerate((GLsizei)N, theNames);
    for (size_t i = 0; i < N; i++)
        *aSlots[i] = theNames[i];
}

// Deletes the names and zeroes the slots, so that a second call deletes nothing.
template <size_t N>
void DeleteNames(void (*aDelete)(GLsizei, const GLuint *), std::array<uint32_t *, N> aSlots)
{
    GLuint theNames[N];
    for (size_t i = 0; i < N; i++)
        theNames[i] = *aSlots[i];
    // GL ignores zeros here, so slots never filled do no harm; a slot must hold either zero or a
    // live name.
    aDelete((GLsizei)N, theNames);
    for (uint32_t *theSlot : aSlots)
        *theSlot = 0;
}

ErrorText SetUpPrograms(GraphicsDataGL *g)
{
    glUseProgram(0);
    ErrorText theError = SetUpShaderProgram(&g->itsHueBlendProgram, u"Kesmor-HueBlend.vs",
        u"Kesmor-HueBlend.fs", 3, kHueBlendAttributes);
    // Locations belong to one linking of a program, so they are looked up anew after each
    // successful set-up and not at all after a failed one.
    if (theError == nullptr) {
        LookUpUniformLocations(g->itsHueBlendProgram, &g->itsHueBlendUniforms);
        theError = SetUpShaderProgram(
            &g->itsColorProgram, u"Kesmor-Color.vs", u"Kesmor-Color.fs", 2, kColorAttributes);
    }
    if (theError == nullptr) {
        LookUpUniformLocations(g->itsColorProgram, &g->itsColorUniforms);
        theError = GetOpenGLErrorText();
    }
    return theError;
}

ErrorText SetUpHueTexture(GraphicsDataGL *g, LevelPalette aPalette)
{
    // GL_REPEAT makes the hue a circle: filtering at the end of the row blends the last texel with
    // the first.
    SetUpTexture(&g->itsHueTexture, GL_REPEAT, GL_LINEAR_MIPMAP_LINEAR, 1, &g->itsCapabilities);
    uint8_t thePixels[kHueTextureWidth * 4];
    MakeHueTextureImage(thePixels, aPalette);
    SetTextureImage(g->itsHueTexture, kHueTextureWidth, 1, thePixels);
    return GetOpenGLErrorText();
}

ErrorText SetUpBuffers(GraphicsDataGL *g)
{
    // Deleting first keeps a repeated set-up from leaking the old buffers.
    DeleteGraphicsBuffers(g);
    MeshBuffersGL &v = g->itsVertexBuffers, &i = g->itsIndexBuffers;
    GenerateNames(glGenBuffers, NamesOf(&v));
    GenerateNames(glGenBuffers, NamesOf(&i));
    MakeBallVBO(v.itsBall, i.itsBall);
    MakeTubeVBO(v.itsTube, i.itsTube);
    MakeSquareVBO(v.itsSquare, i.itsSquare);
    MakeGoalVBO(v.itsGoal, i.itsGoal);
    return GetOpenGLErrorText();
}

void DeleteVertexArrays(GraphicsDataGL *g)
{
    DeleteNames(glDeleteVertexArrays, NamesOf(&g->itsVertexArrays));
}

ErrorText SetUpVertexArrays(GraphicsDataGL *g)
{
    DeleteVertexArrays(g);
    VertexArraysGL &a = g->itsVertexArrays;
    const MeshBuffersGL &v = g->itsVertexBuffers;
    GenerateNames(glGenVertexArrays, NamesOf(&a));
    MakeBallVAO(a.itsBall, v.itsBall, g->itsIndexBuffers.itsBall);
    // One vertex buffer of the tube serves two vertex arrays, without and with the weights, so a
    // draw chooses between them by what it binds.
    MakeTubeVAO(a.itsTube, v.itsTube, false);
    MakeTubeVAO(a.itsTubeWithWeights, v.itsTube, true);
    MakeSquareVAO(a.itsSquare, v.itsSquare);
    MakeGoalVAO(a.itsGoal, v.itsGoal);
    return GetOpenGLErrorText();
}

}  // namespace

ErrorText SetUpGraphicsAsNeeded(const ModelData *md, GraphicsDataGL *g)
{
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

    // A changed palette alone brings this stage back, without touching programs or buffers.
    if (!HueTextureIsCurrent(md, g)) {
        theError = SetUpHueTexture(g, md->itsLevelPalette);
        if (theError != nullptr)
            return theError;
        // The palette is recorded only after success; after a failure the mismatch remains and the
        // next call tries again.
        g->itsHueTexturePalette = md->itsLevelPalette;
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

    // Vertex arrays can be needed over buffers that are ready, as when only this last stage failed
    // before.
    if (theVertexArraysNeeded) {
        theError = SetUpVertexArrays(g);
        if (theError != nullptr)
            return theError;
        g->itsVertexArraysReady = true;
    }
    return nullptr;
}

bool HueTextureIsCurrent(const ModelData *md, const GraphicsDataGL *g)
{
    // The ready mark must be tested as well, because shut-down leaves the recorded palette in
    // place and it could still match.
    return g->itsTextureReady && g->itsHueTexturePalette == md->itsLevelPalette;
}

bool CanDeferGraphicsSetUp(ModelData *md, const GraphicsDataGL *g)
{
    if (md->itsMazeSize >= 2 || g->itsCapabilitiesReady)
        return false;
    // Answering true puts set-up off while there is no maze and GL has not been examined yet; the
    // flag asks for another frame, so that the postponed work gets its turn.
    md->itsRedrawNeeded = true;
    return true;
}

void SetLevelPalette(ModelData *md, LevelPalette aPalette)
{
    if (md->itsLevelPalette == aPalette)
        return;
    md->itsLevelPalette = aPalette;
    // No GL call is made here: the texture is rebuilt at the next set-up, which finds that its
    // palette differs.
    md->itsRedrawNeeded = true;
}

void DeleteGraphicsBuffers(GraphicsDataGL *aGraphics)
{
    DeleteNames(glDeleteBuffers, NamesOf(&aGraphics->itsVertexBuffers));
    DeleteNames(glDeleteBuffers, NamesOf(&aGraphics->itsIndexBuffers));
}

void ShutDownGraphics(GraphicsDataGL *g)
{
    ShutDownWindowBuffers(g);
    // The vertex arrays go before the buffers, since GL keeps a deleted buffer's storage for as
    // long as a vertex array still refers to it.
    DeleteVertexArrays(g);
    DeleteGraphicsBuffers(g);
    glDeleteTextures(1, &g->itsHueTexture);
    g->itsHueTexture = 0;
    // GL only marks a program for deletion while it is current, so none may be in use when the two
    // below are deleted.
    glUseProgram(0);
    glDeleteProgram(g->itsHueBlendProgram);
    g->itsHueBlendProgram = 0;
    ClearUniformLocations(&g->itsHueBlendUniforms);
    glDeleteProgram(g->itsColorProgram);
    g->itsColorProgram = 0;
    ClearUniformLocations(&g->itsColorUniforms);
    ClearGraphicsCapabilities(&g->itsCapabilities);
    g->itsCapabilitiesReady = false;
    g->itsProgramsReady = false;
    g->itsTextureReady = false;
    g->itsBuffersReady = false;
    g->itsVertexArraysReady = false;
}

ErrorText GetGraphicsCapabilities(GraphicsCapabilities *aCapabilities)
{
    // The version is compared as major·256 + minor: 3.3 is 771, so 4.1 (1025) passes and 2.1 (513)
    // does not. The test comes first because glGetStringi below needs GL 3.0 or later.
    if (GetOpenGLVersion(GL_VERSION) < 3 * 256 + 3)
        return u"OpenGL 3.3 not found.  (This should never happen on Mac OS X 10.9 or later.)";

    aCapabilities->itsMultisamplingAvailable = true;

    // A core profile has no single extension string, so the names are asked for one by one.
    // Starting from zero makes a failed query count as no extensions.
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

void MakeHueTextureImage(uint8_t aPixels[kHueTextureWidth * 4], LevelPalette aPalette)
{
    for (unsigned int i = 0; i < kHueTextureWidth; i++) {
        double theColor[4];
        // The hue i/kHueTextureWidth stops one step short of 1, which would repeat the colour of
        // hue 0 in a wrapping texture.
        GetPaletteColor(aPalette, (double)i / (double)kHueTextureWidth, theColor);
        // Each component must lie in 0..1, which is cut into 256 equal steps: 0.5 gives 128 and
        // 0.999 gives 255. Exactly 1 would give 256, too large for a byte, hence its own case.
        for (int c = 0; c < 4; c++)
            aPixels[4 * i + c] =
                theColor[c] == 1.0 ? 255 : (uint8_t)std::floor(256.0 * theColor[c]);
    }
}
