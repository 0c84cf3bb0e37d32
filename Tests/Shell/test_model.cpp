// SPDX-License-Identifier: GPL-3.0-or-later
// TarvexModel: the lock pattern and its assertions, the record's kind, the
// count of live models and the message sent when the last one goes.
#include "ChildProcess.h"
#include "FakeRecord.h"
#include "TarvexActions.h"
#include "TarvexAllocation.h"
#include "TarvexModel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace {

// The tests run the model against a fake record kind, whose global counters show set-up and
// shut-down, and against this target, which the fixture installs around each of its tests to count
// the last-model messages. A test creates a model, borrows the record by locking, gives it back
// through the same variable and compares what the counters say. The live-model count and the fake
// record's counters outlast a single test, so a model left alive would upset the counts later
// tests expect. Misuse of the lock ends the process, so those cases run in a child.
class CountingTarget : public TarvexActionTarget {
public:
    void lastModelDidDeallocate(void *aSender) override
    {
        itsCount++;
        itsLastSender = aSender;
    }
    void removeReferenceToWindowController(void *) override { }

    int itsCount = 0;
    // The model is already gone when a test reads this, so compare the address and never
    // dereference it.
    void *itsLastSender = nullptr;
};

class Model : public ::testing::Test {
protected:
    void SetUp() override { SetActionTarget(&itsTarget); }
    // The target is a member of the fixture and dies with it, so the global pointer must be
    // cleared first.
    void TearDown() override { SetActionTarget(nullptr); }
    CountingTarget itsTarget;
};

TEST_F(Model, LockHandsOutTheRecordAndUnlockClearsTheVariable)
{
    std::unique_ptr<TarvexModel> theModel = TarvexModel::Create(FakeRecordKind());
    ASSERT_TRUE(theModel);
    ModelData *md = nullptr;
    theModel->lockModelData(&md);
    ASSERT_NE(md, nullptr);
    EXPECT_EQ(md->itsMark, kFakeRecordMark);
    // Written through one borrowed pointer and read back through another below: the 7 survives
    // only if both locks hand out the same record.
    md->itsUpdates = 7;
    theModel->unlockModelData(&md);
    EXPECT_EQ(md, nullptr);

    // The same record each time.
    ModelData *theAgain = nullptr;
    theModel->lockModelData(&theAgain);
    EXPECT_EQ(theAgain->itsUpdates, 7u);
    theModel->unlockModelData(&theAgain);
}

TEST_F(Model, TheKindSetsTheRecordUpOnceAndShutsItDownOnceBeforeItIsFreed)
{
    // The counters carry over from earlier tests, so only the change from these values is checked.
    const int theSetUps = gFakeRecordSetUps, theShutDowns = gFakeRecordShutDowns;
    std::unique_ptr<TarvexModel> theModel = TarvexModel::Create(FakeRecordKind());
    EXPECT_EQ(gFakeRecordSetUps, theSetUps + 1);
    EXPECT_EQ(gFakeRecordShutDowns, theShutDowns);
    theModel.reset();
    EXPECT_EQ(gFakeRecordSetUps, theSetUps + 1);
    EXPECT_EQ(gFakeRecordShutDowns, theShutDowns + 1);
}

TEST_F(Model, KnowsWhetherTheCallingThreadHoldsTheLock)
{
    std::unique_ptr<TarvexModel> theModel = TarvexModel::Create(FakeRecordKind());
    EXPECT_FALSE(theModel->isLockedByThisThread());
    ModelData *md = nullptr;
    theModel->lockModelData(&md);
    EXPECT_TRUE(theModel->isLockedByThisThread());
    // Starts true, so a false below can only be the other thread's answer; the join makes the
    // plain bool fit to read.
    bool theOtherHoldsIt = true;
    std::thread([&] { theOtherHoldsIt = theModel->isLockedByThisThread(); }).join();
    EXPECT_FALSE(theOtherHoldsIt);
    theModel->unlockModelData(&md);
    EXPECT_FALSE(theModel->isLockedByThisThread());

    // Still held while the unlock hook runs.
    bool theHookSawItHeld = false;
    theModel->setUnlockHook(
        [&](ModelData *) { theHookSawItHeld = theModel->isLockedByThisThread(); });
    theModel->lockModelData(&md);
    theModel->unlockModelData(&md);
    // The hook refers to locals of this test, so it is taken off before they go out of scope.
    theModel->setUnlockHook(nullptr);
    EXPECT_TRUE(theHookSawItHeld);
}

TEST_F(Model, TheLockExcludesASecondThread)
{
    std::unique_ptr<TarvexModel> theModel = TarvexModel::Create(FakeRecordKind());
    std::atomic<bool> theOtherGotIt {false};
    ModelData *md = nullptr;
    theModel->lockModelData(&md);
    std::thread theOther([&] {
        ModelData *theOtherMd = nullptr;
        theModel->lockModelData(&theOtherMd);
        theOtherGotIt = true;
        theModel->unlockModelData(&theOtherMd);
    });
    // However slow the machine, this wait cannot fail a correct lock: a thread that has not
    // started leaves the flag false too.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(theOtherGotIt.load());
    // Must come before the join, since the other thread cannot end until it gets the lock.
    theModel->unlockModelData(&md);
    theOther.join();
    EXPECT_TRUE(theOtherGotIt.load());
}

TEST_F(Model, LastModelDidDeallocateIsSentWhenTheLastModelGoes)
{
    std::unique_ptr<TarvexModel> a = TarvexModel::Create(FakeRecordKind()),
                                 b = TarvexModel::Create(FakeRecordKind());
    EXPECT_EQ(TarvexModel::LiveModelCount(), 2u);
    a.reset();
    EXPECT_EQ(itsTarget.itsCount, 0);
    // The address is noted before the reset, which leaves b null.
    TarvexModel *theSecond = b.get();
    b.reset();
    EXPECT_EQ(itsTarget.itsCount, 1);
    EXPECT_EQ(itsTarget.itsLastSender, theSecond);

    // The message belongs to each fall of the count to zero, not to the first one only: the count
    // goes 0, 1, 0 again and the target hears a second message.
    std::unique_ptr<TarvexModel> c = TarvexModel::Create(FakeRecordKind());
    c.reset();
    EXPECT_EQ(itsTarget.itsCount, 2);
}

TEST_F(Model, WithNoTargetTheMessageGoesNowhere)
{
    SetActionTarget(nullptr);
    std::unique_ptr<TarvexModel> theModel = TarvexModel::Create(FakeRecordKind());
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
    // With one model alive, a failed one counted by mistake would show as 2, and one wrongly
    // subtracted would give 0.
    std::unique_ptr<TarvexModel> theLive = TarvexModel::Create(FakeRecordKind());
    const int theSetUps = gFakeRecordSetUps, theShutDowns = gFakeRecordShutDowns;
    SetAllocationFailureHook(&FailEverything);
    std::unique_ptr<TarvexModel> theFailed = TarvexModel::Create(FakeRecordKind());
    // Removed before anything is checked, so that later allocations work again.
    SetAllocationFailureHook(nullptr);
    EXPECT_EQ(theFailed, nullptr);
    EXPECT_EQ(TarvexModel::LiveModelCount(), 1u);
    EXPECT_EQ(itsTarget.itsCount, 0);  // the failed model was never counted
    // No record: nothing to set up or shut down.
    EXPECT_EQ(gFakeRecordSetUps, theSetUps);
    EXPECT_EQ(gFakeRecordShutDowns, theShutDowns);
    theLive.reset();
    EXPECT_EQ(itsTarget.itsCount, 1);
}

TEST(ModelDeathTest, MisusedLockAndUnlockStopWithTheReport)
{
    struct {
        const char *itsName;
        // A plain function pointer is enough, as the lambdas below capture nothing.
        void (*itsMisuse)(TarvexModel &);
        const char *itsFunction;
        const char *itsReason;
    } const theCases[] = {
        {"second lock through the same variable",
            [](TarvexModel &m) {
                ModelData *md = nullptr;
                m.lockModelData(&md);
                // The variable still holds the record from the first lock, and a lock accepts only
                // a null one.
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
        ChildResult theResult = RunInChild([&] {
            std::unique_ptr<TarvexModel> theModel = TarvexModel::Create(FakeRecordKind());
            theCase.itsMisuse(*theModel);
        });
        EXPECT_TRUE(theResult.itsExited) << theCase.itsName;
        EXPECT_EQ(theResult.itsExitStatus, 1) << theCase.itsName;
        EXPECT_TRUE(IsAssertionReport(
            theResult.itsStdout, "TarvexModel.cpp", theCase.itsFunction, theCase.itsReason))
            << theCase.itsName << ": " << theResult.itsStdout;
    }
}

}  // namespace
