// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering speed on the headless context, the program's start: the seeded
// scenes every benchmark draws, the 4× screen they draw onto, and main.
// The benchmarks are in game_beside_floor.cpp (RenderFrame against the
// floor), window_frame.cpp (the window's spinning and pulse frames),
// own_work.cpp (the game's own CPU work with the driver taken out) and
// capture.cpp (a 4096 × 4096 capture with TIFF); they run in that order.
//
// Software GL runs on LP_NUM_THREADS rasterizer threads, read when the
// context is made, so run this program once per setting; for a two-core
// machine, keep the TIFF encoder's threads on two cores as well:
//     LP_NUM_THREADS=2 taskset -c 0,1 bench_render      and      bench_render
// The capture's peak memory is the process's, so measure it alone:
//     bench_render --benchmark_filter=Capture
#include "RenderBench.h"

#include "KesmorGraphics.h"
#include "KesmorMaze.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

namespace RenderBench {

ScreenTarget::ScreenTarget(GLsizei aWidth, GLsizei aHeight)
    : itsWidth(aWidth)
    , itsHeight(aHeight)
{
    GLint theSamples = 4;
    glGetIntegerv(GL_MAX_SAMPLES, &theSamples);
    theSamples = theSamples < 4 ? theSamples : 4;
    glGenFramebuffers(2, itsFramebuffers);
    glGenRenderbuffers(3, itsRenderbuffers);
    glBindFramebuffer(GL_FRAMEBUFFER, itsFramebuffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, itsRenderbuffers[0]);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, theSamples, GL_RGBA8, aWidth, aHeight);
    glFramebufferRenderbuffer(
        GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, itsRenderbuffers[0]);
    glBindRenderbuffer(GL_RENDERBUFFER, itsRenderbuffers[1]);
    glRenderbufferStorageMultisample(
        GL_RENDERBUFFER, theSamples, GL_DEPTH_COMPONENT24, aWidth, aHeight);
    glFramebufferRenderbuffer(
        GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, itsRenderbuffers[1]);
    glBindFramebuffer(GL_FRAMEBUFFER, itsFramebuffers[1]);
    glBindRenderbuffer(GL_RENDERBUFFER, itsRenderbuffers[2]);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, aWidth, aHeight);
    glFramebufferRenderbuffer(
        GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, itsRenderbuffers[2]);
    glBindFramebuffer(GL_FRAMEBUFFER, itsFramebuffers[0]);
}

ScreenTarget::~ScreenTarget()
{
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(2, itsFramebuffers);
    glDeleteRenderbuffers(3, itsRenderbuffers);
}

void ScreenTarget::present() const
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, itsFramebuffers[0]);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, itsFramebuffers[1]);
    glBlitFramebuffer(
        0, 0, itsWidth, itsHeight, 0, 0, itsWidth, itsHeight, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glFinish();
    bind();
}

std::vector<uint8_t> ScreenTarget::read() const
{
    std::vector<uint8_t> thePixels((size_t)itsWidth * itsHeight * 4);
    glBindFramebuffer(GL_FRAMEBUFFER, itsFramebuffers[1]);
    glReadPixels(0, 0, itsWidth, itsHeight, GL_RGBA, GL_UNSIGNED_BYTE, thePixels.data());
    bind();
    return thePixels;
}

GraphicsDataGL *SceneGraphics(const ModelData *md)
{
    static std::map<const ModelData *, std::unique_ptr<GraphicsDataGL>> theRecords;
    std::unique_ptr<GraphicsDataGL> &theRecord = theRecords[md];
    if (!theRecord)
        theRecord = std::make_unique<GraphicsDataGL>();
    return theRecord.get();
}

ModelData *Scene(unsigned int aMazeSize)
{
    static std::map<unsigned int, std::unique_ptr<ModelData>> theScenes;
    std::unique_ptr<ModelData> &theScene = theScenes[aMazeSize];
    if (!theScene) {
        if (!HeadlessGL::MakeCurrent()) {
            std::fprintf(stderr, "no headless OpenGL 3.3 core context\n");
            std::exit(1);
        }
        theScene.reset(new ModelData);
        SetUpModelData(theScene.get());
        srandom(1234);
        ResetMaze(theScene.get(), aMazeSize);
        theScene->itsSimulation = SimulationNone;
        const double a = 0.9, b = 0.2, c = 0.3, d = 0.25;
        const double theLength = std::sqrt(a * a + b * b + c * c + d * d);
        theScene->itsOrientation = {a / theLength, b / theLength, c / theLength, d / theLength};
        if (ErrorText theError =
                SetUpGraphicsAsNeeded(theScene.get(), SceneGraphics(theScene.get()))) {
            std::fprintf(stderr, "GL set-up failed\n");
            (void)theError;
            std::exit(1);
        }
    }
    return theScene.get();
}

double MeanDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    double theSum = 0;
    for (size_t i = 0; i < a.size(); i++)
        theSum += std::abs((int)a[i] - (int)b[i]);
    return theSum / (double)a.size();
}

}  // namespace RenderBench

BENCHMARK_MAIN();
