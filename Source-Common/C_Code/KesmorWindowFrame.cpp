// SPDX-License-Identifier: GPL-3.0-or-later
// The window's frame: full, light while moving, or the pulse over the kept picture.
#include "KesmorWindowFrame.h"

#include "KesmorFrameMatrices.h"
#include "KesmorMeshes.h"
#include "KesmorRender.h"
#include "TarvexGL.h"

#include <cstring>

namespace {

// Today's window asked for 8 samples; the driver may give fewer.
constexpr GLint kWantedSamples = 8;

uint64_t HashBytes(const void *aBytes, size_t aCount)
{
    const uint8_t *p = (const uint8_t *)aBytes;
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < aCount; i++)
        h = (h ^ p[i]) * 1099511628211ull;
    return h;
}

void GetKeptScene(const ModelData *md, unsigned int aWidth, unsigned int aHeight, KeptScene *aScene)
{
    const SliderPosition &s = md->itsSlider;
    const double theValues[] = {(double)aWidth, (double)aHeight, (double)md->itsMazeSize,
        (double)s.itsPlacement, (double)s.itsNode.x, (double)s.itsNode.y, (double)s.itsNode.z,
        (double)s.itsNode.w, (double)s.itsDirection, (double)s.itsDistance, (double)md->itsGoal.x,
        (double)md->itsGoal.y, (double)md->itsGoal.z, (double)md->itsGoal.w, md->itsTrackRadius,
        md->itsNodeRadius, md->itsSliderRadius, md->itsGoalSize, md->its4DShear,
        md->itsOrientation.a, md->itsOrientation.b, md->itsOrientation.c, md->itsOrientation.d,
        (double)md->itsMazeIsSolved, (double)md->itsSimulation, (double)md->itsLevelPalette};
    static_assert(sizeof theValues / sizeof theValues[0] == kKeptSceneValues);
    std::memcpy(aScene->itsValues, theValues, sizeof theValues);
    aScene->itsNodesHash = HashBytes(md->itsNodes, sizeof md->itsNodes);
}

bool SameScene(const KeptScene &a, const KeptScene &b)
{
    for (int i = 0; i < kKeptSceneValues; i++)
        if (!(a.itsValues[i] == b.itsValues[i]))
            return false;  // a value that is not a number never matches
    return a.itsNodesHash == b.itsNodesHash;
}

void DeleteMultisampledBuffers(WindowBuffersGL *b)
{
    glDeleteFramebuffers(1, &b->itsFramebuffer);
    const GLuint theRenderbuffers[2] = {b->itsColorBuffer, b->itsDepthBuffer};
    glDeleteRenderbuffers(2, theRenderbuffers);
    b->itsFramebuffer = b->itsColorBuffer = b->itsDepthBuffer = 0;
    b->itsWidth = b->itsHeight = 0;
    b->itsSceneKept = false;
}

// The multisampled colour and depth buffers at the window's size; false
// where the renderer has no multisampling, and the frame goes straight on.
bool SetUpMultisampledBuffers(WindowBuffersGL *b, unsigned int aWidth, unsigned int aHeight)
{
    if (b->itsFramebuffer != 0 && b->itsWidth == aWidth && b->itsHeight == aHeight)
        return true;
    DeleteMultisampledBuffers(b);
    GLint theSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &theSamples);
    if (theSamples > kWantedSamples)
        theSamples = kWantedSamples;
    if (theSamples < 2)
        return false;

    GLint theScreen = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &theScreen);
    GLuint theRenderbuffers[2];
    glGenRenderbuffers(2, theRenderbuffers);
    b->itsColorBuffer = theRenderbuffers[0];
    b->itsDepthBuffer = theRenderbuffers[1];
    glGenFramebuffers(1, &b->itsFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, b->itsFramebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, b->itsColorBuffer);
    glRenderbufferStorageMultisample(
        GL_RENDERBUFFER, theSamples, GL_RGBA8, (GLsizei)aWidth, (GLsizei)aHeight);
    glFramebufferRenderbuffer(
        GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, b->itsColorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, b->itsDepthBuffer);
    glRenderbufferStorageMultisample(
        GL_RENDERBUFFER, theSamples, GL_DEPTH_COMPONENT24, (GLsizei)aWidth, (GLsizei)aHeight);
    glFramebufferRenderbuffer(
        GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, b->itsDepthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const bool theComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)theScreen);
    if (!theComplete) {
        DeleteMultisampledBuffers(b);
        return false;
    }
    b->itsWidth = aWidth;
    b->itsHeight = aHeight;
    return true;
}

void SetUpLightTube(WindowBuffersGL *b)
{
    if (b->itsLightTubeBuffer != 0)
        return;
    glGenBuffers(1, &b->itsLightTubeBuffer);
    MakeLightTubeVBO(b->itsLightTubeBuffer);
    GLuint theArrays[2];
    glGenVertexArrays(2, theArrays);
    b->itsLightTubeArray = theArrays[0];
    b->itsLightTubeArrayWithWeights = theArrays[1];
    MakeTubeVAO(b->itsLightTubeArray, b->itsLightTubeBuffer, false);
    MakeTubeVAO(b->itsLightTubeArrayWithWeights, b->itsLightTubeBuffer, true);
}

// The multisampled picture onto the window, averaged per pixel.
void ResolveOnto(const WindowBuffersGL *b, GLuint aScreen)
{
    const GLint w = (GLint)b->itsWidth, h = (GLint)b->itsHeight;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, b->itsFramebuffer);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, aScreen);
    glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, aScreen);
}

// The ball again over the kept picture, in its new colour. Its samples hold
// its own depth, which the same vertices reach again exactly, so a depth
// test that lets equal depths through repaints just the ball's visible part.
ErrorText RedrawBall(ModelData *md, unsigned int aWidth, unsigned int aHeight)
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glViewport(0, 0, (GLsizei)aWidth, (GLsizei)aHeight);
    SetUpFrameMatrices(md, aWidth, aHeight);
    glDepthFunc(GL_LEQUAL);
    DrawSlider(md);
    glDepthFunc(GL_LESS);
    return GetOpenGLErrorText();
}

}  // namespace

bool IsPictureMoving(const ModelData *md)
{
    // Written as != so that a component that is not a number counts as turning.
    return md->itsAngularVelocity.x != 0.0 || md->itsAngularVelocity.y != 0.0
        || md->itsAngularVelocity.z != 0.0 || md->itsDragInProgress;
}

ErrorText RenderWindowFrame(ModelData *md, unsigned int aWidth, unsigned int aHeight,
    double aLastFrameSeconds, double aRefreshRate, bool aMultisamplingWanted)
{
    WindowBuffersGL *b = &md->itsGraphics.itsWindowBuffers;
    RecordFrameSeconds(&b->itsDetail, aLastFrameSeconds);
    b->itsDetail.itsLastKind = FrameKindNone;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return nullptr;

    // With no maze the frame is only cleared, the same with or without samples.
    if (md->itsMazeSize < 2 || aWidth == 0 || aHeight == 0)
        return RenderFrame(md, aWidth, aHeight);

    if (ChooseLightDetail(&b->itsDetail, IsPictureMoving(md), aRefreshRate)) {
        SetUpLightTube(b);
        b->itsLightMeshes = true;
        ErrorText theError = RenderFrame(md, aWidth, aHeight);
        b->itsLightMeshes = false;
        b->itsSceneKept = false;
        b->itsDetail.itsLastKind = FrameKindLight;
        md->itsRedrawNeeded = true;  // one more frame, full once the motion ends
        return theError;
    }

    GLint theScreen = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &theScreen);
    const bool theMultisampled = aMultisamplingWanted
        && md->itsGraphics.itsCapabilities.itsMultisamplingAvailable
        && SetUpMultisampledBuffers(b, aWidth, aHeight);
    if (!theMultisampled) {
        b->itsDetail.itsLastKind = FrameKindFull;
        return RenderFrame(md, aWidth, aHeight);
    }

    KeptScene theScene;
    GetKeptScene(md, aWidth, aHeight, &theScene);
    ErrorText theError = nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, b->itsFramebuffer);
    if (md->itsSimulation == SimulationPulseSlider && b->itsSceneKept
        && SameScene(theScene, b->itsKeptScene)) {
        theError = RedrawBall(md, aWidth, aHeight);
        b->itsDetail.itsLastKind = FrameKindPulse;
    } else {
        theError = RenderFrame(md, aWidth, aHeight);
        b->itsKeptScene = theScene;
        b->itsSceneKept = true;
        b->itsDetail.itsLastKind = FrameKindFull;
    }
    ResolveOnto(b, (GLuint)theScreen);
    return theError != nullptr ? theError : GetOpenGLErrorText();
}

FrameKind GetLastWindowFrameKind(const ModelData *md)
{
    return md->itsGraphics.itsWindowBuffers.itsDetail.itsLastKind;
}

void ShutDownWindowBuffers(ModelData *md)
{
    WindowBuffersGL *b = &md->itsGraphics.itsWindowBuffers;
    // Only names that were made are deleted: a view may be torn down with no
    // context current, where an entry point never called before cannot be
    // looked up. Making the buffers called every delete once beforehand.
    if (b->itsFramebuffer != 0)
        DeleteMultisampledBuffers(b);
    if (b->itsLightTubeBuffer != 0) {
        glDeleteBuffers(1, &b->itsLightTubeBuffer);
        const GLuint theArrays[2] = {b->itsLightTubeArray, b->itsLightTubeArrayWithWeights};
        glDeleteVertexArrays(2, theArrays);
    }
    b->itsLightTubeBuffer = b->itsLightTubeArray = b->itsLightTubeArrayWithWeights = 0;
}
