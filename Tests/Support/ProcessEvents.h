// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the toolkit's event loop from a test: for a while, or until a
// condition holds (false when it never did within the time given).
#pragma once

#include <QApplication>

#include <chrono>
#include <functional>

inline void ProcessEventsFor(int aMilliseconds)
{
    auto theEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMilliseconds);
    while (std::chrono::steady_clock::now() < theEnd)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

inline bool ProcessEventsUntil(const std::function<bool()> &aCondition, int aMilliseconds = 5000)
{
    auto theEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(aMilliseconds);
    while (!aCondition() && std::chrono::steady_clock::now() < theEnd)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return aCondition();
}
