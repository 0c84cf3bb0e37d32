// SPDX-License-Identifier: GPL-3.0-or-later
// The window's light frame (drawn while the picture moves) on the headless
// context: its time alone, spinning, and how far its pixels lie from the
// full picture of the same orientation. KESMOR_LIGHT_FRAME_DUMP names a
// folder where the difference run also writes each picture as raw RGBA
// (light-N.rgba, full-N.rgba, bottom row first), to compare two builds.
#include "HeadlessGL.h"
#include "KesmorGraphics.h"
#include "KesmorMaze.h"
#include "KesmorSimulation.h"
#include "KesmorWindowFrame.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 60.0;
constexpr double kOverBudget = 1.0;  // seconds: every frame so slow that motion draws light

// g: the scene's GL record, as a view keeps one beside its context.
std::unique_ptr<ModelData> MakeScene(unsigned int aMazeSize, GraphicsDataGL *g)
{
    if (!HeadlessGL::MakeCurrent()) {
        std::fprintf(stderr, "no headless OpenGL 3.3 core context\n");
        std::exit(1);
    }
    std::unique_ptr<ModelData> md(new ModelData);
    SetUpModelData(md.get());
    srandom(1234);
    ResetMaze(md.get(), aMazeSize);
    md->itsSimulation = SimulationNone;
    const double a = 0.9, b = 0.2, c = 0.3, d = 0.25;
    const double theLength = std::sqrt(a * a + b * b + c * c + d * d);
    md->itsOrientation = {a / theLength, b / theLength, c / theLength, d / theLength};
    if (SetUpGraphicsAsNeeded(md.get(), g) != nullptr) {
        std::fprintf(stderr, "GL set-up failed\n");
        std::exit(1);
    }
    return md;
}

// The window's frame onto aWindow; light while aSpin turns (after three
// slow full frames), full at rest.
void WindowFrame(ModelData *md, GraphicsDataGL *g, const ScreenFramebuffer &aWindow, unsigned int W,
    bool aMoving)
{
    const Vector3 theSpin = {0.05, 0.08, 0.03};
    md->itsAngularVelocity = aMoving ? theSpin : Vector3 {0, 0, 0};
    glBindFramebuffer(GL_FRAMEBUFFER, aWindow.name());
    RenderWindowFrame(md, g, W, W, kOverBudget, kRate, true);
    glFinish();
}

void Dump(const char *aFolder, const char *aKind, int anIndex, const std::vector<uint8_t> &aPixels)
{
    const std::string thePath =
        std::string(aFolder) + "/" + aKind + "-" + std::to_string(anIndex) + ".rgba";
    if (FILE *f = std::fopen(thePath.c_str(), "wb")) {
        std::fwrite(aPixels.data(), 1, aPixels.size(), f);
        std::fclose(f);
    }
}

// The light frame spinning: as the window draws it every refresh.
void BM_LightFrame(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0), W = (unsigned int)aState.range(1);
    GraphicsDataGL theGraphics {};
    std::unique_ptr<ModelData> md = MakeScene(n, &theGraphics);
    ScreenFramebuffer theWindow((GLsizei)W, (GLsizei)W);
    for (int i = 0; i < 4; i++)
        WindowFrame(md.get(), &theGraphics, theWindow, W, true);
    // Fragments that passed the depth test when drawn, per pixel: the overdraw.
    GLuint theQuery = 0;
    glGenQueries(1, &theQuery);
    glBeginQuery(GL_SAMPLES_PASSED, theQuery);
    WindowFrame(md.get(), &theGraphics, theWindow, W, true);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 theSamples = 0;
    glGetQueryObjectui64v(theQuery, GL_QUERY_RESULT, &theSamples);
    glDeleteQueries(1, &theQuery);
    aState.counters["fragments_per_pixel"] = (double)theSamples / ((double)W * W);
    double theLight = 0.0;
    for (auto _ : aState) {
        SimulationUpdate(md.get(), 1.0 / kRate);
        WindowFrame(md.get(), &theGraphics, theWindow, W, true);
        theLight += GetLastWindowFrameKind(&theGraphics) == FrameKindLight ? 1.0 : 0.0;
    }
    aState.counters["light"] = theLight / (double)aState.iterations();
    ShutDownGraphics(&theGraphics);
}
BENCHMARK(BM_LightFrame)
    ->ArgsProduct({{4}, {1024, 2048}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The light frame against the full one at the same orientation, over a
// turn of the maze: mean difference per channel (0 to 255), and the shares
// of pixels whose largest channel difference is above 8 and above 64.
void BM_LightFrameDifference(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0), W = (unsigned int)aState.range(1);
    constexpr int kOrientations = 8;
    GraphicsDataGL theGraphics {};
    std::unique_ptr<ModelData> md = MakeScene(n, &theGraphics);
    ScreenFramebuffer theWindow((GLsizei)W, (GLsizei)W);
    const char *theDump = std::getenv("KESMOR_LIGHT_FRAME_DUMP");
    double theSum = 0.0, theOver8 = 0.0, theOver64 = 0.0, thePixels = 0.0;
    for (auto _ : aState) {
        for (int k = 0; k < kOrientations; k++) {
            // A different orientation each time, then the two pictures of it.
            for (int i = 0; i < 3; i++)
                WindowFrame(md.get(), &theGraphics, theWindow, W, false);
            md->itsAngularVelocity = {0.7, 1.1, 0.4};
            SimulationUpdate(md.get(), 0.4);
            WindowFrame(md.get(), &theGraphics, theWindow, W, false);
            const std::vector<uint8_t> theFull = theWindow.readPixels();
            for (int i = 0; i < 3; i++)
                WindowFrame(md.get(), &theGraphics, theWindow, W, false);
            WindowFrame(md.get(), &theGraphics, theWindow, W, true);
            if (GetLastWindowFrameKind(&theGraphics) != FrameKindLight) {
                aState.SkipWithError("the moving frame was not light");
                return;
            }
            const std::vector<uint8_t> theLight = theWindow.readPixels();
            if (theDump != nullptr) {
                Dump(theDump, "full", k, theFull);
                Dump(theDump, "light", k, theLight);
            }
            for (size_t p = 0; p < theFull.size(); p += 4) {
                int theLargest = 0;
                for (size_t c = p; c < p + 3; c++) {
                    const int d = std::abs((int)theFull[c] - (int)theLight[c]);
                    theSum += d;
                    theLargest = std::max(theLargest, d);
                }
                theOver8 += theLargest > 8;
                theOver64 += theLargest > 64;
                thePixels += 1.0;
            }
        }
    }
    aState.counters["mean_vs_full"] = theSum / (3.0 * thePixels);
    aState.counters["share_over_8"] = theOver8 / thePixels;
    aState.counters["share_over_64"] = theOver64 / thePixels;
    ShutDownGraphics(&theGraphics);
}
BENCHMARK(BM_LightFrameDifference)
    ->ArgsProduct({{4}, {1024}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
