// SPDX-License-Identifier: GPL-3.0-or-later
#include "KesmorDisplay.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

// A message the toolkit logged while it opened the display, kept with copies
// of its context's strings until it can be passed on.
struct HeldMessage {
    QtMsgType itsType;
    QByteArray itsFile;
    int itsLine;
    QByteArray itsFunction;
    QByteArray itsCategory;
    QString itsText;
};

std::atomic<QtMessageHandler> gPreviousHandler {nullptr};  // Qt's own, usually
std::mutex gOpeningLock;  // guards the two fields below
bool gOpening = false;  // between WatchTheDisplay and TheDisplayIsOpen
std::vector<HeldMessage> gHeldMessages;
bool gNoDisplayNamed = false;  // nothing tells the toolkit where a display is

// What the toolkit's X11 and Wayland plugins log just before they end the
// process because the connection to the display server broke. Each may see
// the loss on two threads at once: the X11 plugin on the main thread, and
// in its Xlib I/O error handler on whichever thread was inside Xlib (the
// display-link thread, under Mesa's XSync), both then calling exit().
const char *const kLostDisplayMessages[] = {"The X11 connection broke",
    "The Wayland connection broke", "The Wayland connection experienced a fatal error"};

void PassOn(QtMsgType aType, const QMessageLogContext &aContext, const QString &aText)
{
    if (QtMessageHandler thePrevious = gPreviousHandler.load())
        thePrevious(aType, aContext, aText);
    else
        fprintf(stderr, "%s\n", aText.toLocal8Bit().constData());
}

// The one way out when the display is missing or lost. The first thread to
// come here ends the process; any other waits for that. _exit, because the
// other threads may still be inside the broken connection: exit handlers
// run beside them (or twice, from two threads) free what they are using.
[[noreturn]] void EndWithOneLine(const QByteArray &aReason)
{
    static std::atomic_flag sEnding = ATOMIC_FLAG_INIT;
    if (sEnding.test_and_set())
        for (;;)
            pause();
    fflush(stdout);
    const QByteArray theLine = "kesmor: " + aReason + '\n';
    for (qsizetype theDone = 0; theDone < theLine.size();) {
        ssize_t theCount = write(STDERR_FILENO, theLine.constData() + theDone,
            static_cast<size_t>(theLine.size() - theDone));
        if (theCount < 0 && errno == EINTR)
            continue;
        if (theCount <= 0)
            break;
        theDone += theCount;
    }
    _exit(1);
}

// The first line of a message, without trailing blanks.
QByteArray FirstLine(const QString &aText)
{
    return aText.section(QLatin1Char('\n'), 0, 0).trimmed().toLocal8Bit();
}

bool IsLossOfTheDisplay(const QString &aText)
{
    for (const char *theMessage : kLostDisplayMessages)
        if (aText.startsWith(QLatin1String(theMessage)))
            return true;
    return false;
}

// Qt's plugins say "could not connect", then that the plugin could not be
// loaded, then give up with a fatal message: the first of these is the reason.
[[noreturn]] void EndForNoDisplay(const QString &aFatalText)
{
    if (gNoDisplayNamed)
        EndWithOneLine("no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set");
    EndWithOneLine(FirstLine(gHeldMessages.empty() ? aFatalText : gHeldMessages.front().itsText));
}

void OnToolkitMessage(QtMsgType aType, const QMessageLogContext &aContext, const QString &aText)
{
    if (IsLossOfTheDisplay(aText)) {
        // Qt's two X11 messages (one per thread that noticed) say the same.
        EndWithOneLine(aText.startsWith(QLatin1String("The X11"))
                ? QByteArray("The X11 connection broke. Did the X11 server die?")
                : FirstLine(aText));
    }
    // Debug messages are let through: they are only on when someone asked.
    if (aType != QtDebugMsg) {
        std::lock_guard<std::mutex> theGuard(gOpeningLock);
        if (gOpening) {
            if (aType == QtFatalMsg)
                EndForNoDisplay(aText);
            gHeldMessages.push_back(
                {aType, aContext.file, aContext.line, aContext.function, aContext.category, aText});
            return;
        }
    }
    PassOn(aType, aContext, aText);
}

void OnBrokenPipe(int)
{
}

// True when the platforms asked for (";"-separated, as Qt takes them) can
// only be a display server's: Qt's default, X11 or Wayland.
bool AsksForADisplayServer(const QByteArray &aPlatforms)
{
    if (aPlatforms.isEmpty())
        return true;
    for (const QByteArray &theName : aPlatforms.split(';'))
        if (theName != "xcb" && !theName.startsWith("wayland"))
            return false;
    return true;
}

}  // namespace

void WatchTheDisplay(int argc, const char *const *argv)
{
    // The arguments Qt reads to find its platform and display.
    QByteArray thePlatforms = qgetenv("QT_QPA_PLATFORM");
    bool theDisplayArgument = false;
    for (int i = 1; i < argc; i++) {
        QByteArray theArgument(argv[i]);
        if (theArgument.startsWith("--"))
            theArgument.remove(0, 1);
        if (theArgument == "-platform" && i + 1 < argc)
            thePlatforms = argv[++i];
        else if (theArgument == "-display")
            theDisplayArgument = true;
    }
    gNoDisplayNamed = !theDisplayArgument && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && AsksForADisplayServer(thePlatforms);

    // libxcb writes to the display server's socket without MSG_NOSIGNAL:
    // once the server is gone, a thread that writes before any thread has
    // read the end would be killed by SIGPIPE, silently, instead of taking
    // the one way out. Caught rather than ignored, so that a program started
    // from the game gets the default action back when it is executed.
    struct sigaction theAction = {};
    theAction.sa_handler = OnBrokenPipe;
    sigemptyset(&theAction.sa_mask);
    theAction.sa_flags = SA_RESTART;
    sigaction(SIGPIPE, &theAction, nullptr);

    {
        std::lock_guard<std::mutex> theGuard(gOpeningLock);
        gOpening = true;
    }
    gPreviousHandler = qInstallMessageHandler(OnToolkitMessage);
}

void TheDisplayIsOpen(void)
{
    std::vector<HeldMessage> theHeld;
    {
        std::lock_guard<std::mutex> theGuard(gOpeningLock);
        gOpening = false;
        theHeld.swap(gHeldMessages);
    }
    for (const HeldMessage &m : theHeld) {
        QMessageLogContext theContext(m.itsFile.isNull() ? nullptr : m.itsFile.constData(),
            m.itsLine, m.itsFunction.isNull() ? nullptr : m.itsFunction.constData(),
            m.itsCategory.isNull() ? nullptr : m.itsCategory.constData());
        PassOn(m.itsType, theContext, m.itsText);
    }
}
