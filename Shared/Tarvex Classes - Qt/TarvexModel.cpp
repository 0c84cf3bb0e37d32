// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexModel.h"

#include "TarvexActions.h"
#include "TarvexAllocation.h"
#include "TarvexFailures.h"

namespace {
// Not atomic, so models must be made and destroyed on one thread.
unsigned int gLiveModelCount = 0;
}

std::unique_ptr<TarvexModel> TarvexModel::Create(const TarvexRecordKind &aKind)
{
    std::unique_ptr<TarvexModel> theModel(new TarvexModel(aKind));

    theModel->itsModelDataPROTECTED = (ModelData *)TarvexAllocate(aKind.itsSize());
    // The destructor then finds no record and itsIsCounted still false, so it skips both the
    // shut-down and the count.
    if (theModel->itsModelDataPROTECTED == nullptr)
        return nullptr;

    aKind.itsSetUp(theModel->itsModelDataPROTECTED);

    gLiveModelCount++;
    theModel->itsIsCounted = true;
    return theModel;
}

TarvexModel::~TarvexModel()
{
    if (itsModelDataPROTECTED != nullptr) {
        itsKind.itsShutDown(itsModelDataPROTECTED);
        TarvexFree(itsModelDataPROTECTED);
        itsModelDataPROTECTED = nullptr;
    }

    if (itsIsCounted) {
        gLiveModelCount--;
        // Of two models, the first to go leaves 1 and only the second sends this. The record is
        // already freed by then.
        if (gLiveModelCount == 0)
            SendLastModelDidDeallocate(this);
    }
}

void TarvexModel::lockModelData(ModelData **aModelData)
{
    // Checked before locking, so a second lock through the same variable
    // stops with a report instead of deadlocking.
    if (aModelData == nullptr || *aModelData != nullptr)
        AssertionFailure(__FILE__, __LINE__, "-[TarvexModel lockModelData:]",
            "Bad input received in TarvexModel -lockModelData");

    itsModelDataLock.lock();
    itsLockOwner = std::this_thread::get_id();
    *aModelData = itsModelDataPROTECTED;
}

void TarvexModel::unlockModelData(ModelData **aModelData)
{
    if (aModelData == nullptr || *aModelData == nullptr)
        AssertionFailure(__FILE__, __LINE__, "-[TarvexModel unlockModelData:]",
            "Bad input received in TarvexModel -unlockModelData");

    // Runs before the owner is cleared and the mutex released, so the hook has the record to
    // itself.
    if (itsUnlockHook)
        itsUnlockHook(*aModelData);
    // Cleared before unlocking; afterwards it could wipe the id of the thread that locked next.
    itsLockOwner = std::thread::id();
    itsModelDataLock.unlock();
    *aModelData = nullptr;
}

std::function<void(ModelData *md)> TarvexModel::setUnlockHook(
    std::function<void(ModelData *md)> aHook)
{
    // Takes the mutex directly, so neither hook runs here. The old one is handed back through the
    // swapped parameter.
    std::lock_guard<std::mutex> theGuard(itsModelDataLock);
    std::swap(itsUnlockHook, aHook);
    return aHook;
}

unsigned int TarvexModel::LiveModelCount(void)
{
    return gLiveModelCount;
}
