// SPDX-License-Identifier: GPL-3.0-or-later
#include "DisplayLink.h"

#include <chrono>

DisplayLink::DisplayLink(std::function<void()> aCallback)
    : itsCallback(std::move(aCallback))
{
}

DisplayLink::~DisplayLink()
{
    stop();
}

void DisplayLink::setRefreshRate(double aRate)
{
    itsPeriod = (aRate >= 1.0 && aRate <= 1000.0) ? 1.0 / aRate : 1.0 / 60.0;
}

void DisplayLink::start()
{
    if (itsRunning)
        return;
    {
        std::lock_guard<std::mutex> theGuard(itsMutex);
        itsStopRequested = false;
    }
    itsRunning = true;
    itsThread = std::thread(&DisplayLink::run, this);
}

void DisplayLink::stop()
{
    if (!itsRunning)
        return;
    {
        std::lock_guard<std::mutex> theGuard(itsMutex);
        itsStopRequested = true;
    }
    itsWakeUp.notify_all();
    if (itsThread.joinable())
        itsThread.join();
    itsRunning = false;
}

bool DisplayLink::isRunning() const
{
    return itsRunning;
}

void DisplayLink::run()
{
    using Clock = std::chrono::steady_clock;
    Clock::time_point theNextTick = Clock::now();

    for (;;) {
        itsCallback();

        Clock::duration thePeriod = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(itsPeriod.load()));
        theNextTick += thePeriod;
        Clock::time_point theNow = Clock::now();
        if (theNextTick < theNow)
            theNextTick =
                theNow + thePeriod / 4;  // late: drop the missed ticks, leave room to breathe

        std::unique_lock<std::mutex> theLock(itsMutex);
        if (itsWakeUp.wait_until(theLock, theNextTick, [this] { return itsStopRequested; }))
            return;
    }
}
