// SPDX-License-Identifier: GPL-3.0-or-later
// Calls back once per screen refresh on a thread of its own.
//
// Buffer swaps do not wait for a vertical refresh everywhere (Xvfb, software
// GL), so the link paces itself on a steady schedule. When a callback takes
// longer than a refresh the missed ticks are dropped, never queued up.
//
// A callback that finds nothing to do may park its thread: it then sleeps,
// with no timer, until wake() or stop(), so a still picture costs nothing.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class DisplayLink {
public:
    explicit DisplayLink(std::function<void()> aCallback);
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

    // On a display link's thread, the time the running callback's tick was
    // due; the clock's epoch elsewhere. For tests and measurements.
    static std::chrono::steady_clock::time_point CurrentTickDueTime();

private:
    struct Run;
    static thread_local Run *tCurrentRun;  // the run of the link whose thread this is
    static void RunLoop(std::shared_ptr<Run> aRun, std::function<void()> aCallback);

    std::function<void()> itsCallback;
    std::thread itsThread;
    std::mutex itsRunGuard;  // over itsRun, which wake() reads on any thread
    std::shared_ptr<Run> itsRun;  // shared with the running thread, which may outlive the link
    std::atomic<bool> itsRunning {false};
    std::shared_ptr<std::atomic<double>> itsPeriod;
    std::shared_ptr<std::atomic<uint64_t>> itsTickCount;
};
