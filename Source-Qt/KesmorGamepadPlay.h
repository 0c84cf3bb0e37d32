// SPDX-License-Identifier: GPL-3.0-or-later
// The gamepads in the game: SDL's pads (TarvexGamepads) turned into the
// keys' moves (KesmorGamepad) for the game window while it is the active
// window, as the keys go to it; Start shows and hides the help; Back with
// X, Y or B presses the new-maze button of size 2, 3 or 4. A held ball
// control repeats at the desktop's key repeat rate, by a timer that runs only
// while one is held. The solved maze's rumble (TarvexRumble) is played here,
// when its setting is on.
#pragma once

#include "KesmorGamepad.h"
#include "TarvexGamepad.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <functional>

class KesmorWindowController;

class KesmorGamepadPlay : public QObject {
    Q_OBJECT
public:
    // aGameWindow gives the game window's controller, or null; aHelp shows
    // the help, aHelpWindow is the help panel if there is one.
    KesmorGamepadPlay(std::function<KesmorWindowController *()> aGameWindow,
        std::function<void()> aHelp, std::function<QWidget *()> aHelpWindow);
    ~KesmorGamepadPlay() override;

    // Starts SDL's pads and installs the rumble player; stop undoes both.
    bool start();
    void stop();

    TarvexGamepads &gamepads() { return itsGamepads; }
    const GamepadPlay &play() const { return itsPlay; }

    void setRumbleIsOn(bool aFlag) { itsRumbleIsOn = aFlag; }
    bool rumbleIsOn() const { return itsRumbleIsOn; }
    // The rumble of a solved maze, when the setting is on (main thread).
    void rumbleForSolvedMaze(uint32_t aMilliseconds);

signals:
    // The pads came or went, or one of them can rumble now.
    void padsDidChange();

private:
    // The game window, when it is the active window.
    KesmorWindowController *activeGameWindow() const;
    void buttonChanged(int32_t aPad, int aButton, bool aDown);
    void axisChanged(int32_t aPad, int anAxis, int aValue);
    void repeat();
    void act(KesmorWindowController *aWindow, const PadAction &anAction);
    void scheduleRepeat();
    double now() const { return itsClock.nsecsElapsed() * 1e-9; }

    std::function<KesmorWindowController *()> itsGameWindow;
    std::function<void()> itsHelp;
    std::function<QWidget *()> itsHelpWindow;
    TarvexGamepads itsGamepads;
    GamepadPlay itsPlay;
    QTimer itsRepeatTimer;
    QElapsedTimer itsClock;
    bool itsRumbleIsOn = true;
    bool itsWindowWasActive = false;
};
