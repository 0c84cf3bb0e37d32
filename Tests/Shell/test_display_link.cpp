// SPDX-License-Identifier: GPL-3.0-or-later
// The display link: steady ticks on its own thread, a stop that waits for
// the running callback, no pile-up of ticks behind a slow callback, a thread
// that parks when its callback has nothing to do until it is woken, and the
// longer intervals a callback asks for.
//
// The link keeps its schedule by a clock that moves only when the test moves
// it: a test reads when the link sleeps until, moves the clock there and
// waits for the tick, so no test depends on how fast the machine is.
#include "DisplayLink.h"
#include "ManualClock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using TimePoint = DisplayLinkClock::TimePoint;
using Duration = TimePoint::duration;
using State = DisplayLink::State;

constexpr TimePoint kStart = ManualClock::kStart;
constexpr TimePoint kNoTimer = DisplayLinkClock::kNoTimer;

// One refresh, rounded as the link rounds it.
Duration PeriodOf(double aRate)
{
    return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(1.0 / aRate));
}

// Polls aCondition for at most ten seconds: how long a busy machine may take
// to schedule a thread, not a figure that is measured.
bool WaitFor(const std::function<bool()> &aCondition)
{
    const auto theDeadline = std::chrono::steady_clock::now() + 10s;
    while (!aCondition() && std::chrono::steady_clock::now() < theDeadline)
        std::this_thread::yield();
    return aCondition();
}

// The callbacks so far and what each saw; a test waits for a count.
class Callbacks {
public:
    struct Call {
        TimePoint itsDue;  // by the link's clock
        std::chrono::steady_clock::time_point itsStart;
        std::thread::id itsThread;
    };
    void record()
    {
        std::lock_guard<std::mutex> theGuard(itsMutex);
        itsCalls.push_back({DisplayLink::CurrentTickDueTime(), std::chrono::steady_clock::now(),
            std::this_thread::get_id()});
        itsChange.notify_all();
    }
    // Waits, for at most ten seconds, until there have been aCount calls.
    bool waitFor(size_t aCount)
    {
        std::unique_lock<std::mutex> theLock(itsMutex);
        return itsChange.wait_for(theLock, 10s, [&] { return itsCalls.size() >= aCount; });
    }
    size_t count()
    {
        std::lock_guard<std::mutex> theGuard(itsMutex);
        return itsCalls.size();
    }
    Call operator[](size_t anIndex)
    {
        std::lock_guard<std::mutex> theGuard(itsMutex);
        return itsCalls.at(anIndex);
    }

private:
    std::mutex itsMutex;  // guards the fields below
    std::condition_variable itsChange;
    std::vector<Call> itsCalls;
};

// A callback waits at it until the test opens it.
class Gate {
public:
    void open()
    {
        std::lock_guard<std::mutex> theGuard(itsMutex);
        itsOpen = true;
        itsChange.notify_all();
    }
    void pass()
    {
        std::unique_lock<std::mutex> theLock(itsMutex);
        itsChange.wait(theLock, [this] { return itsOpen; });
    }

private:
    std::mutex itsMutex;  // guards the field below
    std::condition_variable itsChange;
    bool itsOpen = false;
};

class LinkTest : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> itsClock = std::make_shared<ManualClock>();
    Callbacks itsCalls;
};

using DisplayLinkTicks = LinkTest;
using DisplayLinkParking = LinkTest;
using DisplayLinkInterval = LinkTest;

TEST_F(DisplayLinkTicks, TicksOnItsOwnThreadARefreshApartUntilStopped)
{
    DisplayLink theLink([&] { itsCalls.record(); }, itsClock);
    theLink.setRefreshRate(100.0);
    const Duration P = PeriodOf(100.0);
    EXPECT_FALSE(theLink.isRunning());
    EXPECT_EQ(theLink.state(), State::Stopped);
    theLink.start();
    EXPECT_TRUE(theLink.isRunning());
    ASSERT_TRUE(itsCalls.waitFor(1));
    EXPECT_EQ(itsCalls[0].itsDue, kStart);  // the first tick at once

    for (int i = 1; i <= 5; i++) {
        // Asleep until its refresh, and nothing before it.
        EXPECT_EQ(itsClock->sleeper(), kStart + i * P) << i;
        EXPECT_EQ(theLink.state(), State::Waiting);
        EXPECT_EQ(itsCalls.count(), (size_t)i);
        itsClock->advanceTo(kStart + i * P);
        ASSERT_TRUE(itsCalls.waitFor(i + 1)) << i;
        EXPECT_EQ(itsCalls[i].itsDue, kStart + i * P);
    }
    ASSERT_EQ(itsClock->sleeper(), kStart + 6 * P);
    theLink.stop();
    EXPECT_FALSE(theLink.isRunning());
    EXPECT_EQ(theLink.state(), State::Stopped);
    EXPECT_FALSE(itsClock->hasSleeper());  // its thread heard the stop and ended
    EXPECT_EQ(theLink.tickCount(), 6u);
    for (size_t i = 0; i < itsCalls.count(); i++)
        EXPECT_NE(itsCalls[i].itsThread, std::this_thread::get_id());
}

TEST_F(DisplayLinkTicks, StopWaitsForTheRunningCallback)
{
    Gate theGate;
    std::atomic<bool> theFinished {false}, theFinishedWhenStopped {false};
    DisplayLink theLink(
        [&] {
            itsCalls.record();
            theGate.pass();
            theFinished = true;
        },
        itsClock);
    theLink.start();
    ASSERT_TRUE(itsCalls.waitFor(1));
    std::thread theStopper([&] {
        theLink.stop();
        theFinishedWhenStopped = theFinished.load();
    });
    // The stop has been asked while the callback still runs, and a wake
    // then does not undo it.
    EXPECT_TRUE(WaitFor([&] { return theLink.state() == State::Stopping; }));
    theLink.wake();
    EXPECT_EQ(theLink.state(), State::Stopping);
    theGate.open();
    theStopper.join();
    EXPECT_TRUE(theFinishedWhenStopped);
    EXPECT_EQ(itsCalls.count(), 1u);
}

TEST_F(DisplayLinkTicks, ASlowCallbackDropsTicksInsteadOfQueueingThem)
{
    DisplayLink theLink(
        [&] {
            itsCalls.record();
            if (itsCalls.count() == 1)
                itsClock->advance(200ms);  // one long frame: twenty refreshes
        },
        itsClock);
    theLink.setRefreshRate(100.0);
    const Duration P = PeriodOf(100.0);
    theLink.start();
    ASSERT_TRUE(itsCalls.waitFor(1));
    // A queue would replay the missed ticks at once; the link waits a quarter
    // of a refresh from the frame's end, then keeps the refresh pace.
    const TimePoint theNext = kStart + 200ms + P / 4;
    ASSERT_EQ(itsClock->sleeper(), theNext);
    EXPECT_EQ(itsCalls.count(), 1u);
    itsClock->advanceTo(theNext);
    ASSERT_TRUE(itsCalls.waitFor(2));
    EXPECT_EQ(itsCalls[1].itsDue, theNext);
    EXPECT_EQ(itsClock->sleeper(), theNext + P);
    theLink.stop();
}

TEST_F(DisplayLinkTicks, RatesOutsideOneToAThousandMeanSixty)
{
    const struct {
        double itsRate, itsUsed;
    } theCases[] = {{0.0, 60.0}, {-5.0, 60.0}, {0.5, 60.0}, {1000.5, 60.0}, {1.0, 1.0},
        {144.0, 144.0}, {1000.0, 1000.0}};
    for (const auto &c : theCases) {
        SCOPED_TRACE(c.itsRate);
        auto theClock = std::make_shared<ManualClock>();
        DisplayLink theLink([] {}, theClock);
        theLink.setRefreshRate(c.itsRate);
        EXPECT_DOUBLE_EQ(theLink.refreshRate(), c.itsUsed);
        theLink.start();
        EXPECT_EQ(theClock->sleeper(), kStart + PeriodOf(c.itsUsed));
        theLink.stop();
    }
}

TEST_F(DisplayLinkTicks, RestartsAfterAStopWithOneThreadAtATime)
{
    DisplayLink theLink([&] { itsCalls.record(); }, itsClock);
    theLink.start();
    theLink.start();  // already running: no second thread
    ASSERT_TRUE(itsCalls.waitFor(1));
    EXPECT_EQ(itsClock->sleeper(), kStart + PeriodOf(60.0));
    EXPECT_EQ(itsCalls.count(), 1u);
    theLink.stop();

    itsClock->advance(1s);
    theLink.start();  // ticks at once, from the clock's time now
    ASSERT_TRUE(itsCalls.waitFor(2));
    EXPECT_EQ(itsCalls[1].itsDue, kStart + 1s);
    EXPECT_EQ(itsClock->sleeper(), kStart + 1s + PeriodOf(60.0));
    theLink.stop();
    EXPECT_EQ(itsCalls.count(), 2u);
}

// A callback that waits for the thread that stops the link (an alert on the
// main thread) releases its thread first: the stop returns without waiting
// for it, and the thread, once let go, calls nothing more and touches
// nothing of the link, which may be gone by then.
TEST_F(DisplayLinkTicks, AStopLeavesAReleasedCallbackAloneAndItsThreadEndsQuietly)
{
    Gate theLetGo;
    std::atomic<bool> theReturned {false};
    auto theLink = std::make_unique<DisplayLink>(
        [&] {
            itsCalls.record();
            if (itsCalls.count() > 1)
                return;
            DisplayLink::ReleaseCurrentThread();
            theLetGo.pass();
            theReturned = true;
        },
        itsClock);
    theLink->start();
    ASSERT_TRUE(WaitFor([&] { return theLink->state() == State::Released; }));
    theLink->stop();  // would wait for ever for a callback that waits for us
    EXPECT_FALSE(theLink->isRunning());
    theLink.reset();
    theLetGo.open();
    // The thread and the link hold the clock while they live: the thread has
    // ended, without sleeping on the clock again, once the test's is the last.
    EXPECT_TRUE(WaitFor([&] { return itsClock.use_count() == 1; }));
    EXPECT_TRUE(theReturned);
    EXPECT_EQ(itsCalls.count(), 1u);
}

// The other order: the stop is asked first, then the callback releases its
// thread (the alert comes while the stop waits); the stop goes on at once.
TEST_F(DisplayLinkTicks, AReleaseAfterTheStopWasAskedLetsTheStopGoOn)
{
    Gate theRelease, theLetGo;
    DisplayLink theLink(
        [&] {
            itsCalls.record();
            theRelease.pass();
            DisplayLink::ReleaseCurrentThread();
            theLetGo.pass();
        },
        itsClock);
    theLink.start();
    ASSERT_TRUE(itsCalls.waitFor(1));
    std::atomic<bool> theStopped {false};
    std::thread theStopper([&] {
        theLink.stop();
        theStopped = true;
    });
    ASSERT_TRUE(WaitFor([&] { return theLink.state() == State::Stopping; }));
    theRelease.open();
    EXPECT_TRUE(WaitFor([&] { return theStopped.load(); }));
    theLetGo.open();  // lets a stop that did wait end, so the test does
    theStopper.join();
    EXPECT_TRUE(WaitFor([&] { return itsClock.use_count() == 2; }));  // the thread ended
    EXPECT_EQ(itsCalls.count(), 1u);
}

TEST_F(DisplayLinkTicks, AReleasedThreadThatIsNotStoppedGoesOnTickingAndIsWaitedFor)
{
    DisplayLink theLink(
        [&] {
            itsCalls.record();
            if (itsCalls.count() == 1)
                DisplayLink::ReleaseCurrentThread();
        },
        itsClock);
    theLink.setRefreshRate(200.0);
    theLink.start();
    for (size_t i = 1; i < 5; i++) {
        ASSERT_TRUE(itsCalls.waitFor(i));
        const auto theNext = itsClock->sleeper();
        ASSERT_TRUE(theNext.has_value());
        itsClock->advanceTo(*theNext);
    }
    ASSERT_TRUE(itsCalls.waitFor(5));
    ASSERT_TRUE(itsClock->sleeper().has_value());
    theLink.stop();
    // The stop waited for the thread to end: only the test and the link hold the clock.
    EXPECT_EQ(itsClock.use_count(), 2);
    EXPECT_EQ(itsCalls.count(), 5u);
}

TEST_F(DisplayLinkParking, AParkedLinkDoesNotTickUntilWokenAndParksAgain)
{
    DisplayLink theLink(
        [&] {
            itsCalls.record();
            DisplayLink::ParkCurrentThread();
        },
        itsClock);
    theLink.setRefreshRate(200.0);
    theLink.start();
    ASSERT_TRUE(itsCalls.waitFor(1));
    EXPECT_EQ(itsClock->sleeper(), kNoTimer);
    EXPECT_EQ(theLink.state(), State::Parked);
    EXPECT_TRUE(theLink.isRunning());  // parked, not stopped

    for (size_t theWake = 2; theWake <= 4; theWake++) {
        SCOPED_TRACE(theWake);
        itsClock->advance(300ms);  // 60 refreshes: no timer to end a park
        EXPECT_EQ(itsClock->sleeper(), kNoTimer);
        EXPECT_EQ(theLink.tickCount(), theWake - 1);
        theLink.wake();
        ASSERT_TRUE(itsCalls.waitFor(theWake));
        EXPECT_EQ(itsCalls[theWake - 1].itsDue, itsClock->now());  // at once: the last is long past
        EXPECT_EQ(itsClock->sleeper(), kNoTimer);  // one tick for each wake, then parked again
        EXPECT_EQ(itsCalls.count(), theWake);
    }
    theLink.stop();
    EXPECT_FALSE(theLink.isRunning());
}

TEST_F(DisplayLinkParking, AWakeDuringTheCallbackCancelsItsPark)
{
    // The change came after the callback had looked: it must see it next tick.
    DisplayLink *theLinkInCallback = nullptr;
    DisplayLink theLink(
        [&] {
            DisplayLink::ParkCurrentThread();
            itsCalls.record();
            if (itsCalls.count() == 1)
                theLinkInCallback->wake();
        },
        itsClock);
    theLinkInCallback = &theLink;
    theLink.setRefreshRate(200.0);
    theLink.start();
    ASSERT_TRUE(itsCalls.waitFor(1));
    EXPECT_EQ(itsClock->sleeper(), kStart + PeriodOf(200.0));  // not parked
    itsClock->advanceTo(kStart + PeriodOf(200.0));
    ASSERT_TRUE(itsCalls.waitFor(2));
    EXPECT_EQ(itsClock->sleeper(), kNoTimer);  // no wake this time
    EXPECT_EQ(itsCalls.count(), 2u);
    theLink.stop();
}

TEST_F(DisplayLinkParking, WakesKeepThePaceOfTheRefreshRate)
{
    DisplayLink theLink(
        [&] {
            itsCalls.record();
            DisplayLink::ParkCurrentThread();
        },
        itsClock);
    theLink.setRefreshRate(20.0);
    const Duration P = PeriodOf(20.0);
    theLink.start();
    ASSERT_TRUE(itsCalls.waitFor(1));
    ASSERT_EQ(itsClock->sleeper(), kNoTimer);
    for (size_t i = 1; i <= 4; i++) {
        SCOPED_TRACE(i);
        // Woken again and again soon after a tick: the next still waits for its refresh.
        const TimePoint theRefresh = itsCalls[i - 1].itsDue + P;
        itsClock->advance(P / 5);
        theLink.wake();
        theLink.wake();
        EXPECT_EQ(itsClock->sleeper(), theRefresh);
        theLink.wake();  // while it waits for the refresh
        EXPECT_EQ(itsClock->sleeper(), theRefresh);
        EXPECT_EQ(itsCalls.count(), i);
        itsClock->advanceTo(theRefresh);
        ASSERT_TRUE(itsCalls.waitFor(i + 1));
        EXPECT_EQ(itsCalls[i].itsDue, theRefresh);
        EXPECT_EQ(itsClock->sleeper(), kNoTimer);
    }
    theLink.stop();
}

TEST_F(DisplayLinkParking, AfterALongRestAndAWakeTheSecondTickIsDueARefreshAfterTheFirst)
{
    std::atomic<int> theTicksBeforePark {1};
    DisplayLink theLink(
        [&] {
            itsCalls.record();
            if (--theTicksBeforePark <= 0)
                DisplayLink::ParkCurrentThread();
        },
        itsClock);
    theLink.setRefreshRate(50.0);
    const Duration P = PeriodOf(50.0);
    theLink.start();
    ASSERT_TRUE(itsCalls.waitFor(1));
    ASSERT_EQ(itsClock->sleeper(), kNoTimer);

    itsClock->advance(10 * P);  // parked all the while
    const TimePoint theWake = itsClock->now();
    theTicksBeforePark = 2;
    theLink.wake();
    ASSERT_TRUE(itsCalls.waitFor(2));
    EXPECT_EQ(itsCalls[1].itsDue, theWake)
        << "due as the wake came, not as planned before the rest";
    EXPECT_EQ(itsClock->sleeper(), theWake + P);
    itsClock->advanceTo(theWake + P);
    ASSERT_TRUE(itsCalls.waitFor(3));
    EXPECT_EQ(itsCalls[2].itsDue, theWake + P);
    EXPECT_EQ(itsClock->sleeper(), kNoTimer);
    theLink.stop();
}

TEST_F(DisplayLinkParking, AStopEndsAParkedLinkAndAStoppedLinkIgnoresWakes)
{
    DisplayLink theLink(
        [&] {
            itsCalls.record();
            DisplayLink::ParkCurrentThread();
        },
        itsClock);
    theLink.wake();  // not running: nothing starts
    EXPECT_FALSE(theLink.isRunning());
    EXPECT_EQ(theLink.state(), State::Stopped);
    EXPECT_FALSE(itsClock->hasSleeper());

    theLink.start();
    ASSERT_TRUE(itsCalls.waitFor(1));
    ASSERT_EQ(itsClock->sleeper(), kNoTimer);
    theLink.stop();  // would wait for ever if a parked thread did not hear it
    EXPECT_FALSE(theLink.isRunning());
    EXPECT_FALSE(itsClock->hasSleeper());
    theLink.wake();
    EXPECT_EQ(theLink.state(), State::Stopped);
    EXPECT_EQ(itsCalls.count(), 1u);

    theLink.start();  // a restart ticks at once, parked or not before
    EXPECT_TRUE(itsCalls.waitFor(2));
    theLink.stop();
}

TEST_F(DisplayLinkParking, ParkingOffALinksThreadDoesNothing)
{
    DisplayLink::ParkCurrentThread();  // the test's own thread: no link, no effect
    DisplayLink theLink([&] { itsCalls.record(); }, itsClock);
    theLink.setRefreshRate(100.0);
    theLink.start();
    ASSERT_TRUE(itsCalls.waitFor(1));
    EXPECT_EQ(itsClock->sleeper(), kStart + PeriodOf(100.0));  // never parks by itself
    theLink.stop();
}

// A longer interval asked by the callback: its own wake (the model's unlock)
// does not cut it short, another thread's does, and the ticks after it keep
// the refresh pace again.
TEST_F(DisplayLinkInterval, ALongerIntervalHoldsTheNextTickUntilAnotherThreadWakesIt)
{
    std::atomic<bool> theLong {true};
    DisplayLink *theLinkPointer = nullptr;
    DisplayLink theLink(
        [&] {
            itsCalls.record();
            if (theLong) {
                DisplayLink::SetNextTickInterval(30.0);
                theLinkPointer->wake();  // as the callback's own unlock does
            }
        },
        itsClock);
    theLinkPointer = &theLink;
    theLink.setRefreshRate(100.0);
    const Duration P = PeriodOf(100.0);
    theLink.start();
    ASSERT_TRUE(itsCalls.waitFor(1));
    EXPECT_EQ(itsClock->sleeper(), kStart + 30s);
    EXPECT_EQ(theLink.state(), State::Holding);
    itsClock->advance(300ms);  // 30 refreshes
    EXPECT_EQ(itsClock->sleeper(), kStart + 30s);
    EXPECT_EQ(itsCalls.count(), 1u);

    theLong = false;
    theLink.wake();  // a refresh after the first tick has long passed: at once
    ASSERT_TRUE(itsCalls.waitFor(2));
    EXPECT_EQ(itsCalls[1].itsDue, kStart + P);
    const TimePoint theNext = kStart + 300ms + P / 4;  // the missed refreshes dropped
    ASSERT_EQ(itsClock->sleeper(), theNext);
    itsClock->advanceTo(theNext);
    ASSERT_TRUE(itsCalls.waitFor(3));
    EXPECT_EQ(itsClock->sleeper(), theNext + P);  // ticking at the refresh rate again
    theLink.stop();
}

TEST_F(DisplayLinkInterval, AnotherThreadsWakeBringsTheTickARefreshAfterTheLast)
{
    DisplayLink theLink(
        [&] {
            itsCalls.record();
            if (itsCalls.count() == 1)
                DisplayLink::SetNextTickInterval(30.0);
        },
        itsClock);
    theLink.setRefreshRate(100.0);
    const Duration P = PeriodOf(100.0);
    theLink.start();
    ASSERT_TRUE(itsCalls.waitFor(1));
    ASSERT_EQ(itsClock->sleeper(), kStart + 30s);
    itsClock->advance(P / 2);
    theLink.wake();
    EXPECT_EQ(itsClock->sleeper(), kStart + P);
    EXPECT_EQ(itsCalls.count(), 1u);
    itsClock->advanceTo(kStart + P);
    ASSERT_TRUE(itsCalls.waitFor(2));
    EXPECT_EQ(itsCalls[1].itsDue, kStart + P);
    theLink.stop();
}

// Counted from when the callback began, as the picture's clock counts; an
// interval shorter than a refresh never brings a tick sooner.
TEST_F(DisplayLinkInterval, AHeldTickComesWhenTheIntervalHasPassedSinceTheCallbackBegan)
{
    const Duration P = PeriodOf(100.0);
    const struct {
        double itsInterval;
        Duration itsWait;
    } theCases[] = {{0.1, 100ms}, {2.5, 2500ms}, {0.001, P}, {0.0, P}, {-1.0, P}};
    for (const auto &c : theCases) {
        SCOPED_TRACE(c.itsInterval);
        auto theClock = std::make_shared<ManualClock>();
        Callbacks theCalls;
        DisplayLink theLink(
            [&] {
                theCalls.record();
                if (theCalls.count() == 1) {
                    theClock->advance(3ms);  // time spent drawing
                    DisplayLink::SetNextTickInterval(c.itsInterval);
                }
            },
            theClock);
        theLink.setRefreshRate(100.0);
        theLink.start();
        ASSERT_TRUE(theCalls.waitFor(1));
        ASSERT_EQ(theClock->sleeper(), kStart + c.itsWait);
        theClock->advanceTo(kStart + c.itsWait);
        ASSERT_TRUE(theCalls.waitFor(2));
        EXPECT_EQ(theCalls[1].itsDue, kStart + c.itsWait);
        EXPECT_EQ(theClock->sleeper(), kStart + c.itsWait + P);  // the refresh pace after it
        theLink.stop();
    }
}

TEST_F(DisplayLinkInterval, AStopEndsTheLongerWaitAndAnIntervalOffALinksThreadDoesNothing)
{
    DisplayLink::SetNextTickInterval(30.0);  // not a link's thread: nothing happens
    DisplayLink theLink(
        [&] {
            itsCalls.record();
            DisplayLink::SetNextTickInterval(30.0);
        },
        itsClock);
    theLink.start();
    ASSERT_TRUE(itsCalls.waitFor(1));
    ASSERT_EQ(itsClock->sleeper(), kStart + 30s);
    theLink.stop();  // the 30 s never pass on this clock
    EXPECT_FALSE(itsClock->hasSleeper());
    EXPECT_EQ(itsCalls.count(), 1u);
}

// The steady clock the program uses: ticks keep their plan, whatever the
// machine's load does to when they run.
TEST(DisplayLinkSteadyClock, TicksComeNoSoonerThanPlannedAndAtLeastARefreshApart)
{
    Callbacks theCalls;
    DisplayLink theLink([&] { theCalls.record(); });
    theLink.setRefreshRate(100.0);
    const auto theStart = std::chrono::steady_clock::now();
    theLink.start();
    ASSERT_TRUE(theCalls.waitFor(5));
    theLink.stop();
    const size_t theCount = theCalls.count();
    EXPECT_GE(theCalls[0].itsDue, theStart);
    for (size_t i = 0; i < theCount; i++) {
        EXPECT_GE(theCalls[i].itsStart, theCalls[i].itsDue) << i;
        if (i > 0) {
            EXPECT_GE(theCalls[i].itsDue - theCalls[i - 1].itsDue, PeriodOf(100.0)) << i;
        }
    }
}

TEST(DisplayLinkSteadyClock, AParkedLinkWakesAndStops)
{
    Callbacks theCalls;
    DisplayLink theLink([&] {
        theCalls.record();
        DisplayLink::ParkCurrentThread();
    });
    theLink.start();
    ASSERT_TRUE(theCalls.waitFor(1));
    ASSERT_TRUE(WaitFor([&] { return theLink.state() == State::Parked; }));
    theLink.wake();
    ASSERT_TRUE(theCalls.waitFor(2));
    theLink.stop();
    EXPECT_EQ(theLink.state(), State::Stopped);
}

}  // namespace
