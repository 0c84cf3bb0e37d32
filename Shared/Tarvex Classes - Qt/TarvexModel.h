// SPDX-License-Identifier: GPL-3.0-or-later
// One TarvexModel per window owns that window's ModelData record and hands it
// out only behind a lock, because the display-link thread animates and draws
// while the main thread handles the mouse and the controls.
//
// Every access follows one pattern:
//     ModelData *md = nullptr;
//     itsModel->lockModelData(&md);
//     ... work on md ...
//     itsModel->unlockModelData(&md);
// ModelDataLock below runs that pattern for one scope.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

struct ModelData;

// What the model knows of its record, given by the game's side: its size,
// its set-up after allocation and its shut-down before it is freed.
struct TarvexRecordKind {
    unsigned int (*itsSize)(void);
    void (*itsSetUp)(ModelData *md);
    void (*itsShutDown)(ModelData *md);
};

class TarvexModel {
public:
    // Null when the record cannot be allocated; such a model is never counted.
    static std::unique_ptr<TarvexModel> Create(const TarvexRecordKind &aKind);
    ~TarvexModel();

    TarvexModel(const TarvexModel &) = delete;
    TarvexModel &operator=(const TarvexModel &) = delete;

    // aModelData must point to a null variable; it receives the record once
    // the lock is held.
    void lockModelData(ModelData **aModelData);
    // aModelData must point to the variable lockModelData filled; it is set
    // back to null after the lock is released.
    void unlockModelData(ModelData **aModelData);
    // Whether the calling thread holds the lock, for assertions and tests.
    bool isLockedByThisThread() const { return itsLockOwner.load() == std::this_thread::get_id(); }

    // Main thread only, like the making and releasing of models.
    static unsigned int LiveModelCount(void);

    // Called at every unlock, on the unlocking thread, with the record while
    // the lock is still held: the view wakes its animation there when what it
    // sees asks for frames, so no handler has to remember to. It must not
    // lock the model. Set from a thread that does not hold the lock; null
    // takes it away. Returns the hook it replaces.
    std::function<void(ModelData *md)> setUnlockHook(std::function<void(ModelData *md)> aHook);

private:
    explicit TarvexModel(const TarvexRecordKind &aKind)
        : itsKind(aKind)
    {
    }

    const TarvexRecordKind itsKind;
    ModelData *itsModelDataPROTECTED = nullptr;
    std::mutex itsModelDataLock;  // not recursive: locking twice is a bug
    std::atomic<std::thread::id> itsLockOwner;  // set while the lock is held
    std::function<void(ModelData *md)> itsUnlockHook;  // under the lock
    bool itsIsCounted = false;
};

// Holds the model's lock for one scope: locks on construction, unlocks when
// the scope ends, by the pattern above, so no return can skip the unlock.
class ModelDataLock {
public:
    explicit ModelDataLock(TarvexModel &aModel)
        : itsModel(aModel)
    {
        itsModel.lockModelData(&itsModelData);
    }
    ~ModelDataLock() { itsModel.unlockModelData(&itsModelData); }

    ModelDataLock(const ModelDataLock &) = delete;
    ModelDataLock &operator=(const ModelDataLock &) = delete;

    ModelData *get() const { return itsModelData; }
    ModelData *operator->() const { return itsModelData; }

private:
    TarvexModel &itsModel;
    ModelData *itsModelData = nullptr;  // the record while the lock is held
};
