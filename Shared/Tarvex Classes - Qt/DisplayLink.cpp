// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayLink.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

// What a running thread and its link share. The thread keeps it alive, so a
// released thread that outlives its link touches nothing that has gone.
struct DisplayLink::Run {
    std::mutex itsMutex;
    std::condition_variable itsChange;
    bool itsStopRequested = false;
    bool itsReleased = false;
    bool itsFinished = false;
    std::shared_ptr<std::atomic<double>> itsPeriod;
};

thread_local DisplayLink::Run *DisplayLink::tCurrentRun = nullptr;

DisplayLink::DisplayLink(std::function<void()> aCallback)
    : itsCallback(std::move(aCallback))
    , itsPeriod(std::make_shared<std::atomic<double>>(1.0 / 60.0))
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
    itsRun = std::make_shared<Run>();
    itsRun->itsPeriod = itsPeriod;
    itsRunning = true;
    itsThread = std::thread(&DisplayLink::RunLoop, itsRun, itsCallback);
}

void DisplayLink::stop()
{
    if (!itsRunning)
        return;
    bool theThreadIsReleased;
    {
        std::unique_lock<std::mutex> theLock(itsRun->itsMutex);
        itsRun->itsStopRequested = true;
        itsRun->itsChange.notify_all();
        itsRun->itsChange.wait(
            theLock, [this] { return itsRun->itsFinished || itsRun->itsReleased; });
        theThreadIsReleased = !itsRun->itsFinished;
    }
    if (theThreadIsReleased)
        itsThread.detach();
    else
        itsThread.join();
    itsRun.reset();
    itsRunning = false;
}

bool DisplayLink::isRunning() const
{
    return itsRunning;
}

void DisplayLink::ReleaseCurrentThread()
{
    if (tCurrentRun == nullptr)
        return;
    std::lock_guard<std::mutex> theGuard(tCurrentRun->itsMutex);
    tCurrentRun->itsReleased = true;
    tCurrentRun->itsChange.notify_all();
}

void DisplayLink::RunLoop(std::shared_ptr<Run> aRun, std::function<void()> aCallback)
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point theNextTick = Clock::now();
    tCurrentRun = aRun.get();

    for (;;) {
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
        if (aRun->itsChange.wait_until(
                theLock, theNextTick, [&aRun] { return aRun->itsStopRequested; }))
            break;
    }

    tCurrentRun = nullptr;
    std::lock_guard<std::mutex> theGuard(aRun->itsMutex);
    aRun->itsFinished = true;
    aRun->itsChange.notify_all();
}
