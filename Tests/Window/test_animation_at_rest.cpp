// SPDX-License-Identifier: GPL-3.0-or-later
// The animation loop at rest: the display link stays running but does not
// tick while nothing can change, and any change made under the model lock
// (a new maze, a spin, a redraw request), or the view coming back on screen
// with something to animate, wakes it without the changer asking; SDL's
// gamepads, with and without a pad attached, add no thread and no wakeup.
#include "KesmorGameView.h"
#include "KesmorGamepadPlay.h"
#include "KesmorHighlights.h"
#include "KesmorModelData.h"
#include "KesmorProgress.h"
#include "KesmorProgressPanel.h"
#include "KesmorSimulation.h"
#include "KesmorSlider.h"
#include "KesmorWindowController.h"
#include "ProcessEvents.h"
#include "TarvexWindowQt.h"
#include "VirtualPad.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QSize>
#include <QWidget>

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace {

class AnimationAtRest : public ::testing::Test {
public:
    void SetUp() override
    {
        itsController.reset(new KesmorWindowController);
        ASSERT_TRUE(itsController->init());
        ASSERT_TRUE(ProcessEventsUntil([this] { return view()->isShownOnScreen(); }));
        itsController->window()->activateWindow();
        ASSERT_TRUE(ProcessEventsUntil([this] { return view()->isAnimationRunning(); }));
        // The display server confirms the zoomed geometry in its own time.
        QSize theSize;
        for (int theStable = 0; theStable < 5;) {
            ProcessEventsFor(40);
            theStable = view()->size() == theSize ? theStable + 1 : 0;
            theSize = view()->size();
        }
        itsController->resetButton(0)->click();
        Stop();
        ASSERT_TRUE(WaitUntilAtRest());
    }
    void TearDown() override { itsController.reset(); }

    KesmorGameView *view() const { return itsController->gameView(); }

    void Change(const std::function<void(ModelData *)> &aChange)
    {
        ModelDataLock theModelData(*itsController->model());
        aChange(theModelData.get());
    }
    // No spin, no pulse, no redraw asked for.
    void Stop()
    {
        Change([](ModelData *md) {
            md->itsAngularVelocity = {0, 0, 0};
            SimulationEnd(md);
        });
    }
    // The ticks have stopped: none over twice 300 ms (the frame under way
    // and the one a change asked for may still come first).
    bool WaitUntilAtRest()
    {
        uint64_t theTicks = view()->animationTicks();
        for (int theTry = 0, theQuiet = 0; theTry < 30; theTry++) {
            ProcessEventsFor(300);
            theQuiet = view()->animationTicks() == theTicks ? theQuiet + 1 : 0;
            if (theQuiet == 2)
                return true;
            theTicks = view()->animationTicks();
        }
        return false;
    }

    std::unique_ptr<KesmorWindowController> itsController;
};

TEST_F(AnimationAtRest, TheRunningLinkDoesNotTickWhileNothingCanChange)
{
    // 30 ticks in each half second at 60 per second if it still ticked. On a
    // slow machine a late exposure or layout of the window may still draw or
    // ask for a frame: then the next half second counts.
    uint64_t theTicks = 0, theFrames = 0;
    for (int theTry = 0; theTry < 5; theTry++) {
        theTicks = view()->animationTicks();
        theFrames = view()->framesDrawn();
        ProcessEventsFor(500);
        if (view()->animationTicks() == theTicks && view()->framesDrawn() == theFrames)
            break;
    }
    EXPECT_EQ(view()->animationTicks(), theTicks);
    EXPECT_EQ(view()->framesDrawn(), theFrames);
    EXPECT_TRUE(view()->isAnimationRunning());  // parked, not paused
}

TEST_F(AnimationAtRest, EveryChangeUnderTheLockWakesTheLinkAndItRestsAgain)
{
    struct {
        const char *itsName;
        std::function<void(AnimationAtRest &)> itsChange;
    } const theCases[] = {
        {"redraw request",
            [](AnimationAtRest &t) {
                t.Change([](ModelData *md) { md->itsRedrawNeeded = true; });
            }},
        {"spin",
            [](AnimationAtRest &t) {
                t.Change([](ModelData *md) { md->itsAngularVelocity = {0.2, 0.1, 0}; });
            }},
        {"new maze", [](AnimationAtRest &t) { t.itsController->resetButton(1)->click(); }},
    };
    for (const auto &c : theCases) {
        uint64_t theTicks = view()->animationTicks(), theFrames = view()->framesDrawn();
        c.itsChange(*this);
        EXPECT_TRUE(ProcessEventsUntil(
            [&] {
                return view()->animationTicks() > theTicks && view()->framesDrawn() > theFrames;
            },
            10000))
            << c.itsName;
        Stop();
        EXPECT_TRUE(WaitUntilAtRest()) << c.itsName;
    }
}

// A hint or the blink, started under the lock, keeps the frames coming while
// it runs, then the link rests by itself with nothing left shown.
TEST_F(AnimationAtRest, AHighlightAnimatesForItsDurationAndThenRestsByItself)
{
    for (bool (*theStart)(ModelData *) : {&StartHint, &StartBallAndGoalBlink}) {
        uint64_t theFrames = view()->framesDrawn();
        bool theStarted = false;
        Change([&](ModelData *md) { theStarted = theStart(md); });
        ASSERT_TRUE(theStarted);
        // Its flashes take several frames, even at the slow spin's lowest rate.
        EXPECT_TRUE(
            ProcessEventsUntil([&] { return view()->framesDrawn() > theFrames + 6; }, 10000));
        EXPECT_TRUE(WaitUntilAtRest());
        Change([](ModelData *md) {
            EXPECT_FALSE(HighlightIsRunning(md));
            EXPECT_FALSE(SimulationWantsUpdates(md));
        });
    }
}

// The first step after a park is one refresh, as when the link ticked all
// the time, not the simulation's longest step: a spin set after a long rest
// must not jump. The steps add up in itsSimulationElapsedTime.
TEST_F(AnimationAtRest, TheFirstStepAfterARestIsOneRefreshNotTheRestsLength)
{
    ProcessEventsFor(300);  // parked for longer than the longest step (0.1 s)
    using Clock = std::chrono::steady_clock;
    double theBefore = 0.0, theSteps = 0.0;
    const Clock::time_point theChange = Clock::now();
    Change([&](ModelData *md) {
        theBefore = md->itsSimulationElapsedTime;
        md->itsAngularVelocity = {1e-6, 0, 0};  // turns, but not so that it shows
    });
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            Change([&](ModelData *md) { theSteps = md->itsSimulationElapsedTime - theBefore; });
            return theSteps > 0.0;
        },
        10000));
    Change([](ModelData *md) { md->itsAngularVelocity = {0, 0, 0}; });
    // Every later step is time that really passed since the first one.
    const double theSince = std::chrono::duration<double>(Clock::now() - theChange).count();
    EXPECT_LE(theSteps, 1.0 / view()->displayLinkRate() + theSince + 0.005);
}

TEST_F(AnimationAtRest, TheViewBackOnScreenWakesALinkThatRestedWhileItWasHidden)
{
    // Only the view goes: the window keeps the focus, so the link stays running.
    view()->widget()->hide();
    ASSERT_TRUE(ProcessEventsUntil([this] { return !view()->isShownOnScreen(); }));
    ProcessEventsFor(200);
    ASSERT_TRUE(view()->isAnimationRunning());
    Change([](ModelData *md) { md->itsAngularVelocity = {0.2, 0.1, 0}; });
    uint64_t theTicks = view()->animationTicks();
    ProcessEventsFor(300);
    // Nothing is drawn off screen, so the spin alone does not keep it ticking.
    EXPECT_LE(view()->animationTicks(), theTicks + 1);

    uint64_t theFrames = view()->framesDrawn();
    view()->widget()->show();
    // The exposure draws a frame itself; the spin needs the link for the rest.
    EXPECT_TRUE(ProcessEventsUntil([&] { return view()->animationTicks() > theTicks + 5; }, 10000));
    EXPECT_GT(view()->framesDrawn(), theFrames + 5);
}

int ThreadCount()
{
    int theCount = 0;
    if (DIR *theTasks = opendir("/proc/self/task")) {
        while (const dirent *e = readdir(theTasks))
            theCount += e->d_name[0] != '.';
        closedir(theTasks);
    }
    return theCount;
}

TEST_F(AnimationAtRest, TheGamepadsWithOrWithoutAPadAddNoThreadAndNoWakeup)
{
    for (bool theWithPad : {false, true}) {
        const int theThreads = ThreadCount();
        KesmorGamepadPlay thePlay([this] { return itsController.get(); }, [] {},
            [] { return static_cast<QWidget *>(nullptr); });
        ASSERT_TRUE(thePlay.start());
        TarvexGamepads &thePads = thePlay.gamepads();
        // Hot-plug comes through SDL's own udev monitor (or inotify)
        // descriptors, watched instead of polled.
        ASSERT_FALSE(thePads.watchedDescriptors().empty());
        for (int d : thePads.watchedDescriptors()) {
            char theTarget[128] = {};
            ASSERT_GT(readlink(("/proc/self/fd/" + std::to_string(d)).c_str(), theTarget,
                          sizeof theTarget - 1),
                0);
            EXPECT_TRUE(std::string(theTarget).rfind("socket:", 0) == 0
                || std::string(theTarget) == "anon_inode:inotify")
                << theTarget;
        }
        std::unique_ptr<VirtualPad> thePad;
        if (theWithPad) {
            thePad.reset(new VirtualPad);
            ASSERT_TRUE(thePad->isPlugged());
            ASSERT_TRUE(ProcessEventsUntil([&] {
                thePads.pumpEvents();
                return thePads.pads().size() == 1;
            }));
        }
        ProcessEventsFor(100);  // the start's one pump
        ASSERT_TRUE(WaitUntilAtRest());
        const uint64_t thePumps = thePads.pumpCount(), theTicks = view()->animationTicks(),
                       theFrames = view()->framesDrawn();
        ProcessEventsFor(1000);
        EXPECT_EQ(thePads.pumpCount(), thePumps) << (theWithPad ? "with a pad" : "no pad");
        EXPECT_EQ(view()->animationTicks(), theTicks) << (theWithPad ? "with a pad" : "no pad");
        EXPECT_EQ(view()->framesDrawn(), theFrames) << (theWithPad ? "with a pad" : "no pad");
        EXPECT_EQ(ThreadCount(), theThreads) << (theWithPad ? "with a pad" : "no pad");
        thePad.reset();
        thePlay.stop();
    }
}

// Counts the timer events the main thread handles: every QTimer that
// fires wakes it once.
class TimerWakeups : public QObject {
public:
    TimerWakeups() { QCoreApplication::instance()->installEventFilter(this); }
    ~TimerWakeups() override { QCoreApplication::instance()->removeEventFilter(this); }
    int count() const { return itsCount; }

protected:
    bool eventFilter(QObject *, QEvent *anEvent) override
    {
        itsCount += anEvent->type() == QEvent::Timer;
        return false;
    }

private:
    int itsCount = 0;
};

// The wakeups of the main thread's timers and of the display link over a
// stretch of the event loop, and the stretch's length.
struct Wakeups {
    int itsTimers;
    uint64_t itsTicks;
    double itsSeconds;
};

Wakeups CountWakeups(KesmorGameView *aView, int aMilliseconds)
{
    using Clock = std::chrono::steady_clock;
    TimerWakeups theTimers;
    const uint64_t theTicks = aView->animationTicks();
    const Clock::time_point theStart = Clock::now();
    ProcessEventsFor(aMilliseconds);
    return {theTimers.count(), aView->animationTicks() - theTicks,
        std::chrono::duration<double>(Clock::now() - theStart).count()};
}

// One edge from the ball toward the goal, as a release there makes it.
void MoveTowardTheGoal(ModelData *md)
{
    unsigned int d;
    bool theForward;
    if (!FindNextStepToward(md, md->itsSlider.itsNode, md->itsGoal, &d, &theForward))
        return;
    MazePointCoordinate(md->itsSlider.itsNode, d) += theForward ? 1 : -1;
    NoteBallPlace(md);
    SolveIfBallIsOnGoal(md);
}

// A spinning maze changes nothing the panel shows: the view tells the
// window of no change, though the link ticks every refresh.
TEST_F(AnimationAtRest, ASpinningMazeTellsThePanelNothing)
{
    int theTold = 0;
    QObject::connect(
        view(), &TarvexViewQt::modelStateDidChange, view(), [&theTold] { theTold++; },
        Qt::QueuedConnection);
    Change([](ModelData *md) { md->itsAngularVelocity = {0.5, 0.3, 0}; });
    const uint64_t theTicks = view()->animationTicks();
    ASSERT_TRUE(
        ProcessEventsUntil([&] { return view()->animationTicks() > theTicks + 30; }, 20000));
    ProcessEventsFor(50);  // what was told on the way has arrived
    EXPECT_EQ(theTold, 0);
    Stop();
}

// Before the first move and after the solve nothing but the player wakes the
// game: no clock timer, no tick. While the clock runs it adds one timer a second.
TEST_F(AnimationAtRest, TheClockWakesNothingBeforeTheFirstMoveOrAfterTheSolve)
{
    auto TheClockRuns = [this] {
        ModelDataLock theModelData(*itsController->model());
        return ProgressClockIsRunning(theModelData.get());
    };
    // Over a few stretches, since a late layout of the window may still wake it once.
    auto AtRest = [this](const char *aWhen) {
        Wakeups w {0, 0, 0.0};
        for (int theTry = 0; theTry < 4; theTry++) {
            w = CountWakeups(view(), 2000);
            if (w.itsTimers <= w.itsSeconds && w.itsTicks == 0)
                break;
        }
        EXPECT_LE(w.itsTimers, w.itsSeconds) << aWhen << ": at most one wakeup a second";
        EXPECT_EQ(w.itsTicks, 0u) << aWhen;
        EXPECT_FALSE(itsController->progressPanel()->clockTimer().isActive()) << aWhen;
    };
    AtRest("before the first move");
    EXPECT_FALSE(TheClockRuns());

    Change([](ModelData *md) { MoveTowardTheGoal(md); });
    ASSERT_TRUE(ProcessEventsUntil([&] { return TheClockRuns(); }));
    ASSERT_TRUE(ProcessEventsUntil(
        [this] { return itsController->progressPanel()->clockTimer().isActive(); }));
    Stop();
    ASSERT_TRUE(WaitUntilAtRest());
    const QString theBefore = itsController->progressPanel()->clockLabel()->text();
    Wakeups theRunning {0, 0, 0.0};
    for (int theTry = 0; theTry < 3; theTry++) {
        theRunning = CountWakeups(view(), 3500);
        if (theRunning.itsTimers <= theRunning.itsSeconds + 1.0 && theRunning.itsTicks <= 1)
            break;
    }
    EXPECT_GE(theRunning.itsTimers, 2) << "the clock's line is brought up to date";
    EXPECT_LE(theRunning.itsTimers, theRunning.itsSeconds + 1.0) << "one a second";
    EXPECT_LE(theRunning.itsTicks, 1u) << "the picture does not move";
    EXPECT_NE(itsController->progressPanel()->clockLabel()->text(), theBefore);

    // To the goal: solved, the clock stopped, its timer with it.
    Change([](ModelData *md) {
        while (!md->itsMazeIsSolved && md->itsProgress.itsMoves < 1000)
            MoveTowardTheGoal(md);
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return !TheClockRuns(); }));
    ASSERT_TRUE(ProcessEventsUntil(
        [this] { return itsController->progressPanel()->solvedLabel()->isVisible(); }));
    Stop();
    ASSERT_TRUE(WaitUntilAtRest());
    AtRest("after the solve");
}

}  // namespace
