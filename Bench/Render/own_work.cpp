// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own CPU work per frame: RenderFrame with the driver taken out,
// with only the clear and the draws taken out, and the calling thread's
// share of a real frame.
#include "RenderBench.h"

#include "KesmorRender.h"

using namespace RenderBench;

namespace {

// RenderFrame with every GL entry point it calls replaced by an empty stub:
// what remains is the game's own work (matrices, uniform values, loops).
void BM_RenderFrameOwnWork(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0);
    ModelData *md = Scene(n);
    StubbedGL theStubs;
    for (auto _ : aState)
        benchmark::DoNotOptimize(RenderFrame(md, SceneGraphics(md), 1024, 1024));
}
BENCHMARK(BM_RenderFrameOwnWork)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

// RenderFrame with only the clear and the draws taken out: the game's own
// work plus what the driver spends on its uniform and state calls, without
// the vertex and pixel work that every renderer of this picture pays.
void BM_RenderFrameStateCalls(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0);
    ModelData *md = Scene(n);
    ScreenTarget theTarget(1024, 1024);
    StubbedDraws theStubs;
    for (auto _ : aState)
        benchmark::DoNotOptimize(RenderFrame(md, SceneGraphics(md), 1024, 1024));
}
BENCHMARK(BM_RenderFrameStateCalls)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond);

// The calling thread's share of a real frame, without waiting for the
// rasterizer: the game's work plus the driver's front end.
void BM_RenderFrameSubmit(benchmark::State &aState)
{
    ModelData *md = Scene(4);
    ScreenTarget theTarget(1024, 1024);
    for (auto _ : aState) {
        RenderFrame(md, SceneGraphics(md), 1024, 1024);
        aState.PauseTiming();
        theTarget.present();
        aState.ResumeTiming();
    }
}
BENCHMARK(BM_RenderFrameSubmit)->Unit(benchmark::kMillisecond);

}  // namespace
