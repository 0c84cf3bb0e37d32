// SPDX-License-Identifier: GPL-3.0-or-later
// The display link: steady ticks on its own thread, a stop that waits for
// the running callback, no pile-up of ticks behind a slow callback, and a
// thread that parks when its callback has nothing to do until it is woken.
#include "DisplayLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

TEST(DisplayLink, TicksOnItsOwnThreadUntilStopped)
{
    std::atomic<int> theTicks {0};
    std::atomic<bool> theOnOtherThread {false};
    std::thread::id theMainThread = std::this_thread::get_id();
    DisplayLink theLink([&] {
        theTicks++;
        theOnOtherThread = std::this_thread::get_id() != theMainThread;
    });
    theLink.setRefreshRate(100.0);
    EXPECT_FALSE(theLink.isRunning());
    theLink.start();
    EXPECT_TRUE(theLink.isRunning());
    std::this_thread::sleep_for(300ms);
    theLink.stop();
    EXPECT_FALSE(theLink.isRunning());
    int theCount = theTicks;
    EXPECT_GE(theCount, 5);  // about 30 expected; loose for a busy machine
    EXPECT_LE(theCount, 40);  // never faster than the refresh rate
    EXPECT_TRUE(theOnOtherThread);
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(theTicks, theCount);  // nothing after stop returned
}

TEST(DisplayLink, StopWaitsForTheRunningCallback)
{
    std::atomic<bool> theInside {false}, theFinished {false};
    DisplayLink theLink([&] {
        theInside = true;
        std::this_thread::sleep_for(100ms);
        theFinished = true;
    });
    theLink.start();
    while (!theInside)
        std::this_thread::yield();
    theLink.stop();
    EXPECT_TRUE(theFinished);
}

TEST(DisplayLink, ASlowCallbackDropsTicksInsteadOfQueueingThem)
{
    std::atomic<int> theTicks {0};
    DisplayLink theLink([&] {
        if (theTicks++ == 0)
            std::this_thread::sleep_for(200ms);  // one long frame
    });
    theLink.setRefreshRate(100.0);
    theLink.start();
    std::this_thread::sleep_for(250ms);
    theLink.stop();
    // A queue would replay the 20 missed ticks at once after the long frame.
    EXPECT_LE(theTicks.load(), 12);
}

TEST(DisplayLink, RestartsAfterAStopAndIgnoresAnUnknownRate)
{
    std::atomic<int> theTicks {0};
    DisplayLink theLink([&] { theTicks++; });
    theLink.setRefreshRate(0.0);  // unknown: 60 per second
    theLink.start();
    theLink.start();  // already running: no second thread
    std::this_thread::sleep_for(100ms);
    theLink.stop();
    int theFirst = theTicks;
    EXPECT_LE(theFirst, 10);
    theLink.start();
    std::this_thread::sleep_for(100ms);
    theLink.stop();
    EXPECT_GT(theTicks.load(), theFirst);
}

}  // namespace

// A callback that waits for the thread that stops the link (an alert on the
// main thread) releases its thread first: the stop returns without waiting
// for it, and the thread, once let go, calls nothing more and touches
// nothing of the link, which may be gone by then.
TEST(DisplayLink, AStopLeavesAReleasedCallbackAloneAndItsThreadEndsQuietly)
{
    std::atomic<int> theCalls {0};
    std::atomic<bool> theLetGo {false}, theReturned {false};
    auto theLink = std::make_unique<DisplayLink>([&] {
        if (theCalls++ > 0)
            return;
        DisplayLink::ReleaseCurrentThread();
        while (!theLetGo)
            std::this_thread::sleep_for(1ms);
        theReturned = true;
    });
    theLink->start();
    while (theCalls == 0)
        std::this_thread::yield();
    theLink->stop();  // would wait for ever for a callback that waits for us
    EXPECT_FALSE(theLink->isRunning());
    theLink.reset();
    theLetGo = true;
    while (!theReturned)
        std::this_thread::yield();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(theCalls, 1);
}

TEST(DisplayLink, AReleasedThreadThatIsNotStoppedGoesOnTicking)
{
    std::atomic<int> theCalls {0};
    DisplayLink theLink([&] {
        if (theCalls++ == 0)
            DisplayLink::ReleaseCurrentThread();
    });
    theLink.setRefreshRate(200.0);
    EXPECT_DOUBLE_EQ(theLink.refreshRate(), 200.0);
    theLink.start();
    while (theCalls < 5)
        std::this_thread::yield();
    theLink.stop();
    int theCount = theCalls;
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(theCalls, theCount);  // and this stop did wait for it
}

namespace {

// Runs until aCondition holds, for at most two seconds: how long a busy
// machine may take to schedule a thread, not a figure that is measured.
bool WaitFor(const std::function<bool()> &aCondition)
{
    for (int i = 0; i < 2000 && !aCondition(); i++)
        std::this_thread::sleep_for(1ms);
    return aCondition();
}

TEST(DisplayLinkParking, AParkedLinkDoesNotTickUntilWokenAndParksAgain)
{
    std::atomic<int> theCalls {0};
    DisplayLink theLink([&] {
        theCalls++;
        DisplayLink::ParkCurrentThread();
    });
    theLink.setRefreshRate(200.0);
    theLink.start();
    ASSERT_TRUE(WaitFor([&] { return theCalls == 1; }));
    std::this_thread::sleep_for(300ms);  // 60 ticks if it did not park
    EXPECT_EQ(theCalls, 1);
    EXPECT_EQ(theLink.tickCount(), 1u);
    EXPECT_TRUE(theLink.isRunning());  // parked, not stopped

    for (int theWake = 2; theWake <= 4; theWake++) {
        theLink.wake();
        EXPECT_TRUE(WaitFor([&] { return theCalls == theWake; })) << theWake;
        std::this_thread::sleep_for(100ms);
        EXPECT_EQ(theCalls, theWake);  // one tick for each wake
    }
    theLink.stop();
    EXPECT_FALSE(theLink.isRunning());
}

TEST(DisplayLinkParking, AWakeDuringTheCallbackCancelsItsPark)
{
    // The change came after the callback had looked: it must see it next tick.
    std::atomic<int> theCalls {0};
    DisplayLink *theLinkInCallback = nullptr;
    DisplayLink theLink([&] {
        DisplayLink::ParkCurrentThread();
        if (theCalls++ == 0)
            theLinkInCallback->wake();
    });
    theLinkInCallback = &theLink;
    theLink.setRefreshRate(200.0);
    theLink.start();
    EXPECT_TRUE(WaitFor([&] { return theCalls == 2; }));
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(theCalls, 2);
    theLink.stop();
}

TEST(DisplayLinkParking, WakesKeepThePaceOfTheRefreshRate)
{
    std::atomic<int> theCalls {0};
    DisplayLink theLink([&] {
        theCalls++;
        DisplayLink::ParkCurrentThread();
    });
    theLink.setRefreshRate(20.0);
    theLink.start();
    // Woken all the time for 300 ms: about 7 ticks at 20 per second, not hundreds.
    auto theEnd = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < theEnd) {
        theLink.wake();
        std::this_thread::sleep_for(1ms);
    }
    theLink.stop();
    EXPECT_GE(theCalls, 2);
    EXPECT_LE(theCalls, 8);
}

// Read from the times the link planned its ticks for, not from how long
// anything took: a busy machine delays ticks but does not move their plan.
TEST(DisplayLinkParking, AfterALongRestAndAWakeTheSecondTickIsDueARefreshAfterTheFirst)
{
    using Clock = std::chrono::steady_clock;
    struct Tick {
        Clock::time_point itsDue, itsEnd;
    };
    std::mutex theGuard;
    std::vector<Tick> theTicks;
    int theTicksBeforePark = 1;
    DisplayLink theLink([&] {
        std::lock_guard<std::mutex> theLock(theGuard);
        theTicks.push_back({DisplayLink::CurrentTickDueTime(), Clock::now()});
        if (--theTicksBeforePark <= 0)
            DisplayLink::ParkCurrentThread();
    });
    const double theRate = 50.0;
    const Clock::duration thePeriod =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / theRate));
    theLink.setRefreshRate(theRate);
    theLink.start();
    auto TickCount = [&] {
        std::lock_guard<std::mutex> theLock(theGuard);
        return theTicks.size();
    };
    ASSERT_TRUE(WaitFor([&] { return TickCount() == 1; }));

    bool theJudged = false;
    for (int theRest = 0; theRest < 10 && !theJudged; theRest++) {
        std::this_thread::sleep_for(10 * thePeriod);  // parked all the while
        Clock::time_point theWake;
        {
            std::lock_guard<std::mutex> theLock(theGuard);
            theTicks.clear();
            theTicksBeforePark = 2;
            theWake = Clock::now();
        }
        theLink.wake();
        ASSERT_TRUE(WaitFor([&] { return TickCount() == 2; }));
        std::lock_guard<std::mutex> theLock(theGuard);
        const Tick theFirst = theTicks[0], theSecond = theTicks[1];
        EXPECT_GE(theFirst.itsDue, theWake) << "due as planned before the rest";
        // A first tick that overran its refresh drops the next one: judge another rest.
        if (theFirst.itsEnd < theFirst.itsDue + thePeriod) {
            EXPECT_EQ(theSecond.itsDue, theFirst.itsDue + thePeriod);
            theJudged = true;
        }
    }
    EXPECT_TRUE(theJudged) << "no first tick ended within its refresh";
    theLink.stop();
}

TEST(DisplayLinkParking, AStopEndsAParkedLinkAndAStoppedLinkIgnoresWakes)
{
    std::atomic<int> theCalls {0};
    DisplayLink theLink([&] {
        theCalls++;
        DisplayLink::ParkCurrentThread();
    });
    theLink.wake();  // not running: nothing starts
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(theLink.isRunning());
    EXPECT_EQ(theCalls, 0);

    theLink.start();
    ASSERT_TRUE(WaitFor([&] { return theCalls == 1; }));
    theLink.stop();  // would wait for ever if a parked thread did not hear it
    EXPECT_FALSE(theLink.isRunning());
    theLink.wake();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(theCalls, 1);

    theLink.start();  // a restart ticks at once, parked or not before
    EXPECT_TRUE(WaitFor([&] { return theCalls == 2; }));
    theLink.stop();
}

TEST(DisplayLinkParking, ParkingOffALinksThreadDoesNothing)
{
    DisplayLink::ParkCurrentThread();  // the test's own thread: no link, no effect
    std::atomic<int> theTicks {0};
    DisplayLink theLink([&] { theTicks++; });
    theLink.setRefreshRate(100.0);
    theLink.start();
    EXPECT_TRUE(WaitFor([&] { return theTicks >= 5; }));  // never parks by itself
    theLink.stop();
}

}  // namespace

namespace {

// A longer interval asked by the callback: its own wake (the model's unlock)
// does not cut it short, another thread's does, and the ticks after it keep
// the refresh pace again.
TEST(DisplayLinkInterval, ALongerIntervalHoldsTheNextTickUntilAnotherThreadWakesIt)
{
    std::atomic<int> theTicks {0};
    std::atomic<bool> theLong {true};
    DisplayLink *theLinkPointer = nullptr;
    DisplayLink theLink([&] {
        theTicks++;
        if (theLong) {
            DisplayLink::SetNextTickInterval(30.0);
            theLinkPointer->wake();  // as the callback's own unlock does
        }
    });
    theLinkPointer = &theLink;
    theLink.setRefreshRate(100.0);
    theLink.start();
    while (theTicks == 0)
        std::this_thread::yield();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(theTicks, 1);  // 30 refreshes would have passed

    theLong = false;
    theLink.wake();
    const auto theDeadline = std::chrono::steady_clock::now() + 10s;
    while (theTicks < 5 && std::chrono::steady_clock::now() < theDeadline)
        std::this_thread::yield();
    theLink.stop();
    EXPECT_GE(theTicks, 5);  // woken, and ticking at the refresh rate again
}

TEST(DisplayLinkInterval, AStopEndsTheLongerWaitAndAnIntervalOffALinksThreadDoesNothing)
{
    DisplayLink::SetNextTickInterval(30.0);  // not a link's thread: nothing happens
    std::atomic<int> theTicks {0};
    DisplayLink theLink([&] {
        theTicks++;
        DisplayLink::SetNextTickInterval(30.0);
    });
    theLink.start();
    while (theTicks == 0)
        std::this_thread::yield();
    theLink.stop();  // returns long before the 30 s, or the test times out
    EXPECT_EQ(theTicks, 1);
}

}  // namespace
