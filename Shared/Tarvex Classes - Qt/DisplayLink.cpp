// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayLink.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

#include <pthread.h>

// What a running thread and its link share. The thread keeps it alive, so a
// released thread that outlives its link touches nothing that has gone.
struct DisplayLink::Run {
    std::mutex itsMutex;
    std::condition_variable itsChange;
    bool itsStopRequested = false;
    bool itsReleased = false;
    bool itsFinished = false;
    bool itsWakeRequested = false;  // since the running callback began
    bool itsParkRequested = false;  // by the running callback
    bool itsWokenFromOutside = false;  // by another thread, since the running callback began
    double itsNextInterval = 0.0;  // seconds to the next tick, asked by the running callback
    std::chrono::steady_clock::time_point itsDueTime;  // of the running tick; its thread's only
    std::shared_ptr<std::atomic<double>> itsPeriod;
    std::shared_ptr<std::atomic<uint64_t>> itsTickCount;
};

thread_local DisplayLink::Run *DisplayLink::tCurrentRun = nullptr;

DisplayLink::DisplayLink(std::function<void()> aCallback)
    : itsCallback(std::move(aCallback))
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
    itsPeriod->store((aRate >= 1.0 && aRate <= 1000.0) ? 1.0 / aRate : 1.0 / 60.0);
}

void DisplayLink::start()
{
    if (itsRunning)
        return;
    std::shared_ptr<Run> theRun = std::make_shared<Run>();
    theRun->itsPeriod = itsPeriod;
    theRun->itsTickCount = itsTickCount;
    {
        std::lock_guard<std::mutex> theGuard(itsRunGuard);
        itsRun = theRun;
    }
    itsRunning = true;
    itsThread = std::thread(&DisplayLink::RunLoop, theRun, itsCallback);
}

void DisplayLink::stop()
{
    if (!itsRunning)
        return;
    std::shared_ptr<Run> theRun;
    {
        std::lock_guard<std::mutex> theGuard(itsRunGuard);
        theRun = itsRun;
    }
    bool theThreadIsReleased;
    {
        std::unique_lock<std::mutex> theLock(theRun->itsMutex);
        theRun->itsStopRequested = true;
        theRun->itsChange.notify_all();
        theRun->itsChange.wait(
            theLock, [&theRun] { return theRun->itsFinished || theRun->itsReleased; });
        theThreadIsReleased = !theRun->itsFinished;
    }
    if (theThreadIsReleased)
        itsThread.detach();
    else
        itsThread.join();
    {
        std::lock_guard<std::mutex> theGuard(itsRunGuard);
        itsRun.reset();
    }
    itsRunning = false;
}

bool DisplayLink::isRunning() const
{
    return itsRunning;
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
    theRun->itsWakeRequested = true;
    // The link's own callback wakes it as it unlocks the model; only a change
    // made elsewhere cuts a longer interval short.
    if (tCurrentRun != theRun.get())
        theRun->itsWokenFromOutside = true;
    theRun->itsChange.notify_all();
}

void DisplayLink::ParkCurrentThread()
{
    if (tCurrentRun == nullptr)
        return;
    std::lock_guard<std::mutex> theGuard(tCurrentRun->itsMutex);
    tCurrentRun->itsParkRequested = true;
}

void DisplayLink::SetNextTickInterval(double aSeconds)
{
    if (tCurrentRun == nullptr)
        return;
    std::lock_guard<std::mutex> theGuard(tCurrentRun->itsMutex);
    tCurrentRun->itsNextInterval = aSeconds;
}

void DisplayLink::ReleaseCurrentThread()
{
    if (tCurrentRun == nullptr)
        return;
    std::lock_guard<std::mutex> theGuard(tCurrentRun->itsMutex);
    tCurrentRun->itsReleased = true;
    tCurrentRun->itsChange.notify_all();
}

std::chrono::steady_clock::time_point DisplayLink::CurrentTickDueTime()
{
    return tCurrentRun != nullptr ? tCurrentRun->itsDueTime
                                  : std::chrono::steady_clock::time_point();
}

void DisplayLink::RunLoop(std::shared_ptr<Run> aRun, std::function<void()> aCallback)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point theNextTick = Clock::now();
    tCurrentRun = aRun.get();
    pthread_setname_np(pthread_self(), "display link");

    for (;;) {
        {
            // A wake from here on is one the callback may not have seen.
            std::lock_guard<std::mutex> theGuard(aRun->itsMutex);
            aRun->itsWakeRequested = false;
            aRun->itsParkRequested = false;
            aRun->itsWokenFromOutside = false;
            aRun->itsNextInterval = 0.0;
        }
        aRun->itsTickCount->fetch_add(1);
        const Clock::time_point theCallbackStart = Clock::now();
        aRun->itsDueTime = theNextTick;
        aCallback();

        Clock::duration thePeriod = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(aRun->itsPeriod->load()));
        theNextTick += thePeriod;
        Clock::time_point theNow = Clock::now();
        if (theNextTick < theNow)
            theNextTick =
                theNow + thePeriod / 4;  // late: drop the missed ticks, leave room to breathe

        std::unique_lock<std::mutex> theLock(aRun->itsMutex);
        aRun->itsReleased = false;  // back from the callback: a stop may wait for it again
        if (aRun->itsParkRequested && !aRun->itsWakeRequested) {
            aRun->itsChange.wait(
                theLock, [&aRun] { return aRun->itsStopRequested || aRun->itsWakeRequested; });
            if (aRun->itsStopRequested)
                break;
            // Paced from the wake: the tick after it comes a refresh later.
            theNextTick = std::max(theNextTick, Clock::now());
        } else if (aRun->itsNextInterval > 0.0 && !aRun->itsWokenFromOutside) {
            // Counted from when this callback began, as the picture's clock counts.
            const Clock::time_point theLater = std::max(theNextTick,
                theCallbackStart
                    + std::chrono::duration_cast<Clock::duration>(
                        std::chrono::duration<double>(aRun->itsNextInterval)));
            if (aRun->itsChange.wait_until(theLock, theLater,
                    [&aRun] { return aRun->itsStopRequested || aRun->itsWokenFromOutside; })) {
                if (aRun->itsStopRequested)
                    break;
            } else {
                theNextTick = theLater;
            }
        }
        if (aRun->itsChange.wait_until(
                theLock, theNextTick, [&aRun] { return aRun->itsStopRequested; }))
            break;
    }

    tCurrentRun = nullptr;
    std::lock_guard<std::mutex> theGuard(aRun->itsMutex);
    aRun->itsFinished = true;
    aRun->itsChange.notify_all();
}
