// SPDX-License-Identifier: GPL-3.0-or-later
// The ending signals through a self-pipe into the event loop, and the same
// signal raised again at the exit.
#include "TarvexEndingSignals.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

namespace {

const int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};
constexpr int kSignalCount = int(sizeof kEndingSignals / sizeof kEndingSignals[0]);

int gPipe[2] = {-1, -1};
volatile sig_atomic_t gReceived = 0;  // the first ending signal, 0 before
struct sigaction gPrevious[kSignalCount];
bool gIsInstalled[kSignalCount] = {};
QPointer<QSocketNotifier> gNotifier;  // owned by the application
std::function<void()> gEnd;

void HandleEndingSignal(int aSignal)
{
    if (gReceived != 0) {
        // Asked again while ending: end now, as the signal asks.
        signal(aSignal, SIG_DFL);
        raise(aSignal);
        return;
    }
    gReceived = aSignal;
    int theErrno = errno;
    char theByte = char(aSignal);
    ssize_t theIgnored = write(gPipe[1], &theByte, 1);
    (void)theIgnored;
    errno = theErrno;
}

void RaiseAgainAtExit()
{
    int theSignal = gReceived;
    if (theSignal == 0)
        return;
    std::fflush(nullptr);  // the signal's default action would drop what stdio holds
    signal(theSignal, SIG_DFL);
    sigset_t theSet;
    sigemptyset(&theSet);
    sigaddset(&theSet, theSignal);
    sigprocmask(SIG_UNBLOCK, &theSet, nullptr);
    raise(theSignal);
}

void ReadPipe()
{
    char theBytes[16];
    while (read(gPipe[0], theBytes, sizeof theBytes) > 0) { }
    if (gEnd) {
        std::function<void()> theEnd = std::move(gEnd);
        gEnd = nullptr;
        theEnd();
    }
}

}  // namespace

void InstallEndingSignals(std::function<void()> anEnd)
{
    RemoveEndingSignals();
    gEnd = std::move(anEnd);
    if (gPipe[0] < 0 && pipe2(gPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        gPipe[0] = gPipe[1] = -1;
        return;  // the signals keep their default action
    }
    static bool theExitHandlerIsRegistered = false;
    if (!theExitHandlerIsRegistered)
        theExitHandlerIsRegistered = std::atexit(RaiseAgainAtExit) == 0;

    gNotifier = new QSocketNotifier(gPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
    QObject::connect(gNotifier, &QSocketNotifier::activated, gNotifier, [] { ReadPipe(); });

    struct sigaction theAction { };
    theAction.sa_handler = HandleEndingSignal;
    theAction.sa_flags = SA_RESTART;
    sigemptyset(&theAction.sa_mask);
    for (int theSignal : kEndingSignals)
        sigaddset(&theAction.sa_mask, theSignal);
    for (int i = 0; i < kSignalCount; i++) {
        if (sigaction(kEndingSignals[i], nullptr, &gPrevious[i]) != 0
            || gPrevious[i].sa_handler == SIG_IGN)
            continue;
        gIsInstalled[i] = sigaction(kEndingSignals[i], &theAction, nullptr) == 0;
    }
    // One that came before the loop watched the pipe is still in it.
}

void RemoveEndingSignals()
{
    for (int i = 0; i < kSignalCount; i++)
        if (gIsInstalled[i]) {
            sigaction(kEndingSignals[i], &gPrevious[i], nullptr);
            gIsInstalled[i] = false;
        }
    delete gNotifier.data();
    gEnd = nullptr;
}
