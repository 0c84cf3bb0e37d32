// SPDX-License-Identifier: GPL-3.0-or-later
// Calls back once per screen refresh on a thread of its own.
//
// Buffer swaps do not wait for a vertical refresh everywhere (Xvfb, software
// GL), so the link paces itself on a steady schedule. When a callback takes
// longer than a refresh the missed ticks are dropped, never queued up.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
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

    void start();
    // Waits for a running callback to finish. Never call from the callback.
    void stop();
    bool isRunning() const;

private:
    void run();

    std::function<void()> itsCallback;
    std::thread itsThread;
    std::mutex itsMutex;
    std::condition_variable itsWakeUp;
    bool itsStopRequested = false;
    std::atomic<bool> itsRunning {false};
    std::atomic<double> itsPeriod {1.0 / 60.0};
};
