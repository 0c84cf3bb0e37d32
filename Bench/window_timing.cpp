// SPDX-License-Identifier: GPL-3.0-or-later
// Measures the game window as a player runs it, with the sound player set up
// as the game sets it up: launch to first drawn frame, the whole process's
// CPU use while the first maze's ball pulses and with a maze at rest, each
// thread's wakeups (voluntary context switches) at rest, the memory at rest,
// the time from a PlaySound after the rest to its first sample, the spinning
// frame rate and CPU use for each maze size at chosen view sizes, and the
// time from a mouse-drag event to the end of the frame that shows it. One
// line per figure.
//
// Usage (under a display, e.g. xvfb-run):
//   window_timing [seconds]    launch, rest and a size-4 maze spinning at the
//                              window's own size, each phase that long (10 s)
//   window_timing [--pulse S] [--rest S] [--spin S] [--sizes 2,3,4] [--pixels 1024,2048]
//                 [--slow-spin S] [--drags] [--soundfont PATH]
//     --pulse S measures the first maze pulsing first (none by default);
//     --rest 0 skips the rest phase; --pixels sizes the view to that many
//     device pixels square for the spinning phases; --drags measures the
//     drag-to-frame time at the first of those sizes; --slow-spin S measures
//     a maze left alone, its slow starting spin paced and drawn every
//     refresh, at each of those sizes; --soundfont plays the
//     music on that SoundFont instead of the system's.
#include "KesmorFrameMatrices.h"
#include "KesmorGameView.h"
#include "KesmorMaze.h"
#include "KesmorSimulation.h"
#include "KesmorWindowController.h"
#include "LaunchClock.h"
#include "TarvexAudio.h"
#include "TarvexLanguage.h"
#include "TarvexOpenGLSetUp.h"
#include "TarvexRotations.h"
#include "TarvexSound.h"
#include "TarvexWindowQt.h"

#include <QApplication>
#include <QEventLoop>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Options {
    double itsPulseSeconds = 0.0;
    double itsRestSeconds = 10.0;
    double itsSpinSeconds = 10.0;
    double itsSlowSpinSeconds = 0.0;
    std::vector<unsigned int> itsMazeSizes = {4};
    std::vector<unsigned int> itsPixelSizes;  // empty: the window's own size
    bool itsDrags = false;
    std::string itsSoundFont;  // empty: the system's
};

std::vector<unsigned int> ParseList(const char *aText)
{
    std::vector<unsigned int> theList;
    for (const char *p = aText; *p != '\0';) {
        char *theEnd = nullptr;
        unsigned long theValue = std::strtoul(p, &theEnd, 10);
        if (theEnd == p)
            break;
        theList.push_back((unsigned int)theValue);
        p = *theEnd == ',' ? theEnd + 1 : theEnd;
    }
    return theList;
}

bool ParseOptions(int argc, char **argv, Options *anOptions)
{
    for (int i = 1; i < argc; i++) {
        const bool theHasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--pulse") == 0 && theHasValue)
            anOptions->itsPulseSeconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--soundfont") == 0 && theHasValue)
            anOptions->itsSoundFont = argv[++i];
        else if (std::strcmp(argv[i], "--rest") == 0 && theHasValue)
            anOptions->itsRestSeconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--spin") == 0 && theHasValue)
            anOptions->itsSpinSeconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--slow-spin") == 0 && theHasValue)
            anOptions->itsSlowSpinSeconds = std::atof(argv[++i]);
        else if (std::strcmp(argv[i], "--sizes") == 0 && theHasValue)
            anOptions->itsMazeSizes = ParseList(argv[++i]);
        else if (std::strcmp(argv[i], "--pixels") == 0 && theHasValue)
            anOptions->itsPixelSizes = ParseList(argv[++i]);
        else if (std::strcmp(argv[i], "--drags") == 0)
            anOptions->itsDrags = true;
        else if (argv[i][0] >= '0' && argv[i][0] <= '9')
            anOptions->itsRestSeconds = anOptions->itsSpinSeconds = std::atof(argv[i]);
        else
            return false;
    }
    return true;
}

double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Runs the event loop as the game does, idle when there is nothing to do.
void ProcessEventsFor(double aSeconds)
{
    QEventLoop theLoop;
    QTimer::singleShot((int)(aSeconds * 1000), &theLoop, &QEventLoop::quit);
    theLoop.exec();
}

// A spin as a throw leaves it (drawn every refresh), or as the model's own
// slow starting spin (drawn only as often as it shows).
void SetSpin(KesmorWindowController &aController, Vector3 aSpin, bool anEndsSimulation = true,
    bool anIsTheStartingSpin = false)
{
    ModelData *md = nullptr;
    aController.model()->lockModelData(&md);
    md->itsAngularVelocity = aSpin;
    md->itsSpinIsTheStartingOne = anIsTheStartingSpin;
    if (anEndsSimulation)
        SimulationEnd(md);
    aController.model()->unlockModelData(&md);
}

// Each thread's name and voluntary context switches (the times it went to
// sleep, so about its wakeups), by thread id.
struct ThreadCount {
    std::string itsName;
    unsigned long long itsSwitches;
};

std::map<int, ThreadCount> CountThreadSwitches()
{
    std::map<int, ThreadCount> theCounts;
    DIR *theTasks = opendir("/proc/self/task");
    if (theTasks == nullptr)
        return theCounts;
    while (dirent *theEntry = readdir(theTasks)) {
        if (theEntry->d_name[0] < '0' || theEntry->d_name[0] > '9')
            continue;
        std::string theFolder = std::string("/proc/self/task/") + theEntry->d_name;
        ThreadCount theCount {std::string(), 0};
        std::getline(std::ifstream(theFolder + "/comm"), theCount.itsName);
        std::ifstream theStatus(theFolder + "/status");
        for (std::string theLine; std::getline(theStatus, theLine);)
            if (theLine.rfind("voluntary_ctxt_switches:", 0) == 0)
                theCount.itsSwitches = std::stoull(theLine.substr(24));
        theCounts[std::atoi(theEntry->d_name)] = theCount;
    }
    closedir(theTasks);
    return theCounts;
}

// Resident memory of the process, in MB (10^6 bytes).
double ResidentMegabytes()
{
    std::ifstream theStatus("/proc/self/status");
    for (std::string theLine; std::getline(theStatus, theLine);)
        if (theLine.rfind("VmRSS:", 0) == 0)
            return std::atof(theLine.c_str() + 6) * 1024.0 / 1e6;
    return 0.0;
}

// Sizes the content so that the game view is aPixels square, and waits
// until the display server has settled on it.
bool SizeViewTo(KesmorWindowController &aController, unsigned int aPixels)
{
    KesmorGameView *theView = aController.gameView();
    const double theRatio = theView->devicePixelRatio();
    const int theSide = (int)(aPixels / theRatio + 0.5);
    aController.window()->setContentSize(theSide + 352, theSide);
    for (int theTry = 0; theTry < 100; theTry++) {
        ProcessEventsFor(0.05);
        TarvexViewSize theSize = theView->viewSize();
        if (theSize.itsPixelWidth == aPixels && theSize.itsPixelHeight == aPixels)
            return true;
    }
    return false;
}

// Frames' end times as the view reports them, read often enough that no
// frame is missed (frames are at least a refresh apart).
class FrameLog {
public:
    explicit FrameLog(const KesmorGameView *aView)
        : itsView(aView)
    {
    }
    void poll()
    {
        const uint64_t theCount = itsView->framesDrawn();
        const double theTime = itsView->lastFrameTime();
        if (theCount != itsView->framesDrawn() || theCount == itsLastCount)
            return;  // changed while read, or nothing new
        // A jump of more than one frame leaves the skipped frames unknown.
        itsEnds.push_back({theCount, theCount == itsLastCount + 1 ? theTime : -1.0});
        itsLastCount = theCount;
    }
    void start() { itsLastCount = itsView->framesDrawn(); }
    // The end of frame number aFrame (as framesDrawn counts), or −1.
    double endOf(uint64_t aFrame) const
    {
        for (const auto &e : itsEnds)
            if (e.itsFrame == aFrame)
                return e.itsTime;
        return -1.0;
    }

private:
    struct End {
        uint64_t itsFrame;
        double itsTime;
    };
    const KesmorGameView *itsView;
    uint64_t itsLastCount = 0;
    std::vector<End> itsEnds;
};

struct DragEvent {
    double itsTime;
    uint64_t itsFramesBefore;  // frames finished when the event had been handled
};

void SendMouse(KesmorGameView *aView, QEvent::Type aType, QPointF aPoint, Qt::MouseButtons aButtons)
{
    QMouseEvent theEvent(
        aType, aPoint, aView->mapToGlobal(aPoint), Qt::LeftButton, aButtons, Qt::NoModifier);
    QCoreApplication::sendEvent(aView, &theEvent);
}

// Polls the frame log until aSeconds from now, without running the event
// loop: the display-link thread draws by itself.
void PollUntil(FrameLog &aLog, double anEnd)
{
    while (SteadySeconds() < anEnd) {
        aLog.poll();
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
}

// Drags across the view, off the ball, so the maze turns. Each event is
// stamped just before it is sent; the frame that shows it is the first one
// to finish after the handler has returned (the handler waits for the model
// lock while a frame is being drawn, so that frame is already counted).
void ReportDrags(KesmorWindowController &aController, bool anIsolated, double aGap, int aCount)
{
    KesmorGameView *theView = aController.gameView();
    const double W = theView->width(), H = theView->height();
    QPointF thePoint(0.1 * W, 0.5 * H);
    const QPointF theStep(0.8 * W / aCount, 0.0);

    FrameLog theLog(theView);
    SendMouse(theView, QEvent::MouseButtonPress, thePoint, Qt::LeftButton);
    ProcessEventsFor(0.3);
    theLog.start();
    std::vector<DragEvent> theEvents;
    double theNext = SteadySeconds();
    for (int i = 0; i < aCount; i++) {
        if (anIsolated && !theEvents.empty()) {
            // Once the last event's frame is done, wait a varying part of a
            // refresh, so events meet the display link at every phase.
            const double theGiveUp = SteadySeconds() + 5.0;
            while (theLog.endOf(theEvents.back().itsFramesBefore + 1) < 0
                && SteadySeconds() < theGiveUp)
                PollUntil(theLog, SteadySeconds() + 0.001);
            theNext = SteadySeconds() + aGap + 0.001 * ((i * 7) % 17);
        }
        PollUntil(theLog, theNext);
        thePoint += theStep;
        const double theTime = SteadySeconds();
        SendMouse(theView, QEvent::MouseMove, thePoint, Qt::LeftButton);
        theEvents.push_back({theTime, theView->framesDrawn()});
        theNext = theTime + aGap;
    }
    PollUntil(theLog, SteadySeconds() + 0.6);
    SendMouse(theView, QEvent::MouseButtonRelease, thePoint, Qt::NoButton);
    SetSpin(aController, {0, 0, 0});
    ProcessEventsFor(0.3);

    std::vector<double> theLatencies;
    for (const DragEvent &e : theEvents) {
        const double theEnd = theLog.endOf(e.itsFramesBefore + 1);
        if (theEnd > 0)
            theLatencies.push_back(1000.0 * (theEnd - e.itsTime));
    }
    if (theLatencies.empty()) {
        std::printf("drag to frame (%s): no frame seen\n", anIsolated ? "isolated" : "continuous");
        return;
    }
    std::sort(theLatencies.begin(), theLatencies.end());
    TarvexViewSize theSize = theView->viewSize();
    std::printf("drag to frame  %-10s %4u x %-4u px  median %7.1f ms  max %7.1f ms  (%zu of %d "
                "events)\n",
        anIsolated ? "isolated" : "continuous", theSize.itsPixelWidth, theSize.itsPixelHeight,
        theLatencies[theLatencies.size() / 2], theLatencies.back(), theLatencies.size(), aCount);
}

// Arrow key to the end of the first frame after it, on a maze at rest: the
// ball glides one edge, and once it has landed the opposite key brings it
// back. Keys that find no track (no frame follows) are tried in turn.
void ReportKeys(KesmorWindowController &aController, int aCount)
{
    KesmorGameView *theView = aController.gameView();
    FrameLog theLog(theView);
    theLog.start();
    const Qt::Key theKeys[] = {
        Qt::Key_Right, Qt::Key_Left, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown};
    const auto theOpposite = [](Qt::Key aKey) {
        switch (aKey) {
            case Qt::Key_Right:
                return Qt::Key_Left;
            case Qt::Key_Left:
                return Qt::Key_Right;
            case Qt::Key_Up:
                return Qt::Key_Down;
            case Qt::Key_Down:
                return Qt::Key_Up;
            case Qt::Key_PageUp:
                return Qt::Key_PageDown;
            default:
                return Qt::Key_PageUp;
        }
    };
    std::vector<double> theLatencies;
    size_t theTry = 0;
    Qt::Key theKey = theKeys[0];
    for (int i = 0; i < aCount && theTry < 6 * (size_t)aCount; i++) {
        // Wait until nothing moves, then a varying part of a refresh, so keys
        // meet the display link at every phase.
        uint64_t theSeen = theView->framesDrawn();
        double theQuietSince = SteadySeconds();
        while (SteadySeconds() - theQuietSince < 0.15) {
            PollUntil(theLog, SteadySeconds() + 0.002);
            if (theView->framesDrawn() != theSeen) {
                theSeen = theView->framesDrawn();
                theQuietSince = SteadySeconds();
            }
        }
        PollUntil(theLog, SteadySeconds() + 0.001 * ((i * 7) % 17));
        const uint64_t theBefore = theView->framesDrawn();
        const double theTime = SteadySeconds();
        QKeyEvent thePress(QEvent::KeyPress, theKey, Qt::NoModifier);
        QCoreApplication::sendEvent(theView, &thePress);
        QKeyEvent theRelease(QEvent::KeyRelease, theKey, Qt::NoModifier);
        QCoreApplication::sendEvent(theView, &theRelease);
        const double theGiveUp = SteadySeconds() + 0.5;
        while (theLog.endOf(theBefore + 1) < 0 && SteadySeconds() < theGiveUp)
            PollUntil(theLog, SteadySeconds() + 0.0005);
        const double theEnd = theLog.endOf(theBefore + 1);
        if (theEnd < 0) {  // no track that way: the next key
            theKey = theKeys[++theTry % 6];
            i--;
            continue;
        }
        theLatencies.push_back(1000.0 * (theEnd - theTime));
        theKey = theOpposite(theKey);
    }
    if (theLatencies.empty()) {
        std::printf("key to frame: no frame seen\n");
        return;
    }
    std::sort(theLatencies.begin(), theLatencies.end());
    TarvexViewSize theSize = theView->viewSize();
    std::printf("key to frame   %4u x %-4u px  median %7.1f ms  max %7.1f ms  (%zu keys)\n",
        theSize.itsPixelWidth, theSize.itsPixelHeight, theLatencies[theLatencies.size() / 2],
        theLatencies.back(), theLatencies.size());
}

void ReportSpinning(KesmorWindowController &aController, unsigned int aMazeSize, double aSeconds)
{
    KesmorGameView *theView = aController.gameView();
    if (aMazeSize >= 2 && aMazeSize <= 4)
        aController.resetButton((int)aMazeSize - 2)->click();
    SetSpin(aController, {0.05, 0.08, 0.03});
    ProcessEventsFor(0.5);
    const double theCPU = ProcessCPUSeconds();
    const uint64_t theFrames = theView->framesDrawn();
    const double theStart = SteadySeconds();
    ProcessEventsFor(aSeconds);
    const double theSeconds = SteadySeconds() - theStart;
    const double theCount = (double)(theView->framesDrawn() - theFrames);
    TarvexViewSize theSize = theView->viewSize();
    std::printf("spinning  size %u  %4u x %-4u px  %7.2f frames per second  CPU %7.1f %% of one "
                "core\n",
        aMazeSize, theSize.itsPixelWidth, theSize.itsPixelHeight, theCount / theSeconds,
        100.0 * (ProcessCPUSeconds() - theCPU) / theSeconds);
    SetSpin(aController, {0, 0, 0});
}

// A new maze left alone: the slow starting spin, paced, beside the same spin
// drawn every refresh as a throw would be. The motion between two frames is
// the furthest point's between the orientations two frames in a row drew.
void ReportSlowSpin(KesmorWindowController &aController, double aSeconds)
{
    KesmorGameView *theView = aController.gameView();
    aController.resetButton(2)->click();
    for (bool thePaced : {false, true}) {
        SetSpin(aController, {0.017, -0.017, 0.017}, true, thePaced);
        ProcessEventsFor(0.5);
        // The CPU with nothing else running, then the motion, read frame by frame.
        const double theCPU = ProcessCPUSeconds();
        const double theServerCPU = ServerCPUSeconds();
        uint64_t theFrames = theView->framesDrawn();
        double theStart = SteadySeconds();
        ProcessEventsFor(aSeconds);
        double theSeconds = SteadySeconds() - theStart;
        const double theRate = (double)(theView->framesDrawn() - theFrames) / theSeconds;
        const double theCPUShare = 100.0 * (ProcessCPUSeconds() - theCPU) / theSeconds;
        const double theServerShare = 100.0 * (ServerCPUSeconds() - theServerCPU) / theSeconds;

        theFrames = theView->framesDrawn();
        theStart = SteadySeconds();
        uint64_t theLastCount = theFrames;
        // The readings below must not wake the link as a change would.
        std::function<void(ModelData *)> theHook = aController.model()->setUnlockHook(nullptr);
        Isometry theLast = {1.0, 0.0, 0.0, 0.0};
        std::vector<double> theMotions;
        // Read each drawn frame's orientation before the next frame steps it.
        while (SteadySeconds() - theStart < aSeconds) {
            QApplication::processEvents(QEventLoop::AllEvents, 1);
            const uint64_t theCount = theView->framesDrawn();
            if (theCount == theLastCount)
                continue;
            const TarvexViewSize theSize = theView->viewSize();
            ModelData *md = nullptr;
            aController.model()->lockModelData(&md);
            if (theCount == theView->framesDrawn() && theCount == theLastCount + 1
                && theLastCount != theFrames)
                theMotions.push_back(GetLargestScreenMotion(md, &theLast, &md->itsOrientation,
                    theSize.itsPixelWidth, theSize.itsPixelHeight));
            theLast = md->itsOrientation;
            theLastCount = theView->framesDrawn();
            aController.model()->unlockModelData(&md);
        }
        aController.model()->setUnlockHook(theHook);
        std::sort(theMotions.begin(), theMotions.end());
        const TarvexViewSize theSize = theView->viewSize();
        std::printf("slow spin %-6s size 4  %4u x %-4u px  %7.2f frames per second  CPU %7.1f %% "
                    "of one core  server %6.1f %%  motion a frame median %5.2f max %5.2f px (%zu "
                    "pairs)\n",
            thePaced ? "paced" : "every", theSize.itsPixelWidth, theSize.itsPixelHeight, theRate,
            theCPUShare, theServerShare,
            theMotions.empty() ? 0.0 : theMotions[theMotions.size() / 2],
            theMotions.empty() ? 0.0 : theMotions.back(), theMotions.size());
    }
    SetSpin(aController, {0, 0, 0});
}

}  // namespace

int main(int argc, char **argv)
{
    Options theOptions;
    if (!ParseOptions(argc, argv, &theOptions)) {
        std::fprintf(stderr,
            "usage: window_timing [seconds] | [--pulse S] [--rest S] [--spin S] [--slow-spin S] "
            "[--sizes 2,3,4] [--pixels 1024,2048] [--drags] [--soundfont PATH]\n");
        return 2;
    }

    SayLaunchStage("main");
    PrepareToolkitForOpenGL();
    QApplication theApplication(argc, argv);
    SayLaunchStage("application");
    SetCurrentLanguage(u"en");
    // As the game's launch does it, before the window.
    AudioOptions theAudio;
    theAudio.itsLoadsAtOnce = false;
    if (!theOptions.itsSoundFont.empty())
        theAudio.itsSoundFontPath = theOptions.itsSoundFont.c_str();
    auto thePlayer = std::make_unique<AudioPlayer>(theAudio);
    SayLaunchStage("sound player");

    KesmorWindowController theController;
    if (!theController.init())
        return 1;
    thePlayer->startLoading();
    SayLaunchStage("window made");
    KesmorGameView *theView = theController.gameView();
    // The first frame is on screen when its swap returns, which may be on
    // the display link's thread while the event loop paints the controls:
    // a watcher sees it then, as the bare window times its own swap.
    std::atomic<double> theFirstFrame {0.0}, theFirstFrameCPU {0.0};
    std::thread theWatcher([&] {
        while (theView->framesDrawn() == 0 && SecondsSinceLaunch() < 30)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        theFirstFrame = SecondsSinceLaunch();
        theFirstFrameCPU = ProcessCPUSeconds();
    });
    while (theView->framesDrawn() == 0 && SecondsSinceLaunch() < 30)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    const double theSeen = SecondsSinceLaunch();
    theWatcher.join();
    std::printf("launch to first frame      %8.3f s\n", theFirstFrame.load());
    std::printf("first frame seen by loop   %8.3f s\n", theSeen);
    std::printf("CPU to first frame         %8.3f s\n", theFirstFrameCPU.load());
    SayLaunchStage("first frame seen");
    std::printf("view size                  %5u x %u px\n", theView->viewSize().itsPixelWidth,
        theView->viewSize().itsPixelHeight);

    if (theOptions.itsPulseSeconds > 0) {
        // The first maze of a run: its ball pulses until the player grabs it.
        theController.resetButton(2)->click();
        SetSpin(theController, {0, 0, 0}, false);
        ProcessEventsFor(0.5);
        const double theCPU = ProcessCPUSeconds();
        const double theServerCPU = ServerCPUSeconds();
        const uint64_t theFrames = theView->framesDrawn();
        ProcessEventsFor(theOptions.itsPulseSeconds);
        std::printf("pulsing first maze: CPU    %8.2f %% of one core over %.0f s (%llu frames)\n",
            100.0 * (ProcessCPUSeconds() - theCPU) / theOptions.itsPulseSeconds,
            theOptions.itsPulseSeconds, (unsigned long long)(theView->framesDrawn() - theFrames));
        if (theServerCPU >= 0.0)
            std::printf("pulsing first maze: server %8.2f %% of one core\n",
                100.0 * (ServerCPUSeconds() - theServerCPU) / theOptions.itsPulseSeconds);
    }

    if (theOptions.itsRestSeconds > 0) {
        theController.resetButton(2)->click();
        SetSpin(theController, {0, 0, 0});
        // The last frame, and the prestart file's end, settle first.
        ProcessEventsFor(2.0);
        const double theCPU = ProcessCPUSeconds();
        const uint64_t theFrames = theView->framesDrawn();
        const std::map<int, ThreadCount> theBefore = CountThreadSwitches();
        const double theStart = SteadySeconds();
        // In windows of 10 s when there are several, for the spread.
        const int theWindows = std::max(1, (int)(theOptions.itsRestSeconds / 10.0));
        for (int w = 0; w < theWindows; w++) {
            const double theWindowCPU = ProcessCPUSeconds(), theWindowStart = SteadySeconds();
            const std::map<int, ThreadCount> theWindowBefore = CountThreadSwitches();
            ProcessEventsFor(theOptions.itsRestSeconds / theWindows);
            const double theWindowSeconds = SteadySeconds() - theWindowStart;
            unsigned long long theSwitches = 0;
            for (const auto &[theThread, theCount] : CountThreadSwitches()) {
                auto theOld = theWindowBefore.find(theThread);
                theSwitches += theCount.itsSwitches
                    - (theOld != theWindowBefore.end() ? theOld->second.itsSwitches : 0);
            }
            if (theWindows > 1)
                std::printf("rest window %d: CPU %8.3f %% of one core, %8.2f wakeups per second\n",
                    w + 1, 100.0 * (ProcessCPUSeconds() - theWindowCPU) / theWindowSeconds,
                    (double)theSwitches / theWindowSeconds);
        }
        const double theSeconds = SteadySeconds() - theStart;
        const std::map<int, ThreadCount> theAfter = CountThreadSwitches();
        std::printf("maze at rest: CPU          %8.3f %% of one core over %.0f s (%llu frames)\n",
            100.0 * (ProcessCPUSeconds() - theCPU) / theSeconds, theOptions.itsRestSeconds,
            (unsigned long long)(theView->framesDrawn() - theFrames));
        double theTotal = 0.0;
        for (const auto &[theThread, theCount] : theAfter) {
            auto theOld = theBefore.find(theThread);
            // A thread that came or went during the rest counts from zero.
            unsigned long long theStartCount =
                theOld != theBefore.end() ? theOld->second.itsSwitches : 0;
            double theRate = (double)(theCount.itsSwitches - theStartCount) / theSeconds;
            theTotal += theRate;
            if (theRate >= 0.05)
                std::printf("rest thread  %-16s %8.2f wakeups per second\n",
                    theCount.itsName.c_str(), theRate);
        }
        std::printf("maze at rest: wakeups      %8.2f per second, all %zu threads (%zu at the "
                    "start)\n",
            theTotal, theAfter.size(), theBefore.size());
        std::printf("memory at rest             %8.0f MB resident (SoundFont %s)\n",
            ResidentMegabytes(),
            theOptions.itsSoundFont.empty() ? DefaultSoundFontPath()
                                            : theOptions.itsSoundFont.c_str());

        // A solved maze's sound, as the mouse handler plays it, after a rest
        // long enough to be one.
        const int theSounds = theOptions.itsRestSeconds >= 10 ? 3 : 0;
        for (int theTry = 0; theTry < theSounds; theTry++) {
            for (int i = 0; i < 100 && thePlayer->deviceIsOpen(); i++)
                ProcessEventsFor(0.1);
            const bool theWasClosed = !thePlayer->deviceIsOpen();
            PlaySound(u"MazeSolved.mid");
            ProcessEventsFor(0.3);
            if (!theWasClosed || thePlayer->reopenLatency() < 0) {
                std::printf("sound after rest: %s\n",
                    theWasClosed ? "not heard (no music player)" : "the device had not closed");
                break;
            }
            std::printf("sound after rest           %8.1f ms from PlaySound to its first sample "
                        "(the device opened again)\n",
                1000.0 * thePlayer->reopenLatency());
        }
    }

    std::vector<unsigned int> thePixelSizes = theOptions.itsPixelSizes;
    if (thePixelSizes.empty())
        thePixelSizes.push_back(0);
    for (size_t p = 0; p < thePixelSizes.size(); p++) {
        if (thePixelSizes[p] != 0 && !SizeViewTo(theController, thePixelSizes[p])) {
            std::printf("view size %u x %u px not reached (%u x %u)\n", thePixelSizes[p],
                thePixelSizes[p], theView->viewSize().itsPixelWidth,
                theView->viewSize().itsPixelHeight);
            continue;
        }
        for (unsigned int theMazeSize : theOptions.itsMazeSizes)
            ReportSpinning(theController, theMazeSize, theOptions.itsSpinSeconds);
        if (theOptions.itsSlowSpinSeconds > 0)
            ReportSlowSpin(theController, theOptions.itsSlowSpinSeconds);
        if (theOptions.itsDrags && p == 0) {
            theController.resetButton(2)->click();
            SetSpin(theController, {0, 0, 0});
            ProcessEventsFor(0.3);
            ReportDrags(theController, true, 0.02, 16);
            ReportDrags(theController, false, 0.008, 150);
            theController.resetButton(2)->click();
            SetSpin(theController, {0, 0, 0});
            ReportKeys(theController, 24);
        }
    }
    std::fflush(stdout);
    thePlayer.reset();
    return 0;
}
