// SPDX-License-Identifier: GPL-3.0-or-later
// The link's thread and its states. Every change of state is made under the
// run's lock and told to whoever sleeps on the run's condition:
//
//   start()                      Stopped -> Ticking (a new run)
//   the callback returns         Released -> Ticking; Stopping, Abandoned -> Stopped
//   after a tick, as asked       Ticking -> Parked | Holding | Waiting
//   wake()                       Parked -> Waiting; Holding -> Waiting (from another thread)
//   the clock                    Holding -> Waiting (the interval passed); Waiting -> Ticking
//   ReleaseCurrentThread()       Ticking -> Released; Stopping -> Abandoned
//   stop()                       Released -> Abandoned; Ticking, Waiting, Holding,
//                                Parked -> Stopping; then waits for Stopped or Abandoned
#include "DisplayLink.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <pthread.h>

namespace {

using TimePoint = DisplayLinkClock::TimePoint;

class SteadyClock final : public DisplayLinkClock {
public:
    TimePoint now() override { return std::chrono::steady_clock::now(); }
    bool waitUntil(std::unique_lock<std::mutex> &aLock, std::condition_variable_any &aChange,
        TimePoint aTime, const std::function<bool()> &aDone) override
    {
        if (aTime == kNoTimer) {
            aChange.wait(aLock, aDone);
            return true;
        }
        return aChange.wait_until(aLock, aTime, aDone);
    }
};

TimePoint::duration Seconds(double aSeconds)
{
    return std::chrono::duration_cast<TimePoint::duration>(std::chrono::duration<double>(aSeconds));
}

}  // namespace

std::shared_ptr<DisplayLinkClock> DisplayLinkClock::Steady()
{
    static const std::shared_ptr<DisplayLinkClock> theClock = std::make_shared<SteadyClock>();
    return theClock;
}

// What a running thread and its link share. The thread keeps it alive, so a
// released thread that outlives its link touches nothing that has gone.
struct DisplayLink::Run {
    // Wakes since the running callback began; a later kind includes the earlier.
    enum class Wake {
        None,
        FromItsThread,  // the callback's own, as it unlocks the model
        FromOutside,
    };

    Run(std::shared_ptr<DisplayLinkClock> aClock, std::shared_ptr<std::atomic<double>> aPeriod,
        std::shared_ptr<std::atomic<uint64_t>> aTickCount)
        : itsClock(std::move(aClock))
        , itsPeriod(std::move(aPeriod))
        , itsTickCount(std::move(aTickCount))
    {
    }

    // With the lock held and the state Ticking, after a callback.
    TimePoint waitForTheNextTick(
        std::unique_lock<std::mutex> &aLock, TimePoint aNextTick, TimePoint aCallbackStart);
    // With the lock held.
    void changeState(State aState)
    {
        itsState = aState;
        itsClock->notify(itsChange);
    }

    const std::shared_ptr<DisplayLinkClock> itsClock;
    const std::shared_ptr<std::atomic<double>> itsPeriod;
    const std::shared_ptr<std::atomic<uint64_t>> itsTickCount;
    TimePoint itsDueTime;  // of the running tick; its thread's only

    std::mutex itsMutex;  // guards the fields below
    std::condition_variable_any itsChange;  // told of every change of itsState
    State itsState = State::Ticking;
    // Asked by the running callback of the next tick; cleared as each callback begins.
    bool itsParkAsked = false;
    double itsIntervalAsked = 0.0;  // seconds to the next tick; 0 for a refresh
    Wake itsWake = Wake::None;  // cleared as each callback begins
};

thread_local DisplayLink::Run *DisplayLink::tCurrentRun = nullptr;

DisplayLink::DisplayLink(std::function<void()> aCallback, std::shared_ptr<DisplayLinkClock> aClock)
    : itsCallback(std::move(aCallback))
    , itsClock(std::move(aClock))
    , itsPeriod(std::make_shared<std::atomic<double>>(1.0 / 60.0))
    , itsTickCount(std::make_shared<std::atomic<uint64_t>>(0))
{
}

DisplayLink::~DisplayLink()
{
    stop();
}

void DisplayLink::setRefreshRate(double aRate)
{
    // The bounds are inclusive and NaN fails both tests, so it also falls back to 60. A rate of 50
    // stores 0.02 seconds.
    itsPeriod->store((aRate >= 1.0 && aRate <= 1000.0) ? 1.0 / aRate : 1.0 / 60.0);
}

void DisplayLink::start()
{
    std::lock_guard<std::mutex> theGuard(itsRunGuard);
    if (itsRun != nullptr)
        return;
    itsRun = std::make_shared<Run>(itsClock, itsPeriod, itsTickCount);
    itsThread = std::thread(&DisplayLink::RunLoop, itsRun, itsCallback);
}

void DisplayLink::stop()
{
    std::shared_ptr<Run> theRun;
    {
        std::lock_guard<std::mutex> theGuard(itsRunGuard);
        theRun = itsRun;
    }
    if (theRun == nullptr)
        return;
    bool theThreadIsReleased;
    {
        std::unique_lock<std::mutex> theLock(theRun->itsMutex);
        theRun->changeState(
            theRun->itsState == State::Released ? State::Abandoned : State::Stopping);
        theRun->itsChange.wait(theLock, [&theRun] {
            return theRun->itsState == State::Stopped || theRun->itsState == State::Abandoned;
        });
        theThreadIsReleased = theRun->itsState == State::Abandoned;
    }
    if (theThreadIsReleased)
        itsThread.detach();
    else
        itsThread.join();
    std::lock_guard<std::mutex> theGuard(itsRunGuard);
    itsRun.reset();
}

bool DisplayLink::isRunning() const
{
    std::lock_guard<std::mutex> theGuard(itsRunGuard);
    return itsRun != nullptr;
}

DisplayLink::State DisplayLink::state() const
{
    std::shared_ptr<Run> theRun;
    {
        std::lock_guard<std::mutex> theGuard(itsRunGuard);
        theRun = itsRun;
    }
    if (theRun == nullptr)
        return State::Stopped;
    std::lock_guard<std::mutex> theGuard(theRun->itsMutex);
    return theRun->itsState;
}

void DisplayLink::wake()
{
    std::shared_ptr<Run> theRun;
    {
        std::lock_guard<std::mutex> theGuard(itsRunGuard);
        theRun = itsRun;
    }
    if (theRun == nullptr)
        return;
    std::lock_guard<std::mutex> theGuard(theRun->itsMutex);
    // The link's own callback wakes it as it unlocks the model; only a change
    // made elsewhere cuts a longer interval short.
    const bool theFromOutside = tCurrentRun != theRun.get();
    switch (theRun->itsState) {
        case State::Ticking:
        case State::Released:
            theRun->itsWake = std::max(theRun->itsWake,
                theFromOutside ? Run::Wake::FromOutside : Run::Wake::FromItsThread);
            break;
        case State::Parked:
            theRun->changeState(State::Waiting);
            break;
        case State::Holding:
            if (theFromOutside)
                theRun->changeState(State::Waiting);
            break;
        case State::Waiting:  // keeps the refresh pace
        case State::Stopping:
        case State::Abandoned:
        case State::Stopped:
            break;
    }
}

void DisplayLink::ParkCurrentThread()
{
    if (tCurrentRun == nullptr)
        return;
    std::lock_guard<std::mutex> theGuard(tCurrentRun->itsMutex);
    tCurrentRun->itsParkAsked = true;
}

void DisplayLink::SetNextTickInterval(double aSeconds)
{
    if (tCurrentRun == nullptr)
        return;
    std::lock_guard<std::mutex> theGuard(tCurrentRun->itsMutex);
    tCurrentRun->itsIntervalAsked = aSeconds;
}

void DisplayLink::ReleaseCurrentThread()
{
    if (tCurrentRun == nullptr)
        return;
    std::lock_guard<std::mutex> theGuard(tCurrentRun->itsMutex);
    if (tCurrentRun->itsState == State::Ticking)
        tCurrentRun->changeState(State::Released);
    else if (tCurrentRun->itsState == State::Stopping)
        tCurrentRun->changeState(State::Abandoned);
}

TimePoint DisplayLink::CurrentTickDueTime()
{
    return tCurrentRun != nullptr ? tCurrentRun->itsDueTime : TimePoint();
}

TimePoint DisplayLink::Run::waitForTheNextTick(
    std::unique_lock<std::mutex> &aLock, TimePoint aNextTick, TimePoint aCallbackStart)
{
    DisplayLinkClock &theClock = *itsClock;
    if (itsParkAsked && itsWake == Wake::None) {
        itsState = State::Parked;
        theClock.waitUntil(aLock, itsChange, DisplayLinkClock::kNoTimer,
            [this] { return itsState != State::Parked; });
        if (itsState != State::Waiting)
            return aNextTick;  // stopping
        // Paced from the wake: the tick after it comes a refresh later.
        aNextTick = std::max(aNextTick, theClock.now());
    } else if (itsIntervalAsked > 0.0 && itsWake != Wake::FromOutside) {
        // Counted from when this callback began, as the picture's clock counts.
        const TimePoint theLater = std::max(aNextTick, aCallbackStart + Seconds(itsIntervalAsked));
        itsState = State::Holding;
        if (!theClock.waitUntil(
                aLock, itsChange, theLater, [this] { return itsState != State::Holding; })) {
            itsState = State::Waiting;
            aNextTick = theLater;
        } else if (itsState != State::Waiting) {
            return aNextTick;  // stopping
        }
    } else {
        itsState = State::Waiting;
    }
    if (!theClock.waitUntil(
            aLock, itsChange, aNextTick, [this] { return itsState != State::Waiting; }))
        itsState = State::Ticking;
    return aNextTick;
}

void DisplayLink::RunLoop(std::shared_ptr<Run> aRun, std::function<void()> aCallback)
{
    Run &theRun = *aRun;
    DisplayLinkClock &theClock = *theRun.itsClock;
    TimePoint theNextTick = theClock.now();
    tCurrentRun = &theRun;
    pthread_setname_np(pthread_self(), "display link");

    std::unique_lock<std::mutex> theLock(theRun.itsMutex);
    do {
        // A wake from here on is one the callback may not have seen.
        theRun.itsParkAsked = false;
        theRun.itsIntervalAsked = 0.0;
        theRun.itsWake = Run::Wake::None;
        theLock.unlock();

        theRun.itsTickCount->fetch_add(1);
        const TimePoint theCallbackStart = theClock.now();
        theRun.itsDueTime = theNextTick;
        aCallback();

        const TimePoint::duration thePeriod = Seconds(theRun.itsPeriod->load());
        theNextTick += thePeriod;
        const TimePoint theNow = theClock.now();
        // Late: drop the missed ticks, leave room to breathe.
        if (theNextTick < theNow)
            theNextTick = theNow + thePeriod / 4;

        theLock.lock();
        // Back from the callback: a stop may wait for it again.
        if (theRun.itsState == State::Released)
            theRun.itsState = State::Ticking;
        if (theRun.itsState == State::Ticking)
            theNextTick = theRun.waitForTheNextTick(theLock, theNextTick, theCallbackStart);
    } while (theRun.itsState == State::Ticking);

    tCurrentRun = nullptr;
    theRun.changeState(State::Stopped);
}
