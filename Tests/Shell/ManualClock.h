// SPDX-License-Identifier: GPL-3.0-or-later
// A clock for the display link's tests that moves only when the test moves
// it. It knows who sleeps on it and until when, so a test waits until the
// link sleeps and reads the time it sleeps until, instead of sleeping itself.
#pragma once

#include "DisplayLink.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

class ManualClock final : public DisplayLinkClock {
public:
    // Far from the epoch, which CurrentTickDueTime gives off a link's thread.
    static constexpr TimePoint kStart = TimePoint() + std::chrono::hours(1);

    TimePoint now() override
    {
        std::lock_guard<std::mutex> theGuard(itsMutex);
        return itsNow;
    }

    bool waitUntil(std::unique_lock<std::mutex> &aLock, std::condition_variable_any &aChange,
        TimePoint aTime, const std::function<bool()> &aDone) override
    {
        // The sleeper's lock, then the clock's: a change of either is seen
        // before the sleeper sleeps, or told to it once it does.
        std::unique_lock<std::mutex> theOwn(itsMutex);
        BothLocks theLocks {aLock, theOwn};
        Sleeper theSleeper {aTime, &aChange};
        while (!aDone() && itsNow < aTime) {
            itsSleepers.push_back(&theSleeper);
            itsSleepersChange.notify_all();
            aChange.wait(theLocks);
            std::erase(itsSleepers, &theSleeper);
        }
        return aDone();
    }

    // A change on the link's side: whoever sleeps on aChange is awake from
    // now on, until it finds nothing changed for it and sleeps again.
    void notify(std::condition_variable_any &aChange) override
    {
        std::lock_guard<std::mutex> theGuard(itsMutex);
        std::erase_if(itsSleepers, [&](Sleeper *s) { return s->itsChange == &aChange; });
        aChange.notify_all();
    }

    // Moves the time on by aStep and wakes whoever sleeps until then.
    void advance(TimePoint::duration aStep) { advanceTo(now() + aStep); }
    void advanceTo(TimePoint aTime)
    {
        std::lock_guard<std::mutex> theGuard(itsMutex);
        itsNow = std::max(itsNow, aTime);
        std::erase_if(itsSleepers, [&](Sleeper *s) {
            if (s->itsUntil > itsNow)
                return false;
            s->itsChange->notify_all();
            return true;
        });
    }

    // Waits until a thread sleeps on this clock and gives the time it sleeps
    // until (kNoTimer for a sleep without one); nothing if none sleeps within
    // a few seconds, far longer than a busy machine takes to schedule it.
    std::optional<TimePoint> sleeper()
    {
        std::unique_lock<std::mutex> theLock(itsMutex);
        if (!itsSleepersChange.wait_for(
                theLock, std::chrono::seconds(10), [this] { return !itsSleepers.empty(); }))
            return std::nullopt;
        return itsSleepers.front()->itsUntil;
    }
    // Whether a thread sleeps on this clock now.
    bool hasSleeper()
    {
        std::lock_guard<std::mutex> theGuard(itsMutex);
        return !itsSleepers.empty();
    }

private:
    struct Sleeper {
        TimePoint itsUntil;
        std::condition_variable_any *itsChange;
    };
    // Locked in the order the clock's users lock: theirs, then the clock's.
    struct BothLocks {
        std::unique_lock<std::mutex> &itsTheirs, &itsOwn;
        void lock()
        {
            itsTheirs.lock();
            itsOwn.lock();
        }
        void unlock()
        {
            itsOwn.unlock();
            itsTheirs.unlock();
        }
    };

    std::mutex itsMutex;  // guards the fields below; taken after a sleeper's own lock
    std::condition_variable itsSleepersChange;  // told when a thread starts to sleep
    TimePoint itsNow = kStart;
    std::vector<Sleeper *> itsSleepers;  // only those asleep: woken ones are taken out
};
