// SPDX-License-Identifier: GPL-3.0-or-later
// SDL's pad events to the active game window's model.
#include "KesmorGamepadPlay.h"

#include "KesmorWindowController.h"
#include "TarvexModel.h"
#include "TarvexRumble.h"
#include "TarvexWindowQt.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QStyleHints>
#include <QWidget>

#include <SDL.h>

#include <cmath>

// Turns gamepad events into moves of the maze game, but only while the game's window is active.
// Button and axis signals update the held-control state in itsPlay, which answers with an action;
// act carries it out on the model, a new-maze button or the help, then sets the timer for the next
// repeat. When the timer fires, repeat asks itsPlay for the next action and goes through act
// again. Going the other way, a rumble request from the model's side is queued to the main thread
// and reaches the started object through gRumblingPlay.
static_assert((int)PadButtonDpadRight == (int)SDL_CONTROLLER_BUTTON_DPAD_RIGHT
        && (int)PadButtonBack == (int)SDL_CONTROLLER_BUTTON_BACK
        && (int)PadButtonCount == (int)SDL_CONTROLLER_BUTTON_MISC1,
    "the pad's buttons are numbered as SDL's");
// buttonChanged and axisChanged cast the plain integers straight to PadButton and PadAxis, so the
// two numberings have to agree.
static_assert(
    (int)PadAxisRightY == (int)SDL_CONTROLLER_AXIS_RIGHTY, "the pad's axes are numbered as SDL's");

namespace {

// The rumble player is a plain function that carries no object, so the started instance is kept
// here for it.
KesmorGamepadPlay *gRumblingPlay = nullptr;

// Under the model lock, on the display link's thread: the pads are the main thread's.
void PlayRumbleQt(uint32_t aMilliseconds)
{
    // Queued, so the calling thread never waits for the main thread while it holds the model lock,
    // which the main thread may itself be waiting for.
    QMetaObject::invokeMethod(
        qApp,
        [aMilliseconds] {
            // Tested when the queued call runs, not when it was posted: stop may have come in
            // between.
            if (gRumblingPlay != nullptr)
                gRumblingPlay->rumbleForSolvedMaze(aMilliseconds);
        },
        Qt::QueuedConnection);
}

}  // namespace

KesmorGamepadPlay::KesmorGamepadPlay(std::function<KesmorWindowController *()> aGameWindow,
    std::function<void()> aHelp, std::function<QWidget *()> aHelpWindow)
    : itsGameWindow(std::move(aGameWindow))
    , itsHelp(std::move(aHelp))
    , itsHelpWindow(std::move(aHelpWindow))
{
    itsClock.start();
    itsRepeatTimer.setSingleShot(true);
    itsRepeatTimer.setTimerType(Qt::PreciseTimer);
    connect(&itsRepeatTimer, &QTimer::timeout, this, &KesmorGamepadPlay::repeat);
    connect(&itsGamepads, &TarvexGamepads::buttonChanged, this, &KesmorGamepadPlay::buttonChanged);
    connect(&itsGamepads, &TarvexGamepads::axisChanged, this, &KesmorGamepadPlay::axisChanged);
    connect(&itsGamepads, &TarvexGamepads::padAdded, this, &KesmorGamepadPlay::padsDidChange);
    // The next repeat may have been due for a control held on the pad that went, so the timer is
    // worked out afresh.
    connect(&itsGamepads, &TarvexGamepads::padRemoved, this, [this](int32_t aPad) {
        PadRemoved(&itsPlay, aPad);
        scheduleRepeat();
        emit padsDidChange();
    });
}

KesmorGamepadPlay::~KesmorGamepadPlay()
{
    stop();
}

bool KesmorGamepadPlay::start()
{
    // On failure nothing has been installed, so there is no rumble player to take back.
    if (!itsGamepads.start())
        return false;
    gRumblingPlay = this;
    SetRumblePlayer(PlayRumbleQt);
    return true;
}

void KesmorGamepadPlay::stop()
{
    // Only the instance that installed the player removes it; if another has started since, its
    // player stays.
    if (gRumblingPlay == this) {
        SetRumblePlayer(nullptr);
        gRumblingPlay = nullptr;
    }
    itsRepeatTimer.stop();
    PadReleaseAll(&itsPlay);
    itsGamepads.stop();
}

void KesmorGamepadPlay::rumbleForSolvedMaze(uint32_t aMilliseconds)
{
    if (itsRumbleIsOn)
        itsGamepads.rumble(aMilliseconds);
}

KesmorWindowController *KesmorGamepadPlay::activeGameWindow() const
{
    KesmorWindowController *theController = itsGameWindow();
    if (theController == nullptr || theController->window() == nullptr
        || !theController->window()->isActiveWindow() || theController->model() == nullptr)
        return nullptr;
    return theController;
}

void KesmorGamepadPlay::buttonChanged(int32_t aPad, int aButton, bool aDown)
{
    KesmorWindowController *theWindow = activeGameWindow();
    if (theWindow == nullptr) {
        // What is held while another window is active is not the game's.
        PadReleaseAll(&itsPlay);
        scheduleRepeat();
        return;
    }
    act(theWindow, PadButtonChanged(&itsPlay, aPad, static_cast<PadButton>(aButton), aDown, now()));
}

void KesmorGamepadPlay::axisChanged(int32_t aPad, int anAxis, int aValue)
{
    // The change is dropped as well as the held controls, so a stick already tilted when the game
    // becomes active counts from its next event.
    KesmorWindowController *theWindow = activeGameWindow();
    if (theWindow == nullptr) {
        PadReleaseAll(&itsPlay);
        scheduleRepeat();
        return;
    }
    act(theWindow, PadAxisChanged(&itsPlay, aPad, static_cast<PadAxis>(anAxis), aValue, now()));
}

void KesmorGamepadPlay::repeat()
{
    KesmorWindowController *theWindow = activeGameWindow();
    if (theWindow == nullptr) {
        PadReleaseAll(&itsPlay);
        // No need to stop the timer here: it is single-shot and has just fired.
        return;
    }
    act(theWindow, PadRepeat(&itsPlay, now()));
}

void KesmorGamepadPlay::act(KesmorWindowController *aWindow, const PadAction &anAction)
{
    // The desktop's repeat rate, read each time: the player may change it.
    const int theRate = QGuiApplication::styleHints()->keyboardAutoRepeatRate();
    // A rate of 25 a second gives 0.04 s. A rate of 0 would divide by zero, so the previous
    // interval stays.
    if (theRate > 0)
        itsPlay.itsRepeatInterval = 1.0 / theRate;
    switch (anAction.itsKind) {
        case PadActionNone:
            break;
        case PadActionNewMaze:
            if (QPushButton *theButton = aWindow->resetButtonOfSize(anAction.itsMazeSize))
                theButton->click();
            break;
        case PadActionHelp: {
            QWidget *theHelp = itsHelpWindow();
            if (theHelp != nullptr && theHelp->isVisible())
                theHelp->close();
            else
                itsHelp();
            break;
        }
        default: {
            // The lock lasts only for this block and is released before the timer is set.
            ModelDataLock theModelData(*aWindow->model());
            ApplyPadAction(theModelData.get(), anAction);
            break;
        }
    }
    scheduleRepeat();
}

void KesmorGamepadPlay::scheduleRepeat()
{
    const double theDue = PadNextRepeat(&itsPlay);
    // A negative time means that nothing is waiting to repeat.
    if (theDue < 0.0) {
        itsRepeatTimer.stop();
        return;
    }
    // Rounded up so that the timer does not fire before the repeat is due: 33.4 ms ahead becomes
    // 34. A time already past becomes 0, which fires on the next turn of the event loop. Starting
    // a running timer replaces its earlier time.
    itsRepeatTimer.start(std::max(0, (int)std::ceil((theDue - now()) * 1000.0)));
}
