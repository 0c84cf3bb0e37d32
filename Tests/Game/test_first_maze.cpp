// SPDX-License-Identifier: GPL-3.0-or-later
// Only the first maze made in a run of the program pulses its ball, in
// whichever window. This file owns its process, so its first maze is the first.
#include "KesmorMaze.h"
#include "KesmorScene.h"
#include "TarvexModel.h"

#include <gtest/gtest.h>

namespace {

SimulationType MakeMaze(TarvexModel &aModel, unsigned int aSize)
{
    ModelData *md = nullptr;
    aModel.lockModelData(&md);
    ResetMaze(md, aSize);
    SimulationType theSimulation = md->itsSimulation;
    bool theRedrawNeeded = md->itsRedrawNeeded;
    aModel.unlockModelData(&md);
    EXPECT_TRUE(theRedrawNeeded);  // the pulse's zero step must not swallow the redraw
    return theSimulation;
}

TEST(FirstMaze, PulsesOnceInTheWholeRunAcrossModels)
{
    std::unique_ptr<TarvexModel> theFirst = TarvexModel::Create(KesmorRecordKind());
    std::unique_ptr<TarvexModel> theSecond = TarvexModel::Create(KesmorRecordKind());
    ASSERT_TRUE(theFirst && theSecond);

    EXPECT_EQ(MakeMaze(*theFirst, 3), SimulationPulseSlider);
    EXPECT_EQ(MakeMaze(*theSecond, 2), SimulationNone);

    // A later maze in the first window leaves its pulse running, but starts none.
    EXPECT_EQ(MakeMaze(*theFirst, 4), SimulationPulseSlider);
    ModelData *md = nullptr;
    theFirst->lockModelData(&md);
    md->itsSimulation = SimulationNone;
    theFirst->unlockModelData(&md);
    EXPECT_EQ(MakeMaze(*theFirst, 2), SimulationNone);

    std::unique_ptr<TarvexModel> theThird = TarvexModel::Create(KesmorRecordKind());
    EXPECT_EQ(MakeMaze(*theThird, 3), SimulationNone);
}

}  // namespace
