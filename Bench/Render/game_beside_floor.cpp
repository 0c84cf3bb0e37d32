// SPDX-License-Identifier: GPL-3.0-or-later
// RenderFrame against the floor on the 4× screen: each alone for its frame
// rate, and the two in turn for the ratio of their frame times.
#include "RenderBench.h"

#include "KesmorRender.h"

#include <cstdint>
#include <vector>

using namespace RenderBench;

namespace {

void BM_RenderFrame(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0), W = (unsigned int)aState.range(1);
    ModelData *md = Scene(n);
    ScreenTarget theTarget((GLsizei)W, (GLsizei)W);
    for (auto _ : aState) {
        RenderFrame(md, SceneGraphics(md), W, W);
        theTarget.present();
    }
    aState.counters["fps"] =
        benchmark::Counter((double)aState.iterations(), benchmark::Counter::kIsRate);
}
// Maze sizes 2 to 4 at 1024 × 1024 and 2048 × 2048 device pixels.
BENCHMARK(BM_RenderFrame)
    ->ArgsProduct({{2, 3, 4}, {1024, 2048}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_FloorFrame(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0), W = (unsigned int)aState.range(1);
    ModelData *md = Scene(n);
    ScreenTarget theTarget((GLsizei)W, (GLsizei)W);
    Floor theFloor(md, W, W);

    // The floor is only fair if it draws the same picture.
    RenderFrame(md, SceneGraphics(md), W, W);
    theTarget.present();
    const std::vector<uint8_t> theGame = theTarget.read();
    theFloor.draw(W, W);
    theTarget.present();
    aState.counters["mean_diff_vs_game"] = MeanDifference(theGame, theTarget.read());
    aState.counters["game_draw_calls"] = (double)theFloor.recordedDraws();

    for (auto _ : aState) {
        theFloor.draw(W, W);
        theTarget.present();
    }
    aState.counters["fps"] =
        benchmark::Counter((double)aState.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FloorFrame)
    ->ArgsProduct({{2, 3, 4}, {1024, 2048}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// RenderFrame beside the floor; "game_vs_floor" is the ratio of their frame times.
void BM_GameBesideFloor(benchmark::State &aState)
{
    const unsigned int n = (unsigned int)aState.range(0), W = (unsigned int)aState.range(1);
    ModelData *md = Scene(n);
    ScreenTarget theTarget((GLsizei)W, (GLsizei)W);
    Floor theFloor(md, W, W);
    RenderFrame(md, SceneGraphics(md), W, W);
    theTarget.present();
    theFloor.draw(W, W);
    theTarget.present();

    const std::pair<double, double> theSeconds = TimeInTurn(
        aState,
        [&] {
            return TimeFrame([&] {
                RenderFrame(md, SceneGraphics(md), W, W);
                theTarget.present();
            });
        },
        [&] {
            return TimeFrame([&] {
                theFloor.draw(W, W);
                theTarget.present();
            });
        });
    aState.counters["game_vs_floor"] = theSeconds.first / theSeconds.second;
}
BENCHMARK(BM_GameBesideFloor)
    ->ArgsProduct({{2, 3, 4}, {1024, 2048}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

}  // namespace
