// SPDX-License-Identifier: GPL-3.0-or-later
// The game from a gamepad, in the terms of the keys (KesmorKeyboard): the
// d-pad and the left stick are the arrows, the shoulder buttons Page Up and
// Page Down (along +w and −w), the right stick Shift with an arrow (a
// quarter turn), A is Space (the nearest square-on view). Start asks for the
// help, and a new maze takes two hands: Back held with X, Y or B for the
// sizes 2, 3 and 4, so that a stray press never ends a game.
//
// A held ball control walks on as a held key does: one move at the press,
// the next after the repeat delay, then one each repeat interval. The turn
// and the snap never repeat: a stick turns once each time it leaves the
// dead zone. Several pads act as one: a button is down while any pad holds
// it; each pad's sticks are their own. The functions keep only this record
// and touch no model: the caller applies what they return.
#pragma once

#include "KesmorKeyboard.h"

#include <cstdint>
#include <map>

// The buttons, in the order of SDL's game controller buttons: named by
// where they sit on an Xbox-layout pad (A south, B east, X west, Y north).
typedef enum : int32_t {
    PadButtonA = 0,
    PadButtonB,
    PadButtonX,
    PadButtonY,
    PadButtonBack,
    PadButtonGuide,
    PadButtonStart,
    PadButtonLeftStick,
    PadButtonRightStick,
    PadButtonLeftShoulder,
    PadButtonRightShoulder,
    PadButtonDpadUp,
    PadButtonDpadDown,
    PadButtonDpadLeft,
    PadButtonDpadRight,
    PadButtonCount
} PadButton;

// The axes, in SDL's order; sticks run from −32768 to 32767, y down.
typedef enum : int32_t {
    PadAxisLeftX = 0,
    PadAxisLeftY,
    PadAxisRightX,
    PadAxisRightY,
    PadAxisTriggerLeft,
    PadAxisTriggerRight,
    PadAxisCount
} PadAxis;

typedef enum : int32_t {
    PadActionNone = 0,
    PadActionBall,  // itsBallKey
    PadActionTurn,  // itsTurnKey
    PadActionSnap,
    PadActionNewMaze,  // itsMazeSize
    PadActionHelp
} PadActionKind;

struct PadAction {
    PadActionKind itsKind = PadActionNone;
    BallKey itsBallKey = BallKeyLeft;
    TurnKey itsTurnKey = TurnKeyLeft;
    unsigned int itsMazeSize = 0;
};

// A stick is past the dead zone beyond kPadStickPress, and back in it
// below kPadStickRelease (the gap keeps a stick resting on the edge from
// chattering).
const int32_t kPadStickPress = 16000;
const int32_t kPadStickRelease = 11000;

struct PadState {
    bool itsButtons[PadButtonCount] = {};  // down
    int32_t itsAxes[4] = {0, 0, 0, 0};  // left x, left y, right x, right y
    int itsLeftDirection = -1;  // the BallKey the left stick points, −1 in the dead zone
    int itsRightDirection = -1;  // the TurnKey the right stick points, −1 in the dead zone
};

struct GamepadPlay {
    std::map<int32_t, PadState> itsPads;  // by pad
    bool itsHasHeldBall = false;  // a ball control is held and repeats
    BallKey itsHeldBall = BallKeyLeft;
    int32_t itsHeldPad = -1;  // the pad whose left stick holds it, −1 for a button
    PadButton itsHeldButton = PadButtonCount;  // the button that holds it, else PadButtonCount
    double itsNextRepeat = 0.0;  // seconds, on the caller's clock
    double itsRepeatDelay = 0.5;  // seconds from the press to the first repeat
    double itsRepeatInterval = 1.0 / 30.0;  // seconds between repeats
};

// A button of aPad went down or up at aNow (seconds).
PadAction PadButtonChanged(
    GamepadPlay *aPlay, int32_t aPad, PadButton aButton, bool aDown, double aNow);
// An axis of aPad has a new value.
PadAction PadAxisChanged(
    GamepadPlay *aPlay, int32_t aPad, PadAxis anAxis, int32_t aValue, double aNow);
// The held ball control's repeat, once it is due (else nothing).
PadAction PadRepeat(GamepadPlay *aPlay, double aNow);
// When the next repeat is due; negative when nothing repeats.
double PadNextRepeat(const GamepadPlay *aPlay);
// aPad is gone: whatever it held is let go (a button others hold stays down).
void PadRemoved(GamepadPlay *aPlay, int32_t aPad);
// Whether any pad holds aButton down.
bool PadButtonIsDown(const GamepadPlay *aPlay, PadButton aButton);
// Every control let go (the window lost the focus).
void PadReleaseAll(GamepadPlay *aPlay);

// The ball, turn and snap actions, on the model (locked); the others are
// the shell's and do nothing here.
void ApplyPadAction(ModelData *md, const PadAction &anAction);
