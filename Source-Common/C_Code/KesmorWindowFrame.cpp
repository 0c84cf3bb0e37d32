// SPDX-License-Identifier: GPL-3.0-or-later
// The window's frame: full, light while moving, or the pulse over the kept picture.
#include "KesmorWindowFrame.h"

#include "KesmorFrameMatrices.h"
#include "KesmorFrameUniforms.h"
#include "KesmorHighlights.h"
#include "KesmorKeyboard.h"
#include "KesmorMeshes.h"
#include "KesmorRender.h"
#include "TarvexGL.h"
#include "TarvexMatrices.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace {

// Today's window asked for 8 samples; the driver may give fewer.
constexpr GLint kWantedSamples = 8;
// Whole resolves before a pulse frame resolves only the ball: more than a
// window's back buffers, so each of them holds the kept picture by then.
constexpr uint32_t kWholeResolvesFirst = 3;
constexpr int kBallSquareMargin = 2;  // pixels, for the antialiased rim

void GetKeptScene(const DrawnState *d, unsigned int aWidth, unsigned int aHeight, KeptScene *aScene)
{
    aScene->itsWidth = aWidth;
    aScene->itsHeight = aHeight;
    aScene->itsScene = *d;  // the still picture's part
}

bool SameScene(const KeptScene &a, const KeptScene &b)
{
    static_assert(std::is_trivially_copyable_v<KeptScene>);
    return std::memcmp(&a, &b, sizeof a) == 0;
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

const AttributeBinding kColorAttributes[] = {{0, "atrPosition"}, {1, "atrNormal"}};
const AttributeBinding kHueBlendAttributes[] = {
    {0, "atrPosition"}, {1, "atrNormal"}, {2, "atrWeight"}};

// The moving picture's programs, made with its first frame. One that fails
// (a shader file missing) stays 0, and the full picture's program serves:
// the picture still moves, at the full program's cost, and nothing is shown.
void SetUpLightPrograms(GraphicsDataGL *g)
{
    struct Sources {
        const Char16 *itsVertex, *itsFragment;
        unsigned int itsAttributeCount;
        const AttributeBinding *itsAttributes;
    };
    static const Sources theSources[kFrameProgramCount] = {
        {u"Kesmor-Color.vs", u"Kesmor-ColorLight.fs", 2, kColorAttributes},
        {u"Kesmor-HueBlend.vs", u"Kesmor-HueBlendLight.fs", 3, kHueBlendAttributes},
        {u"Kesmor-FlatLight.vs", u"Kesmor-FlatLight.fs", 2, kColorAttributes},
    };
    for (int k = 0; k < kFrameProgramCount; k++) {
        LightProgramGL &p = g->itsLightPrograms[k];
        const Sources &s = theSources[k];
        if (SetUpShaderProgram(
                &p.itsProgram, s.itsVertex, s.itsFragment, s.itsAttributeCount, s.itsAttributes)
            == nullptr)
            LookUpUniformLocations(p.itsProgram, &p.itsUniforms);
    }
}

void SetUpLightFrame(GraphicsDataGL *g)
{
    WindowBuffersGL *b = &g->itsWindowBuffers;
    if (b->itsLightTubeBuffer != 0)
        return;
    SetUpLightPrograms(g);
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

// The pixels the ball can touch, from the corners of the cube around it as
// placed by the last DrawSlider; false when part of it is behind the eye.
bool GetBallSquare(const DrawnState *d, const GraphicsDataGL *g, unsigned int aWidth,
    unsigned int aHeight, GLint aSquare[4])
{
    Matrix4 theModelView, theMVP;
    MultiplyMatrices(g->itsObjectPlacement, g->itsViewPlacement, theModelView);
    MultiplyMatrices(theModelView, g->itsOrientationMatrix, theModelView);
    MultiplyMatrices(theModelView, g->itsProjection, theMVP);
    const double r = d->itsSliderRadius;
    double theLow[2] = {HUGE_VAL, HUGE_VAL}, theHigh[2] = {-HUGE_VAL, -HUGE_VAL};
    for (int i = 0; i < 8; i++) {
        Vector4 theCorner = {i & 1 ? r : -r, i & 2 ? r : -r, i & 4 ? r : -r, 1.0}, theClip;
        RowVectorTimesMatrix(&theCorner, theMVP, &theClip);
        if (!(theClip.w > 1e-6))
            return false;
        const double theX = (theClip.x / theClip.w + 1.0) * 0.5 * aWidth;
        const double theY = (theClip.y / theClip.w + 1.0) * 0.5 * aHeight;
        theLow[0] = std::min(theLow[0], theX);
        theLow[1] = std::min(theLow[1], theY);
        theHigh[0] = std::max(theHigh[0], theX);
        theHigh[1] = std::max(theHigh[1], theY);
    }
    const double theSize[2] = {(double)aWidth, (double)aHeight};
    for (int a = 0; a < 2; a++) {
        const double theFirst =
            std::clamp(std::floor(theLow[a]) - kBallSquareMargin, 0.0, theSize[a]);
        const double theEnd =
            std::clamp(std::ceil(theHigh[a]) + kBallSquareMargin, 0.0, theSize[a]);
        aSquare[a] = (GLint)theFirst;
        aSquare[a + 2] = (GLint)(theEnd - theFirst);
    }
    return true;
}

// A software renderer on the X server keeps one back buffer, whose pixels
// outlive the swap; elsewhere the whole picture is resolved every frame.
bool KeepsItsBackBuffer(void)
{
    const char *theRenderer = (const char *)glGetString(GL_RENDERER);
    return theRenderer != nullptr
        && (std::strstr(theRenderer, "llvmpipe") != nullptr
            || std::strstr(theRenderer, "softpipe") != nullptr);
}

// The step of the pulse's whiteness nearest to the one at the model's time.
int GetPulseStep(const DrawnState *d)
{
    const double f = (std::cos(32.0 * d->itsSimulationElapsedTime) + 1.0) / 2.0;
    return (int)std::lround(std::clamp(f, 0.0, 1.0) * kPulseSteps);
}

void DeletePulseBuffers(WindowBuffersGL *b)
{
    glDeleteFramebuffers(1, &b->itsPulseFramebuffer);
    glDeleteRenderbuffers(1, &b->itsPulseColorBuffer);
    b->itsPulseFramebuffer = b->itsPulseColorBuffer = 0;
    std::fill(std::begin(b->itsPulseSquare), std::end(b->itsPulseSquare), 0);
    std::fill(std::begin(b->itsPulseStepKept), std::end(b->itsPulseStepKept), false);
    std::free(b->itsPulsePixels);
    b->itsPulsePixels = nullptr;
    std::fill(std::begin(b->itsPulsePixelsKept), std::end(b->itsPulsePixelsKept), false);
}

// Forgets the kept squares, as when the kept picture itself changes.
void ForgetPulseSteps(WindowBuffersGL *b)
{
    std::fill(std::begin(b->itsPulseStepKept), std::end(b->itsPulseStepKept), false);
    std::fill(std::begin(b->itsPulsePixelsKept), std::end(b->itsPulsePixelsKept), false);
}

// The buffer for every step's square of aSquare's size; false if it cannot be made.
bool SetUpPulseBuffers(WindowBuffersGL *b, const GLint aSquare[4])
{
    if (b->itsPulseFramebuffer != 0 && std::equal(aSquare, aSquare + 4, b->itsPulseSquare))
        return true;
    if (b->itsPulseFramebuffer != 0)
        DeletePulseBuffers(b);
    GLint theLargest = 0;
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &theLargest);
    if (aSquare[2] <= 0 || aSquare[3] <= 0 || aSquare[2] > theLargest || aSquare[3] > theLargest)
        return false;
    const GLint theColumns = std::min<GLint>(kPulseSteps + 1, theLargest / aSquare[2]);
    const GLint theRows = (kPulseSteps + 1 + theColumns - 1) / theColumns;
    if (theRows * aSquare[3] > theLargest)
        return false;

    GLint theScreen = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &theScreen);
    glGenFramebuffers(1, &b->itsPulseFramebuffer);
    glGenRenderbuffers(1, &b->itsPulseColorBuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, b->itsPulseFramebuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, b->itsPulseColorBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, theColumns * aSquare[2], theRows * aSquare[3]);
    glFramebufferRenderbuffer(
        GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, b->itsPulseColorBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    const bool theComplete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)theScreen);
    if (!theComplete) {
        DeletePulseBuffers(b);
        return false;
    }
    std::copy(aSquare, aSquare + 4, b->itsPulseSquare);
    b->itsPulseColumns = theColumns;
    ForgetPulseSteps(b);
    return true;
}

// Copies aStep's square between the window and its place in the pulse buffer.
void CopyPulseSquare(const WindowBuffersGL *b, int aStep, GLuint aScreen, bool aToWindow)
{
    const GLint *q = b->itsPulseSquare;
    const GLint x = (aStep % b->itsPulseColumns) * q[2], y = (aStep / b->itsPulseColumns) * q[3];
    const GLint theWindow[4] = {q[0], q[1], q[0] + q[2], q[1] + q[3]};
    const GLint theKept[4] = {x, y, x + q[2], y + q[3]};
    const GLint *theFrom = aToWindow ? theKept : theWindow,
                *theTo = aToWindow ? theWindow : theKept;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, aToWindow ? b->itsPulseFramebuffer : aScreen);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, aToWindow ? aScreen : b->itsPulseFramebuffer);
    glBlitFramebuffer(theFrom[0], theFrom[1], theFrom[2], theFrom[3], theTo[0], theTo[1], theTo[2],
        theTo[3], GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, aScreen);
}

// Reads aStep's square, as the window's framebuffer (bound) holds it now,
// into memory, for frames that put it on the window with no GL pass.
void KeepPulsePixels(WindowBuffersGL *b, int aStep)
{
    const GLint *q = b->itsPulseSquare;
    const size_t theSquarePixels = (size_t)q[2] * (size_t)q[3];
    if (b->itsPulsePixels == nullptr) {
        b->itsPulsePixels =
            (uint32_t *)std::malloc((size_t)(kPulseSteps + 1) * theSquarePixels * sizeof(uint32_t));
        if (b->itsPulsePixels == nullptr)
            return;  // frames go on copying the square in GL
    }
    // A failure here is the frame's, told by its own error check.
    glReadPixels(q[0], q[1], q[2], q[3], GL_BGRA, GL_UNSIGNED_BYTE,
        b->itsPulsePixels + (size_t)aStep * theSquarePixels);
    b->itsPulsePixelsKept[aStep] = true;
}

// The ball again over the kept picture, in its new colour. Its samples hold
// its own depth, which the same vertices reach again exactly, so a depth
// test that lets equal depths through repaints just the ball's visible part.
// A lit hint, drawn over the ball in the full frame, is drawn over it again.
ErrorText RedrawBall(
    const DrawnState *d, GraphicsDataGL *g, unsigned int aWidth, unsigned int aHeight)
{
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glViewport(0, 0, (GLsizei)aWidth, (GLsizei)aHeight);
    SetUpFrameMatrices(d, g, aWidth, aHeight);
    glDepthFunc(GL_LEQUAL);
    DrawSlider(d, g);
    glDepthFunc(GL_LESS);
    DrawHint(d, g);  // over the ball again, as the full frame has it
    return GetOpenGLErrorText();
}

}  // namespace

bool IsPictureMoving(const ModelData *md)
{
    // Written as != so that a component that is not a number counts as turning.
    return md->itsAngularVelocity.x != 0.0 || md->itsAngularVelocity.y != 0.0
        || md->itsAngularVelocity.z != 0.0 || md->itsGestures.itsDragInProgress
        || KeyboardMotionIsRunning(md);
}

namespace {

ErrorText DrawWindowFrame(ModelData *md, GraphicsDataGL *g, unsigned int aWidth,
    unsigned int aHeight, double aLastFrameSeconds, double aRefreshRate, bool aMultisamplingWanted,
    bool aPixelsWanted)
{
    WindowBuffersGL *b = &g->itsWindowBuffers;
    b->itsPresentPixels = nullptr;
    RecordFrameSeconds(&b->itsDetail, aLastFrameSeconds);
    b->itsDetail.itsLastKind = FrameKindNone;
    const int32_t theWhole[4] = {0, 0, (int32_t)aWidth, (int32_t)aHeight};
    std::copy(theWhole, theWhole + 4, b->itsDamage);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        return nullptr;

    // With no maze the frame is only cleared, the same with or without samples.
    if (md->itsMazeSize < 2 || aWidth == 0 || aHeight == 0) {
        b->itsKeptResolves = 0;
        return RenderFrame(md, g, aWidth, aHeight);
    }

    if (ChooseLightDetail(&b->itsDetail, IsPictureMoving(md), aRefreshRate)) {
        SetUpLightFrame(g);
        b->itsLightMeshes = true;
        ErrorText theError = RenderFrame(md, g, aWidth, aHeight);
        b->itsLightMeshes = false;
        b->itsSceneKept = false;
        b->itsKeptResolves = 0;
        b->itsDetail.itsLastKind = FrameKindLight;
        md->itsRedrawNeeded = true;  // one more frame, full once the motion ends
        return theError;
    }

    GLint theScreen = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &theScreen);
    const bool theMultisampled = aMultisamplingWanted
        && g->itsCapabilities.itsMultisamplingAvailable
        && SetUpMultisampledBuffers(b, aWidth, aHeight);
    if (!theMultisampled) {
        b->itsSceneKept = false;
        b->itsDetail.itsLastKind = FrameKindFull;
        return RenderFrame(md, g, aWidth, aHeight);
    }

    KeptScene theScene;
    GetKeptScene(md, aWidth, aHeight, &theScene);
    ErrorText theError = nullptr;
    glBindFramebuffer(GL_FRAMEBUFFER, b->itsFramebuffer);
    GLint theSquare[4];
    bool theBallOnly = false;
    const bool theSceneIsKept = b->itsSceneKept && SameScene(theScene, b->itsKeptScene);
    if (theSceneIsKept && md->itsSimulation == SimulationNone && HighlightIsRunning(md)) {
        // Between two flashes the kept picture is what the window shows.
        b->itsDetail.itsLastKind = FrameKindKept;
    } else if (md->itsSimulation == SimulationPulseSlider && theSceneIsKept) {
        b->itsDetail.itsLastKind = FrameKindPulse;
        // Outside the ball's square the window still shows the kept picture.
        // The ball's square is kept for each step of the pulse once drawn, so
        // after a period or two a pulse frame is one copy onto the window.
        theBallOnly = b->itsKeptResolves >= kWholeResolvesFirst
            && b->itsResolvedScreen == (GLuint)theScreen && KeepsItsBackBuffer();
        const int theStep = GetPulseStep(md);
        if (theBallOnly && b->itsPulseFramebuffer != 0 && b->itsPulseStepKept[theStep]) {
            std::copy(b->itsPulseSquare, b->itsPulseSquare + 4, b->itsDamage);
            // Every GL pass wakes each of a software renderer's threads: a
            // window that can take the pixels themselves gets them instead.
            if (aPixelsWanted && b->itsPulsePixelsKept[theStep]) {
                glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)theScreen);
                b->itsPresentPixels = b->itsPulsePixels
                    + (size_t)theStep * (size_t)b->itsPulseSquare[2] * (size_t)b->itsPulseSquare[3];
                return nullptr;
            }
            CopyPulseSquare(b, theStep, (GLuint)theScreen, true);
            if (aPixelsWanted)
                KeepPulsePixels(b, theStep);
            return GetOpenGLErrorText();
        }
        b->itsPulseStepChosen = theBallOnly;
        b->itsPulseStep = theStep;
        theError = RedrawBall(md, g, aWidth, aHeight);
        b->itsPulseStepChosen = false;
        theBallOnly = theBallOnly && GetBallSquare(md, g, aWidth, aHeight, theSquare);
        if (theBallOnly && SetUpPulseBuffers(b, theSquare)) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(theSquare[0], theSquare[1], theSquare[2], theSquare[3]);
            ResolveOnto(b, (GLuint)theScreen);
            glDisable(GL_SCISSOR_TEST);
            CopyPulseSquare(b, theStep, (GLuint)theScreen, false);
            b->itsPulseStepKept[theStep] = true;
            if (aPixelsWanted)
                KeepPulsePixels(b, theStep);
            std::copy(theSquare, theSquare + 4, b->itsDamage);
            return theError != nullptr ? theError : GetOpenGLErrorText();
        }
    } else {
        theError = RenderFrame(md, g, aWidth, aHeight);
        b->itsKeptScene = theScene;
        b->itsSceneKept = true;
        b->itsKeptResolves = 0;
        ForgetPulseSteps(b);
        b->itsDetail.itsLastKind = FrameKindFull;
    }
    if (theBallOnly) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(theSquare[0], theSquare[1], theSquare[2], theSquare[3]);
        ResolveOnto(b, (GLuint)theScreen);
        glDisable(GL_SCISSOR_TEST);
        std::copy(theSquare, theSquare + 4, b->itsDamage);
    } else {
        ResolveOnto(b, (GLuint)theScreen);
        b->itsKeptResolves++;
        b->itsResolvedScreen = (GLuint)theScreen;
    }
    return theError != nullptr ? theError : GetOpenGLErrorText();
}

}  // namespace

ErrorText RenderWindowFrame(ModelData *md, GraphicsDataGL *g, unsigned int aWidth,
    unsigned int aHeight, double aLastFrameSeconds, double aRefreshRate, bool aMultisamplingWanted,
    bool aPixelsWanted)
{
    // Only the window's frames show the highlights; a capture never does.
    g->itsWindowBuffers.itsHighlightsShown = true;
    ErrorText theError = DrawWindowFrame(md, g, aWidth, aHeight, aLastFrameSeconds, aRefreshRate,
        aMultisamplingWanted, aPixelsWanted);
    g->itsWindowBuffers.itsHighlightsShown = false;
    return theError;
}

FrameKind GetLastWindowFrameKind(const GraphicsDataGL *g)
{
    return g->itsWindowBuffers.itsDetail.itsLastKind;
}

bool GetLastWindowFrameDamage(const GraphicsDataGL *g, int aSquare[4])
{
    const WindowBuffersGL &b = g->itsWindowBuffers;
    std::copy(b.itsDamage, b.itsDamage + 4, aSquare);
    return b.itsDetail.itsLastKind == FrameKindPulse
        && (b.itsDamage[2] < (int32_t)b.itsWidth || b.itsDamage[3] < (int32_t)b.itsHeight);
}

const uint32_t *GetLastWindowFramePixels(const GraphicsDataGL *g)
{
    return g->itsWindowBuffers.itsPresentPixels;
}

void ShutDownWindowBuffers(GraphicsDataGL *g)
{
    WindowBuffersGL *b = &g->itsWindowBuffers;
    if (b->itsPulseFramebuffer != 0)
        DeletePulseBuffers(b);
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
    for (LightProgramGL &p : g->itsLightPrograms) {
        if (p.itsProgram != 0)
            glDeleteProgram(p.itsProgram);
        p.itsProgram = 0;
        ClearUniformLocations(&p.itsUniforms);
    }
}
