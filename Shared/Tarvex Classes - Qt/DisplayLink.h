// SPDX-License-Identifier: GPL-3.0-or-later
// Calls back once per screen refresh on a thread of its own.
//
// Buffer swaps do not wait for a vertical refresh everywhere (Xvfb, software
// GL), so the link paces itself on a steady schedule. When a callback takes
// longer than a refresh the missed ticks are dropped, never queued up.
//
// A callback that finds nothing to do may park its thread: it then sleeps,
// with no timer, until wake() or stop(), so a still picture costs nothing.
//
// The schedule is kept by a clock the link is handed: the steady clock, or
// in tests one that moves only when the test moves it.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class DisplayLinkClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    // A wait until kNoTimer ends only when its condition holds.
    static constexpr TimePoint kNoTimer = TimePoint::max();

    virtual ~DisplayLinkClock() = default;
    virtual TimePoint now() = 0;
    // Called with aLock held: sleeps on aChange until aDone() holds or the
    // clock reaches aTime, whichever comes first; returns aDone().
    virtual bool waitUntil(std::unique_lock<std::mutex> &aLock,
        std::condition_variable_any &aChange, TimePoint aTime,
        const std::function<bool()> &aDone) = 0;
    // Called with the lock held after a change that aDone() may see.
    virtual void notify(std::condition_variable_any &aChange) { aChange.notify_all(); }

    // The steady clock, shared by every link that is handed no other.
    static std::shared_ptr<DisplayLinkClock> Steady();
};

class DisplayLink {
public:
    // Where the link's thread is. Changes are made under the run's lock; the
    // transitions are listed in DisplayLink.cpp.
    enum class State {
        Stopped,  // no thread, or its thread has ended
        Ticking,  // the callback runs; a stop waits for it
        Released,  // the callback runs and has let a stop go on without it
        Waiting,  // for the next tick, a refresh after the last one
        Holding,  // for a later tick the callback asked for, or another thread's wake
        Parked,  // for a wake, with no timer
        Stopping,  // asked to stop: ends at its next wait or when its callback returns
        Abandoned,  // asked to stop while released: ends when its callback returns, unwaited for
    };

    explicit DisplayLink(std::function<void()> aCallback,
        std::shared_ptr<DisplayLinkClock> aClock = DisplayLinkClock::Steady());
    ~DisplayLink();  // stops the thread

    DisplayLink(const DisplayLink &) = delete;
    DisplayLink &operator=(const DisplayLink &) = delete;

    // Refreshes per second; takes effect from the next tick. 60 when unknown.
    void setRefreshRate(double aRate);
    double refreshRate() const { return 1.0 / itsPeriod->load(); }

    void start();
    // Waits for a running callback to finish, unless that callback has
    // released its thread. Never call from the callback.
    void stop();
    bool isRunning() const;
    // For tests and measurements: it may have changed by the time it is read.
    State state() const;

    // Any thread: a parked link ticks again, at once or a refresh after its
    // last tick, whichever is later; a ticking link does not park after the
    // callback that is running now. Does nothing when the link is stopped.
    void wake();
    // Callbacks so far, for tests and measurements.
    uint64_t tickCount() const { return itsTickCount->load(); }

    // Called by a callback that found nothing to do: once it returns, its
    // thread sleeps until the next wake() or stop(), unless a wake() came
    // while it ran. Does nothing on a thread that is not a display link's.
    static void ParkCurrentThread();

    // Called by a callback whose picture changes too little to show at every
    // refresh: the next tick comes aSeconds after this one instead of one
    // refresh, unless another thread's wake() asks for it sooner (it then
    // comes a refresh after this one, or at once when that has passed).
    // Does nothing on a thread that is not a display link's.
    static void SetNextTickInterval(double aSeconds);

    // Called by a callback before it waits for the thread that stops the
    // link (an alert shown on the main thread): a stop() then leaves this
    // thread alone instead of waiting for a callback that waits for it.
    // A released thread that is stopped ends without touching its link.
    // Does nothing on a thread that is not a display link's.
    static void ReleaseCurrentThread();

    // On a display link's thread, the time by its clock that the running
    // callback's tick was due; the clock's epoch elsewhere. For tests and
    // measurements.
    static DisplayLinkClock::TimePoint CurrentTickDueTime();

private:
    struct Run;
    static thread_local Run *tCurrentRun;  // the run of the link whose thread this is
    static void RunLoop(std::shared_ptr<Run> aRun, std::function<void()> aCallback);

    const std::function<void()> itsCallback;
    const std::shared_ptr<DisplayLinkClock> itsClock;
    std::thread itsThread;  // started and ended by the owner's thread (start, stop)
    mutable std::mutex itsRunGuard;  // guards itsRun, which wake() reads on any thread
    std::shared_ptr<Run>
        itsRun;  // null while stopped; shared with a thread that may outlive the link
    // Atomic: set by the owner, read by the thread, which may outlive the link.
    const std::shared_ptr<std::atomic<double>> itsPeriod;
    const std::shared_ptr<std::atomic<uint64_t>> itsTickCount;
};
