// SPDX-License-Identifier: GPL-3.0-or-later
// The game's record as its windows' models make it (KesmorRecordKind).
#include "KesmorMaze.h"
#include "KesmorModelData.h"
#include "KesmorScene.h"
#include "TarvexModel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>

namespace {

TEST(GameRecord, ANewModelHoldsTheGameAtRest)
{
    std::unique_ptr<TarvexModel> theModel = TarvexModel::Create(KesmorRecordKind());
    ASSERT_TRUE(theModel);
    ModelData *md = nullptr;
    theModel->lockModelData(&md);
    EXPECT_EQ(md->itsMazeSize, 0u);
    EXPECT_EQ(md->itsOrientation.a, 1.0);
    EXPECT_EQ(md->its4DShearFactor, 1.4142135623730951);
    theModel->unlockModelData(&md);
}

// A new model's spin and the maze it makes next, as text.
std::string SpinAndMazeOfANewModel()
{
    std::unique_ptr<TarvexModel> theModel = TarvexModel::Create(KesmorRecordKind());
    ModelData *md = nullptr;
    theModel->lockModelData(&md);
    std::ostringstream theSpin;
    theSpin << std::hexfloat << md->itsAngularVelocity.x << " " << md->itsAngularVelocity.y << " "
            << md->itsAngularVelocity.z << " |";
    std::string theText = theSpin.str();
    ResetMaze(md, 3);
    for (int x = 0; x < 3; x++)
        for (int y = 0; y < 3; y++)
            for (int z = 0; z < 3; z++)
                for (int w = 0; w < 3; w++)
                    for (int d = 0; d < 4; d++)
                        theText += md->itsNodes[x][y][z][w].itsOutbound[d] ? '1' : '0';
    theModel->unlockModelData(&md);
    return theText;
}

TEST(GameRecord, EachNewModelReseedsTheGeneratorBeforeDrawingItsSpin)
{
    // The generator is left in the same state before each model, so only a
    // fresh seed of their own, taken before the spin, sets the two apart.
    srandom(42);
    const std::string theFirst = SpinAndMazeOfANewModel();
    srandom(42);
    const std::string theSecond = SpinAndMazeOfANewModel();
    const std::size_t theBar = theFirst.find('|');
    EXPECT_NE(theFirst.substr(0, theBar), theSecond.substr(0, theBar)) << "the same spin";
    EXPECT_NE(theFirst.substr(theBar), theSecond.substr(theBar)) << "the same maze";
}

}  // namespace
