// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own frame on a single-sampled window: spinning, beside the
// floor at full detail, and the pulse frame over the picture it keeps.
#include "RenderBench.h"

#include "KesmorFrameDetail.h"
#include "KesmorSimulation.h"
#include "KesmorWindowFrame.h"

#include <utility>

using namespace RenderBench;

namespace {

// The window's frame while the maze spins, beside the floor at full detail:
// RenderWindowFrame draws onto a single-sampled window (as the view's surface
// is now) and is handed the time its previous frame took, so it picks its
// detail as in the window; the floor draws the full picture onto the 4×
// screen as before. "floor_vs_game" is how many game frames fit in one of
// the floor's. Counters as in BM_GameBesideFloor; "light" is the share of
// the game's timed frames that were drawn light.
void BM_SpinningBesideFloor(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0), W = (unsigned int)aState.range(1);
    ModelData *md = Scene(n);
    ScreenTarget theTarget((GLsizei)W, (GLsizei)W);
    Floor theFloor(md, W, W);
    ScreenFramebuffer theWindow((GLsizei)W, (GLsizei)W);
    const Isometry theOrientation = md->itsOrientation;
    const Vector3 theSpin = md->itsAngularVelocity;
    md->itsAngularVelocity = {0.05, 0.08, 0.03};

    double theLastFrame = 0.0;
    auto theGameFrame = [&] {
        theLastFrame = TimeFrame([&] {
            SimulationUpdate(md, 1.0 / 60.0);
            glBindFramebuffer(GL_FRAMEBUFFER, theWindow.name());
            RenderWindowFrame(md, SceneGraphics(md), W, W, theLastFrame, 60.0, true);
            glFinish();
        });
        return theLastFrame;
    };
    // The first full frames tell the choice how fast this renderer is.
    for (int i = 0; i < 4; i++)
        theGameFrame();

    double theLightFrames = 0.0;
    const std::pair<double, double> theSeconds = TimeInTurn(
        aState,
        [&] {
            const double theFrame = theGameFrame();
            theLightFrames +=
                GetLastWindowFrameKind(SceneGraphics(md)) == FrameKindLight ? 1.0 : 0.0;
            return theFrame;
        },
        [&] {
            return TimeFrame([&] {
                theTarget.bind();
                theFloor.draw(W, W);
                theTarget.present();
            });
        });
    aState.counters["floor_vs_game"] = theSeconds.second / theSeconds.first;
    aState.counters["light"] = theLightFrames / (double)aState.iterations();
    md->itsAngularVelocity = theSpin;
    md->itsOrientation = theOrientation;
    md->itsRedrawNeeded = false;
    theTarget.bind();
}
BENCHMARK(BM_SpinningBesideFloor)
    ->ArgsProduct({{4}, {1024, 2048}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

// A pulse frame of the first maze's ball on a still maze: RenderWindowFrame
// over the picture it keeps, onto the single-sampled window, and glFinish.
void BM_PulseFrame(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0), W = (unsigned int)aState.range(1);
    ModelData *md = Scene(n);
    ScreenFramebuffer theWindow((GLsizei)W, (GLsizei)W);
    const Vector3 theSpin = md->itsAngularVelocity;
    md->itsAngularVelocity = {0.0, 0.0, 0.0};
    md->itsSimulation = SimulationPulseSlider;
    md->itsSimulationElapsedTime = 0.0;
    RenderWindowFrame(md, SceneGraphics(md), W, W, 0.0, 60.0, true);
    glFinish();
    double thePulseFrames = 0.0;
    for (auto _ : aState) {
        SimulationUpdate(md, 1.0 / 60.0);
        RenderWindowFrame(md, SceneGraphics(md), W, W, 0.0, 60.0, true);
        glFinish();
        thePulseFrames += GetLastWindowFrameKind(SceneGraphics(md)) == FrameKindPulse ? 1.0 : 0.0;
    }
    aState.counters["pulse"] = thePulseFrames / (double)aState.iterations();
    md->itsSimulation = SimulationNone;
    md->itsSimulationElapsedTime = 0.0;
    md->itsAngularVelocity = theSpin;
}
BENCHMARK(BM_PulseFrame)->ArgsProduct({{4}, {1024}})->Unit(benchmark::kMillisecond);

}  // namespace
