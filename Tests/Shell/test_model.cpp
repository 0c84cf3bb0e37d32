// SPDX-License-Identifier: GPL-3.0-or-later
// TarvexModel: the lock pattern and its assertions, the count of live
// models and the message sent when the last one goes.
#include "ChildProcess.h"
#include "KesmorMaze.h"
#include "KesmorModelData.h"
#include "TarvexActions.h"
#include "TarvexAllocation.h"
#include "TarvexModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <sstream>
#include <string>
#include <thread>

namespace {

// A target that counts messages stands at the receiving end while the tests create, lock and
// destroy models. Creating a model raises a live count, and destroying the last one sends the
// message with that model's address. The record inside a model is reached only between a lock and
// an unlock through the same pointer variable, which must be null before the lock and is null
// again after the unlock. Misuse of that pattern ends the process, so it is tried in a child.
class CountingTarget : public TarvexActionTarget {
public:
    void lastModelDidDeallocate(void *aSender) override
    {
        itsCount++;
        itsLastSender = aSender;
    }
    void removeReferenceToWindowController(void *) override { }

    int itsCount = 0;
    // For comparing addresses only: the sender is a model being destroyed and must not be used
    // through this pointer.
    void *itsLastSender = nullptr;
};

class Model : public ::testing::Test {
protected:
    void SetUp() override { SetActionTarget(&itsTarget); }
    // Cleared while itsTarget still exists, so that no model can send to a destroyed target.
    void TearDown() override { SetActionTarget(nullptr); }
    CountingTarget itsTarget;
};

TEST_F(Model, LockHandsOutTheRecordAndUnlockClearsTheVariable)
{
    std::unique_ptr<TarvexModel> theModel = TarvexModel::Create();
    ASSERT_TRUE(theModel);
    ModelData *md = nullptr;
    theModel->lockModelData(&md);
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(md->itsMazeSize, 0u);
    EXPECT_EQ(md->itsOrientation.a, 1.0);
    theModel->unlockModelData(&md);
    EXPECT_EQ(md, nullptr);

    // The same record each time.
    ModelData *theAgain = nullptr;
    // This works only because the first lock was given back; the variable is a new one, but the
    // lock belongs to the model.
    theModel->lockModelData(&theAgain);
    EXPECT_EQ(theAgain->its4DShearFactor, 1.4142135623730951);
    theModel->unlockModelData(&theAgain);
}

TEST_F(Model, TheLockExcludesASecondThread)
{
    std::unique_ptr<TarvexModel> theModel = TarvexModel::Create();
    std::atomic<bool> theOtherGotIt {false};
    ModelData *md = nullptr;
    theModel->lockModelData(&md);
    std::thread theOther([&] {
        ModelData *theOtherMd = nullptr;
        theModel->lockModelData(&theOtherMd);
        theOtherGotIt = true;
        theModel->unlockModelData(&theOtherMd);
    });
    // Time for the other thread to reach the lock. On a slow machine it may not get there, which
    // can hide a fault but never cause a false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(theOtherGotIt.load());
    // Unlocked before the join, or each thread would wait for the other for ever.
    theModel->unlockModelData(&md);
    theOther.join();
    EXPECT_TRUE(theOtherGotIt.load());
}

TEST_F(Model, LastModelDidDeallocateIsSentWhenTheLastModelGoes)
{
    std::unique_ptr<TarvexModel> a = TarvexModel::Create(), b = TarvexModel::Create();
    EXPECT_EQ(TarvexModel::LiveModelCount(), 2u);
    a.reset();
    EXPECT_EQ(itsTarget.itsCount, 0);
    // The address is noted beforehand, because b holds null after the reset.
    TarvexModel *theSecond = b.get();
    b.reset();
    EXPECT_EQ(itsTarget.itsCount, 1);
    EXPECT_EQ(itsTarget.itsLastSender, theSecond);

    // The count rises from zero again, so the message is sent once for each time the last model
    // goes, not once per process.
    std::unique_ptr<TarvexModel> c = TarvexModel::Create();
    c.reset();
    EXPECT_EQ(itsTarget.itsCount, 2);
}

TEST_F(Model, WithNoTargetTheMessageGoesNowhere)
{
    // Takes away the target that SetUp installed; itsTarget is then watched only to show that
    // nothing reaches it.
    SetActionTarget(nullptr);
    std::unique_ptr<TarvexModel> theModel = TarvexModel::Create();
    theModel.reset();
    EXPECT_EQ(itsTarget.itsCount, 0);
    EXPECT_EQ(TarvexModel::LiveModelCount(), 0u);
}

bool FailEverything(std::size_t)
{
    return true;
}

TEST_F(Model, AFailedAllocationGivesNoModelAndLeavesTheCount)
{
    std::unique_ptr<TarvexModel> theLive = TarvexModel::Create();
    SetAllocationFailureHook(&FailEverything);
    std::unique_ptr<TarvexModel> theFailed = TarvexModel::Create();
    // The hook is removed before anything is checked, so that it refuses only the allocations made
    // inside Create.
    SetAllocationFailureHook(nullptr);
    EXPECT_EQ(theFailed, nullptr);
    EXPECT_EQ(TarvexModel::LiveModelCount(), 1u);
    EXPECT_EQ(itsTarget.itsCount, 0);  // the failed model was never counted
    // If the failed model had been counted, this would not be the last one and no message would
    // come.
    theLive.reset();
    EXPECT_EQ(itsTarget.itsCount, 1);
}

// A new model's spin and the maze it makes next, as text.
std::string SpinAndMazeOfANewModel()
{
    std::unique_ptr<TarvexModel> theModel = TarvexModel::Create();
    ModelData *md = nullptr;
    theModel->lockModelData(&md);
    std::ostringstream theSpin;
    // Hexadecimal floats write the exact value, so two spins that differ only in the last bits
    // still give different text.
    theSpin << std::hexfloat << md->itsAngularVelocity.x << " " << md->itsAngularVelocity.y << " "
            << md->itsAngularVelocity.z << " |";
    std::string theText = theSpin.str();
    // The maze is made straight after the spin is read, so it too depends on the seed the new
    // model took. The bar written before it lets the caller compare the two parts separately.
    ResetMaze(md, 3);
    // One digit for each of 4 directions at each of 3 x 3 x 3 x 3 nodes, 324 in all.
    for (int x = 0; x < 3; x++)
        for (int y = 0; y < 3; y++)
            for (int z = 0; z < 3; z++)
                for (int w = 0; w < 3; w++)
                    for (int d = 0; d < 4; d++)
                        theText += md->itsNodes[x][y][z][w].itsOutbound[d] ? '1' : '0';
    theModel->unlockModelData(&md);
    return theText;
}

TEST_F(Model, EachNewModelReseedsTheGeneratorBeforeDrawingItsSpin)
{
    // The generator is left in the same state before each model, so only a
    // fresh seed of their own, taken before the spin, sets the two apart.
    srandom(42);
    // The model is gone when this returns, so the second one is also created as the only live
    // model.
    const std::string theFirst = SpinAndMazeOfANewModel();
    srandom(42);
    const std::string theSecond = SpinAndMazeOfANewModel();
    const std::size_t theBar = theFirst.find('|');
    EXPECT_NE(theFirst.substr(0, theBar), theSecond.substr(0, theBar)) << "the same spin";
    EXPECT_NE(theFirst.substr(theBar), theSecond.substr(theBar)) << "the same maze";
}

TEST(ModelDeathTest, MisusedLockAndUnlockStopWithTheReport)
{
    struct {
        const char *itsName;
        void (*itsMisuse)(TarvexModel &);
        const char *itsFunction;
        const char *itsReason;
    } const theCases[] = {
        {"second lock through the same variable",
            [](TarvexModel &m) {
                ModelData *md = nullptr;
                m.lockModelData(&md);
                // The variable still holds the record from the first lock, and that is the misuse:
                // a lock expects a null variable.
                m.lockModelData(&md);
            },
            "-[TarvexModel lockModelData:]", "Bad input received in TarvexModel -lockModelData"},
        {"lock through a null address", [](TarvexModel &m) { m.lockModelData(nullptr); },
            "-[TarvexModel lockModelData:]", "Bad input received in TarvexModel -lockModelData"},
        {"unlock through a null variable",
            [](TarvexModel &m) {
                ModelData *md = nullptr;
                m.unlockModelData(&md);
            },
            "-[TarvexModel unlockModelData:]",
            "Bad input received in TarvexModel -unlockModelData"},
        {"unlock through a null address", [](TarvexModel &m) { m.unlockModelData(nullptr); },
            "-[TarvexModel unlockModelData:]",
            "Bad input received in TarvexModel -unlockModelData"},
    };
    for (const auto &theCase : theCases) {
        // The failed assertion ends the process, so each case gets a child of its own and the next
        // one can still run.
        ChildResult theResult = RunInChild([&] {
            std::unique_ptr<TarvexModel> theModel = TarvexModel::Create();
            theCase.itsMisuse(*theModel);
        });
        EXPECT_TRUE(theResult.itsExited) << theCase.itsName;
        EXPECT_EQ(theResult.itsExitStatus, 1) << theCase.itsName;
        // Status 1 alone could come from some other failure; the file, function and reason tie the
        // exit to the expected assertion.
        EXPECT_TRUE(IsAssertionReport(
            theResult.itsStdout, "TarvexModel.cpp", theCase.itsFunction, theCase.itsReason))
            << theCase.itsName << ": " << theResult.itsStdout;
    }
}

}  // namespace
