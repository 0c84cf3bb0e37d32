// SPDX-License-Identifier: GPL-3.0-or-later
// FIFOs in place of the files a reader expects, and a hang detector for the
// reader. Opening a FIFO to read waits until something opens it to write, so
// a reader that does not refuse it would block the test for ever; here a
// watchdog, past a generous deadline, opens each FIFO's write end once in a
// while, which lets such a reader go on (it then reads an empty file), and
// the test learns that it hung.
#pragma once

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Makes a FIFO at aPath, creating its folders and replacing any file there.
inline bool MakeFifo(const std::filesystem::path &aPath)
{
    std::error_code theIgnored;
    std::filesystem::create_directories(aPath.parent_path(), theIgnored);
    std::filesystem::remove(aPath, theIgnored);
    return mkfifo(aPath.c_str(), 0600) == 0;
}

inline bool IsFifo(const std::filesystem::path &aPath)
{
    struct stat theInfo;
    return lstat(aPath.c_str(), &theInfo) == 0 && S_ISFIFO(theInfo.st_mode);
}

// Runs aBody on this thread (a Qt body needs the main thread). False when it
// had not returned by aDeadline, so that it had to be let go from aFifos.
// The deadline only catches a hang: a refusal takes microseconds.
inline bool ReturnsWithoutWaitingOnFifos(const std::vector<std::filesystem::path> &aFifos,
    const std::function<void()> &aBody, std::chrono::seconds aDeadline = std::chrono::seconds(30))
{
    std::mutex theMutex;
    std::condition_variable theChange;
    bool theBodyReturned = false, theBodyHung = false;

    std::thread theWatchdog([&] {
        std::unique_lock<std::mutex> theLock(theMutex);
        if (theChange.wait_for(theLock, aDeadline, [&] { return theBodyReturned; }))
            return;
        theBodyHung = true;
        // The body may wait on one FIFO after another: keep letting it go.
        while (!theBodyReturned) {
            for (const std::filesystem::path &theFifo : aFifos) {
                // Succeeds only while a reader has the FIFO open, and wakes it.
                int theWriteEnd = open(theFifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (theWriteEnd >= 0)
                    close(theWriteEnd);
            }
            theChange.wait_for(theLock, std::chrono::milliseconds(50));
        }
    });

    aBody();
    {
        std::lock_guard<std::mutex> theLock(theMutex);
        theBodyReturned = true;
    }
    theChange.notify_all();
    theWatchdog.join();
    return !theBodyHung;
}
