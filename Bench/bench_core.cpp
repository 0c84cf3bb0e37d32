// SPDX-License-Identifier: GPL-3.0-or-later
// The game core: making a size-4 maze and one frame step of the spin.
#include "KesmorMaze.h"
#include "KesmorSimulation.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_ResetMaze(benchmark::State &aState)
{
    std::unique_ptr<ModelData> md(new ModelData);
    SetUpModelData(md.get());
    for (auto _ : aState) {
        ResetMaze(md.get(), (unsigned int)aState.range(0));
        benchmark::DoNotOptimize(md->itsGoal);
    }
}
BENCHMARK(BM_ResetMaze)->Arg(2)->Arg(3)->Arg(4);

void BM_SimulationUpdate(benchmark::State &aState)
{
    std::unique_ptr<ModelData> md(new ModelData);
    SetUpModelData(md.get());
    md->itsAngularVelocity = {0.03, -0.05, 0.02};
    for (auto _ : aState) {
        SimulationUpdate(md.get(), 1.0 / 60.0);
        benchmark::DoNotOptimize(md->itsOrientation);
    }
}
BENCHMARK(BM_SimulationUpdate);

}  // namespace

BENCHMARK_MAIN();
