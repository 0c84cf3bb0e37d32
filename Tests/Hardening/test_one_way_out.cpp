// SPDX-License-Identifier: GPL-3.0-or-later
// The game's one way out when its display is missing or lost, in a child
// process of its own: many threads reporting the loss at the same moment
// end the process once, with one line and status 1; a write to the closed
// connection does not kill it first; the toolkit's warnings while it opens
// the display are held back, then passed on in order, or reduced to their
// first reason when it gives up.
#include "KesmorDisplay.h"

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <latch>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct Ending {
    bool itsExited = false;  // through exit or _exit, within the time allowed
    int itsStatus = -1;
    std::string itsErrors;  // all the child wrote on standard error
};

// Runs aBody in a child whose standard error is read here; a child still
// running after 30 s is killed.
Ending RunInChild(const std::function<void()> &aBody)
{
    Ending theEnding;
    int thePipe[2];
    if (pipe(thePipe) != 0)
        return theEnding;
    fflush(nullptr);
    const pid_t thePid = fork();
    if (thePid == 0) {
        close(thePipe[0]);
        dup2(thePipe[1], STDERR_FILENO);
        close(thePipe[1]);
        unsetenv("QT_MESSAGE_PATTERN");
        aBody();
        fflush(nullptr);
        _exit(0);
    }
    close(thePipe[1]);
    const auto theDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        pollfd theWait {thePipe[0], POLLIN, 0};
        if (poll(&theWait, 1, 200) > 0) {
            char theBuffer[4096];
            const ssize_t theCount = read(thePipe[0], theBuffer, sizeof theBuffer);
            if (theCount <= 0)
                break;
            theEnding.itsErrors.append(theBuffer, static_cast<size_t>(theCount));
        } else if (std::chrono::steady_clock::now() > theDeadline) {
            kill(thePid, SIGKILL);
            break;
        }
    }
    close(thePipe[0]);
    int theStatus = 0;
    waitpid(thePid, &theStatus, 0);
    theEnding.itsExited = WIFEXITED(theStatus);
    theEnding.itsStatus = theEnding.itsExited ? WEXITSTATUS(theStatus) : -1;
    return theEnding;
}

const char *const kProgramOnly[] = {"kesmor"};

struct LossCase {
    const char *itsName;
    std::vector<const char *> itsMessages;  // what the threads log, in turn
    const char *itsLine;
};

void PrintTo(const LossCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class LossOfTheDisplay : public ::testing::TestWithParam<LossCase> { };

TEST_P(LossOfTheDisplay, ManyThreadsAtOnceEndTheProcessOnceWithOneLine)
{
    const LossCase &c = GetParam();
    constexpr int kThreads = 32;
    for (int theRun = 0; theRun < 20 && !HasFailure(); theRun++) {
        SCOPED_TRACE("run " + std::to_string(theRun + 1));
        Ending theEnding = RunInChild([&] {
            WatchTheDisplay(1, kProgramOnly);
            TheDisplayIsOpen();
            std::latch theStart(kThreads);
            std::vector<std::thread> theThreads;
            for (int i = 0; i < kThreads; i++)
                theThreads.emplace_back([&, i] {
                    theStart.arrive_and_wait();
                    qWarning("%s", c.itsMessages[i % c.itsMessages.size()]);
                });
            for (std::thread &theThread : theThreads)
                theThread.join();
        });
        ASSERT_TRUE(theEnding.itsExited) << theEnding.itsErrors;
        EXPECT_EQ(theEnding.itsStatus, 1);
        EXPECT_EQ(theEnding.itsErrors, c.itsLine);
    }
}

INSTANTIATE_TEST_SUITE_P(Toolkit, LossOfTheDisplay,
    ::testing::Values(
        // Qt's X11 plugin on the main thread, and its Xlib handler on another.
        LossCase {"X11",
            {"The X11 connection broke (error 1). Did the X11 server die?",
                "The X11 connection broke: I/O error (code 1)"},
            "kesmor: The X11 connection broke. Did the X11 server die?\n"},
        LossCase {"Wayland", {"The Wayland connection broke. Did the Wayland compositor die?"},
            "kesmor: The Wayland connection broke. Did the Wayland compositor die?\n"}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

TEST(OpeningTheDisplay, WarningsMeanwhileArePassedOnInOrderOnceItIsOpen)
{
    Ending theEnding = RunInChild([] {
        WatchTheDisplay(1, kProgramOnly);
        qWarning("first");
        qCritical("second");
        qInfo("third");
        qDebug("asked for");  // debug output is let through at once
        TheDisplayIsOpen();
        qWarning("after");
    });
    ASSERT_TRUE(theEnding.itsExited) << theEnding.itsErrors;
    EXPECT_EQ(theEnding.itsStatus, 0);
    EXPECT_EQ(theEnding.itsErrors, "asked for\nfirst\nsecond\nthird\nafter\n");
}

// A thread that writes to the lost server's socket before any thread has
// read its end meets a closed connection, not a silent SIGPIPE.
TEST(WritingToALostDisplay, FailsWithoutKillingTheGame)
{
    Ending theEnding = RunInChild([] {
        WatchTheDisplay(1, kProgramOnly);
        int thePipe[2];
        if (pipe(thePipe) != 0)
            _exit(3);
        close(thePipe[0]);
        const ssize_t theCount = write(thePipe[1], "x", 1);
        _exit(theCount < 0 && errno == EPIPE ? 0 : 4);
    });
    ASSERT_TRUE(theEnding.itsExited) << "killed by a signal";
    EXPECT_EQ(theEnding.itsStatus, 0);
}

TEST(WritingToALostDisplay, ProgramsStartedFromTheGameKeepTheDefaultAction)
{
    Ending theEnding = RunInChild([] {
        WatchTheDisplay(1, kProgramOnly);
        execl("/bin/sh", "sh", "-c", "kill -PIPE $$; exit 5", static_cast<char *>(nullptr));
        _exit(6);
    });
    EXPECT_FALSE(theEnding.itsExited) << "ended with status " << theEnding.itsStatus;
}

struct GiveUpCase {
    const char *itsName;
    std::vector<const char *> itsWarnings;
    const char *itsFatal;
    const char *itsLine;
};

void PrintTo(const GiveUpCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class ToolkitGivesUp : public ::testing::TestWithParam<GiveUpCase> { };

TEST_P(ToolkitGivesUp, EndsWithStatusOneAndTheFirstReason)
{
    const GiveUpCase &c = GetParam();
    Ending theEnding = RunInChild([&] {
        // A display is named: the reason is the toolkit's.
        const char *const theArguments[] = {"kesmor", "-display", ":5"};
        WatchTheDisplay(3, theArguments);
        for (const char *theWarning : c.itsWarnings)
            qWarning("%s", theWarning);
        qFatal("%s", c.itsFatal);
    });
    ASSERT_TRUE(theEnding.itsExited) << "not exited: killed by a signal (abort?)";
    EXPECT_EQ(theEnding.itsStatus, 1);
    EXPECT_EQ(theEnding.itsErrors, c.itsLine);
}

INSTANTIATE_TEST_SUITE_P(Toolkit, ToolkitGivesUp,
    ::testing::Values(GiveUpCase {"AfterItsReasons",
                          {"could not connect to display :5",
                              "Could not load the Qt platform plugin \"xcb\" in \"\" even though "
                              "it was found."},
                          "This application failed to start because no Qt platform plugin could "
                          "be initialized.\n\nAvailable platform plugins are: xcb.",
                          "kesmor: could not connect to display :5\n"},
        GiveUpCase {"WithNoReasonBeforeIt", {},
            "This application failed to start.\n\nAvailable platform plugins are: xcb.",
            "kesmor: This application failed to start.\n"}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

}  // namespace
