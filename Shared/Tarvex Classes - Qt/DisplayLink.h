// SPDX-License-Identifier: GPL-3.0-or-later
// Calls back once per screen refresh on a thread of its own.
//
// Buffer swaps do not wait for a vertical refresh everywhere (Xvfb, software
// GL), so the link paces itself on a steady schedule. When a callback takes
// longer than a refresh the missed ticks are dropped, never queued up.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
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

    // Called by a callback before it waits for the thread that stops the
    // link (an alert shown on the main thread): a stop() then leaves this
    // thread alone instead of waiting for a callback that waits for it.
    // A released thread that is stopped ends without touching its link.
    // Does nothing on a thread that is not a display link's.
    static void ReleaseCurrentThread();

private:
    struct Run;
    static thread_local Run *tCurrentRun;  // the run of the link whose thread this is
    static void RunLoop(std::shared_ptr<Run> aRun, std::function<void()> aCallback);

    std::function<void()> itsCallback;
    std::thread itsThread;
    std::shared_ptr<Run> itsRun;  // shared with the running thread, which may outlive the link
    std::atomic<bool> itsRunning {false};
    std::shared_ptr<std::atomic<double>> itsPeriod;
};
