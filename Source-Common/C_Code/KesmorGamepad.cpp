// SPDX-License-Identifier: GPL-3.0-or-later
// The gamepad's buttons and sticks as the keys' moves, with the keys' repeat.
#include "KesmorGamepad.h"

#include <cstdlib>

namespace {

// Turns raw pad reports into at most one action per call, with all state kept in the caller's
// GamepadPlay. Each report is stored first and then compared with what held before, so that only a
// real change gives an action. A ball control also takes the single held slot, which PadRepeat
// checks against the caller's clock; the newest press takes the slot over, and letting go of an
// older control leaves it alone. ApplyPadAction then passes ball, turn and snap actions to the key
// handlers.
PadAction BallAction(BallKey aKey)
{
    PadAction theAction;
    theAction.itsKind = PadActionBall;
    theAction.itsBallKey = aKey;
    return theAction;
}

PadAction TurnAction(TurnKey aKey)
{
    PadAction theAction;
    theAction.itsKind = PadActionTurn;
    theAction.itsTurnKey = aKey;
    return theAction;
}

PadAction KindAction(PadActionKind aKind, unsigned int aMazeSize = 0)
{
    PadAction theAction;
    theAction.itsKind = aKind;
    theAction.itsMazeSize = aMazeSize;
    return theAction;
}

// On false aKey is left unset, so the caller may read it only after true.
bool ButtonBallKey(PadButton aButton, BallKey *aKey)
{
    switch (aButton) {
        case PadButtonDpadLeft:
            *aKey = BallKeyLeft;
            return true;
        case PadButtonDpadRight:
            *aKey = BallKeyRight;
            return true;
        case PadButtonDpadUp:
            *aKey = BallKeyUp;
            return true;
        case PadButtonDpadDown:
            *aKey = BallKeyDown;
            return true;
        case PadButtonRightShoulder:
            *aKey = BallKeyUpInW;
            return true;
        case PadButtonLeftShoulder:
            *aKey = BallKeyDownInW;
            return true;
        default:
            return false;
    }
}

// The stick's direction, −1 in the dead zone: left, right, up, down, as both
// BallKey and TurnKey number them. The larger axis decides.
int StickDirection(int32_t x, int32_t y, int aPrevious)
{
    // The reach is the larger of the two axes, not the stick's distance from the centre, so the
    // dead zone is a square.
    const int32_t theReach = std::abs(x) > std::abs(y) ? std::abs(x) : std::abs(y);
    // The threshold depends on the last direction: at a reach of 12000 a resting stick stays at
    // −1, being under 16000, but one already pushed keeps a direction until it falls below 11000.
    if (theReach < (aPrevious < 0 ? kPadStickPress : kPadStickRelease))
        return -1;
    // An exact diagonal counts as horizontal: (−20000, 20000) gives 0, left.
    if (std::abs(x) >= std::abs(y))
        return x < 0 ? 0 : 1;
    return y < 0 ? 2 : 3;
}

// Exactly one owner is recorded: a button comes with aPad −1, a stick with PadButtonCount. The
// release tests rely on this to tell whose hold is ending.
void HoldBall(GamepadPlay *aPlay, BallKey aKey, int32_t aPad, PadButton aButton, double aNow)
{
    aPlay->itsHasHeldBall = true;
    aPlay->itsHeldBall = aKey;
    aPlay->itsHeldPad = aPad;
    aPlay->itsHeldButton = aButton;
    aPlay->itsNextRepeat = aNow + aPlay->itsRepeatDelay;
}

// The held key and the repeat time keep their old values, which are read only while itsHasHeldBall
// is set.
void StopHolding(GamepadPlay *aPlay)
{
    aPlay->itsHasHeldBall = false;
    aPlay->itsHeldPad = -1;
    aPlay->itsHeldButton = PadButtonCount;
}

}  // namespace

bool PadButtonIsDown(const GamepadPlay *aPlay, PadButton aButton)
{
    for (const auto &thePad : aPlay->itsPads)
        if (thePad.second.itsButtons[aButton])
            return true;
    return false;
}

PadAction PadButtonChanged(
    GamepadPlay *aPlay, int32_t aPad, PadButton aButton, bool aDown, double aNow)
{
    if (aButton < 0 || aButton >= PadButtonCount)
        return PadAction();
    // Comparing all pads before and after makes them act as one. If pad 1 holds A and pad 2
    // presses it too, nothing happens, nor when pad 1 lets go; only pad 2's release counts.
    const bool theWasDown = PadButtonIsDown(aPlay, aButton);
    aPlay->itsPads[aPad].itsButtons[aButton] = aDown;
    const bool theIsDown = PadButtonIsDown(aPlay, aButton);
    if (theWasDown == theIsDown)
        return PadAction();  // another pad holds it, or a repeated report

    BallKey theKey;
    if (!theIsDown) {
        // Only the slot's owner may empty it. With left held and right pressed after it, releasing
        // left lets right walk on; releasing right stops the ball even if left is still down.
        if (aPlay->itsHasHeldBall && aPlay->itsHeldButton == aButton)
            StopHolding(aPlay);
        return PadAction();
    }
    if (ButtonBallKey(aButton, &theKey)) {
        HoldBall(aPlay, theKey, -1, aButton, aNow);
        return BallAction(theKey);
    }
    // Back must be down before the other button: pressing it second gives no action, since Back
    // itself falls to the default case.
    const bool theChord = PadButtonIsDown(aPlay, PadButtonBack);
    switch (aButton) {
        case PadButtonA:
            return KindAction(PadActionSnap);
        case PadButtonStart:
            return KindAction(PadActionHelp);
        case PadButtonX:
            return theChord ? KindAction(PadActionNewMaze, 2) : PadAction();
        case PadButtonY:
            return theChord ? KindAction(PadActionNewMaze, 3) : PadAction();
        case PadButtonB:
            return theChord ? KindAction(PadActionNewMaze, 4) : PadAction();
        default:
            return PadAction();
    }
}

PadAction PadAxisChanged(
    GamepadPlay *aPlay, int32_t aPad, PadAxis anAxis, int32_t aValue, double aNow)
{
    if (anAxis < PadAxisLeftX || anAxis > PadAxisRightY)
        return PadAction();  // the triggers are not used
    PadState &theState = aPlay->itsPads[aPad];
    theState.itsAxes[anAxis] = aValue;
    if (anAxis == PadAxisLeftX || anAxis == PadAxisLeftY) {
        const int theDirection =
            StickDirection(theState.itsAxes[0], theState.itsAxes[1], theState.itsLeftDirection);
        // A moving stick reports many values for one push. Those that keep its direction end here,
        // so the steady walk comes from PadRepeat alone.
        if (theDirection == theState.itsLeftDirection)
            return PadAction();
        theState.itsLeftDirection = theDirection;
        if (theDirection < 0) {
            // A button pressed since the stick's push has set itsHeldPad to −1, so centring the
            // stick does not stop that button's walk.
            if (aPlay->itsHasHeldBall && aPlay->itsHeldPad == aPad)
                StopHolding(aPlay);
            return PadAction();
        }
        const BallKey theKey = static_cast<BallKey>(theDirection);
        HoldBall(aPlay, theKey, aPad, PadButtonCount, aNow);
        return BallAction(theKey);
    }
    const int theDirection =
        StickDirection(theState.itsAxes[2], theState.itsAxes[3], theState.itsRightDirection);
    if (theDirection == theState.itsRightDirection)
        return PadAction();
    // A stick swung from one side to another without the dead zone between
    // is a new push, as a second key would be.
    theState.itsRightDirection = theDirection;
    return theDirection < 0 ? PadAction() : TurnAction(static_cast<TurnKey>(theDirection));
}

PadAction PadRepeat(GamepadPlay *aPlay, double aNow)
{
    if (!aPlay->itsHasHeldBall || aNow < aPlay->itsNextRepeat)
        return PadAction();
    // Counting from the due time rather than from aNow keeps the rate even when calls come late.
    // With 1/30 s between repeats, one due at 10.500 and asked for at 10.510 puts the next at
    // 10.533; asked for only at 11.0, that is already past and 11.033 is used.
    aPlay->itsNextRepeat += aPlay->itsRepeatInterval;
    // After a stall the repeats do not pile up.
    if (aPlay->itsNextRepeat < aNow)
        aPlay->itsNextRepeat = aNow + aPlay->itsRepeatInterval;
    return BallAction(aPlay->itsHeldBall);
}

double PadNextRepeat(const GamepadPlay *aPlay)
{
    return aPlay->itsHasHeldBall ? aPlay->itsNextRepeat : -1.0;
}

void PadRemoved(GamepadPlay *aPlay, int32_t aPad)
{
    auto thePad = aPlay->itsPads.find(aPad);
    if (thePad == aPlay->itsPads.end())
        return;
    // The copy is needed because the pad must be out of the map before PadButtonIsDown is asked
    // whether another pad still holds the button.
    const PadState theState = thePad->second;
    aPlay->itsPads.erase(thePad);
    if (!aPlay->itsHasHeldBall)
        return;
    if (aPlay->itsHeldPad == aPad
        || (aPlay->itsHeldButton != PadButtonCount && theState.itsButtons[aPlay->itsHeldButton]
            && !PadButtonIsDown(aPlay, aPlay->itsHeldButton)))
        StopHolding(aPlay);
}

void PadReleaseAll(GamepadPlay *aPlay)
{
    // This also forgets the sticks' directions, so a stick still pushed counts as a new push at
    // its next report.
    aPlay->itsPads.clear();
    StopHolding(aPlay);
}

void ApplyPadAction(ModelData *md, const PadAction &anAction)
{
    switch (anAction.itsKind) {
        case PadActionBall:
            HandleBallKey(md, anAction.itsBallKey);
            break;
        case PadActionTurn:
            HandleTurnKey(md, anAction.itsTurnKey);
            break;
        case PadActionSnap:
            HandleSnapKey(md);
            break;
        default:
            break;
    }
}
