// SPDX-License-Identifier: GPL-3.0-or-later
// Clocks for the window measurements: seconds since this process was
// started (read from the kernel, so the loader's and Qt's start-up count
// too), the process's CPU time on every thread, and the display server's
// (the process KESMOR_SERVER_PID names, as the report's script sets it).
#pragma once

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

inline double SecondsSinceLaunch()
{
    // Field 22 of /proc/self/stat is the start time in clock ticks after boot.
    std::ifstream theStat("/proc/self/stat");
    std::string theLine;
    std::getline(theStat, theLine);
    std::istringstream theFields(theLine.substr(theLine.rfind(')') + 2));
    std::string theField;
    unsigned long long theStart = 0;
    for (int i = 3; i <= 22 && theFields >> theField; i++)
        if (i == 22)
            theStart = std::stoull(theField);
    timespec theNow;
    clock_gettime(CLOCK_BOOTTIME, &theNow);
    return (double)theNow.tv_sec + theNow.tv_nsec * 1e-9 - (double)theStart / sysconf(_SC_CLK_TCK);
}

inline double ProcessCPUSeconds()
{
    rusage theUsage;
    getrusage(RUSAGE_SELF, &theUsage);
    return theUsage.ru_utime.tv_sec + theUsage.ru_utime.tv_usec * 1e-6 + theUsage.ru_stime.tv_sec
        + theUsage.ru_stime.tv_usec * 1e-6;
}

// The display server's CPU seconds so far, or −1 when it is not known.
inline double ServerCPUSeconds()
{
    const char *thePid = std::getenv("KESMOR_SERVER_PID");
    if (thePid == nullptr || *thePid == 0)
        return -1.0;
    std::ifstream theStat(std::string("/proc/") + thePid + "/stat");
    std::string theLine;
    if (!std::getline(theStat, theLine) || theLine.rfind(')') == std::string::npos)
        return -1.0;
    // Fields 14 and 15: user and system time in clock ticks.
    std::istringstream theFields(theLine.substr(theLine.rfind(')') + 2));
    std::string theField;
    double theTicks = 0.0;
    for (int i = 3; i <= 15 && theFields >> theField; i++)
        if (i >= 14)
            theTicks += std::stod(theField);
    return theTicks / (double)sysconf(_SC_CLK_TCK);
}

// The main thread's page faults so far (the kernel's minor and major).
inline long PageFaultsSoFar()
{
    rusage theUsage;
    getrusage(RUSAGE_THREAD, &theUsage);
    return theUsage.ru_minflt + theUsage.ru_majflt;
}

// With KESMOR_LAUNCH_STAGES set: where the launch stands, on the main thread.
inline void SayLaunchStage(const char *aStage)
{
    if (std::getenv("KESMOR_LAUNCH_STAGES") == nullptr)
        return;
    std::printf("stage %-26s %8.4f s  CPU %8.4f s  %6ld main-thread page faults\n", aStage,
        SecondsSinceLaunch(), ProcessCPUSeconds(), PageFaultsSoFar());
}
