// SPDX-License-Identifier: GPL-3.0-or-later
// The ball keys' glide and the turn keys' eased turn.
#include "KesmorKeyboard.h"

#include "KesmorAnimations.h"
#include "KesmorFrameMatrices.h"
#include "KesmorSlider.h"
#include "TarvexRotations.h"

#include <algorithm>
#include <cmath>

namespace {

// Seconds for a turn to settle on its view.
const double kTurnDuration = 0.3;

const double kQuarterTurnSin = 0.7071067811865476;  // sin and cos of π/4, half of a quarter turn

bool IsWKey(BallKey aKey)
{
    return aKey == BallKeyUpInW || aKey == BallKeyDownInW;
}

// Puts the ball on the edge the key chooses and starts the glide to its far
// end; false, with nothing changed, when there is no such edge.
bool StartGlide(ModelData *md, BallKey aKey)
{
    SliderPosition &theSlider = md->itsSlider;
    double x = 0.0, y = 0.0;
    GetBallKeyMotion(aKey, &x, &y);
    float theEnd = 1.0f;

    if (theSlider.itsPlacement == SliderAtNode) {
        unsigned int theDirection = 3;
        bool theForward = aKey == BallKeyUpInW;
        if (IsWKey(aKey)) {
            const MazePoint &p = theSlider.itsNode;
            const MazeNode &theNode = md->itsNodes[p.x][p.y][p.z][p.w];
            if (!(theForward ? theNode.itsOutbound[3] : theNode.itsInbound[3]))
                return false;
        } else if (!ChooseSliderEdge(md, x, y, &theDirection, &theForward)) {
            return false;
        }
        if (!PutSliderOnEdge(&theSlider, theDirection, theForward))
            return false;
        theEnd = theForward ? 1.0f : 0.0f;
    } else if (IsWKey(aKey)) {
        // Left on an edge by the mouse: on to the end the key names.
        if (theSlider.itsDirection != 3)
            return false;
        theEnd = aKey == BallKeyUpInW ? 1.0f : 0.0f;
    } else {
        double S[4][2];
        GetSliderScreenDirections(md, S);
        const double t = x * S[theSlider.itsDirection][0] + y * S[theSlider.itsDirection][1];
        if (t == 0.0)
            return false;
        theEnd = t > 0.0 ? 1.0f : 0.0f;
    }

    // Moving the ball counts as grabbing it.
    SimulationSliderGrabbed(md);
    md->itsGestures.itsKeyboardMotion.itsBallIsGliding = true;
    md->itsGestures.itsKeyboardMotion.itsGlideEnd = theEnd;
    md->itsRedrawNeeded = true;
    return true;
}

void LandBall(ModelData *md)
{
    KeyboardMotion &k = md->itsGestures.itsKeyboardMotion;
    md->itsSlider.itsDistance = k.itsGlideEnd;
    k.itsBallIsGliding = false;
    // The mouse's release: it snaps the ball, now at an end, onto that node,
    // and the goal is reached here, and only here.
    ReleaseSlider(md);
    md->itsRedrawNeeded = true;
}

void AdvanceGlide(ModelData *md, double aStep)
{
    KeyboardMotion &k = md->itsGestures.itsKeyboardMotion;
    SliderPosition &theSlider = md->itsSlider;
    if (theSlider.itsPlacement != SliderOnEdge) {
        k.itsBallIsGliding = false;
        k.itsHasNextBallKey = false;
        return;
    }

    const double theEnd = k.itsGlideEnd;
    const double theDistance = theSlider.itsDistance;
    const double theChange = kBallKeyGlideSpeed * aStep;
    const double theNext = theEnd > theDistance ? std::min(theEnd, theDistance + theChange)
                                                : std::max(theEnd, theDistance - theChange);
    if (theNext != theEnd) {
        theSlider.itsDistance = (float)theNext;
        return;
    }

    LandBall(md);
    if (k.itsHasNextBallKey) {
        k.itsHasNextBallKey = false;
        if (!md->itsMazeIsSolved)
            StartGlide(md, k.itsNextBallKey);
    }
}

void AdvanceTurn(ModelData *md, double aStep)
{
    KeyboardMotion &k = md->itsGestures.itsKeyboardMotion;
    k.itsTurnElapsedTime += aStep;
    const double t = std::min(1.0, k.itsTurnElapsedTime / kTurnDuration);
    if (t >= 1.0) {
        md->itsOrientation = k.itsTurnEnd;  // exactly on the view
        k.itsViewIsTurning = false;
        return;
    }
    // Slow at both ends, as a hand would turn it.
    const double theEased = t * t * (3.0 - 2.0 * t);
    md->itsOrientation = InterpolateIsometries(k.itsTurnStart, k.itsTurnEnd, theEased);
}

void StartTurn(ModelData *md, const Isometry &aTarget)
{
    KeyboardMotion &k = md->itsGestures.itsKeyboardMotion;
    md->itsAngularVelocity = {0.0, 0.0, 0.0};
    md->itsSpinIsTheStartingOne = false;
    md->itsRedrawNeeded = true;
    const Isometry &q = md->itsOrientation;
    if (q.a == aTarget.a && q.b == aTarget.b && q.c == aTarget.c && q.d == aTarget.d) {
        k.itsViewIsTurning = false;  // already there
        return;
    }
    k.itsTurnStart = md->itsOrientation;
    k.itsTurnEnd = aTarget;
    k.itsTurnElapsedTime = 0.0;
    k.itsViewIsTurning = true;
}

}  // namespace

Isometry InterpolateIsometries(const Isometry &aStart, const Isometry &anEnd, double a)
{
    Isometry e = anEnd;
    double theDot = aStart.a * e.a + aStart.b * e.b + aStart.c * e.c + aStart.d * e.d;
    if (theDot < 0.0) {
        e = {-e.a, -e.b, -e.c, -e.d};  // the same rotation, the shorter way
        theDot = -theDot;
    }
    double u = 1.0 - a, v = a;
    if (theDot < 0.9999) {
        const double theAngle = std::acos(theDot);
        const double theSin = std::sin(theAngle);
        u = std::sin((1.0 - a) * theAngle) / theSin;
        v = std::sin(a * theAngle) / theSin;
    }
    Isometry q = {u * aStart.a + v * e.a, u * aStart.b + v * e.b, u * aStart.c + v * e.c,
        u * aStart.d + v * e.d};
    const double theLength = std::sqrt(q.a * q.a + q.b * q.b + q.c * q.c + q.d * q.d);
    return {q.a / theLength, q.b / theLength, q.c / theLength, q.d / theLength};
}

void GetBallKeyMotion(BallKey aKey, double *aMotionX, double *aMotionY)
{
    *aMotionX = aKey == BallKeyRight ? 1.0 : aKey == BallKeyLeft ? -1.0 : 0.0;
    *aMotionY = aKey == BallKeyUp ? 1.0 : aKey == BallKeyDown ? -1.0 : 0.0;
}

void HandleBallKey(ModelData *md, BallKey aKey)
{
    if (md->itsGestures.itsDragInProgress || md->itsMazeSize < 2 || md->itsMazeIsSolved)
        return;
    KeyboardMotion &k = md->itsGestures.itsKeyboardMotion;
    if (k.itsBallIsGliding) {
        k.itsHasNextBallKey = true;
        k.itsNextBallKey = aKey;
        return;
    }
    StartGlide(md, aKey);
}

void HandleTurnKey(ModelData *md, TurnKey aKey)
{
    if (md->itsGestures.itsDragInProgress)
        return;

    // The turn that carries the maze's front right, left, up or down, in view
    // space (i about z, j about x, k about y).
    const double s = kQuarterTurnSin, c = kQuarterTurnSin;
    Isometry theDelta = {1.0, 0.0, 0.0, 0.0};
    switch (aKey) {
        case TurnKeyRight:
            theDelta = {c, 0.0, 0.0, s};
            break;
        case TurnKeyLeft:
            theDelta = {c, 0.0, 0.0, -s};
            break;
        case TurnKeyUp:
            theDelta = {c, 0.0, -s, 0.0};
            break;
        case TurnKeyDown:
            theDelta = {c, 0.0, s, 0.0};
            break;
    }

    // On from where a turn under way is going, so quick presses add up.
    const KeyboardMotion &k = md->itsGestures.itsKeyboardMotion;
    Isometry theTurned = k.itsViewIsTurning ? k.itsTurnEnd : md->itsOrientation;
    ComposeIsometries(GeometrySpherical, &theTurned, &theDelta, &theTurned);
    Isometry theTarget;
    FindNearestAxisAlignedOrientation(theTurned, &theTarget);
    StartTurn(md, theTarget);
}

void HandleSnapKey(ModelData *md)
{
    if (md->itsGestures.itsDragInProgress)
        return;
    Isometry theTarget;
    FindNearestAxisAlignedOrientation(md->itsOrientation, &theTarget);
    StartTurn(md, theTarget);
}

void AdvanceKeyboardMotion(ModelData *md, double aStep)
{
    if (md->itsGestures.itsKeyboardMotion.itsBallIsGliding)
        AdvanceGlide(md, aStep);
    if (md->itsGestures.itsKeyboardMotion.itsViewIsTurning)
        AdvanceTurn(md, aStep);
}

bool KeyboardMotionIsRunning(const GestureData *aGestures)
{
    return aGestures->itsKeyboardMotion.itsBallIsGliding
        || aGestures->itsKeyboardMotion.itsViewIsTurning;
}

void FinishKeyboardMotion(ModelData *md)
{
    KeyboardMotion &k = md->itsGestures.itsKeyboardMotion;
    k.itsHasNextBallKey = false;
    if (k.itsBallIsGliding) {
        if (md->itsSlider.itsPlacement == SliderOnEdge)
            LandBall(md);
        k.itsBallIsGliding = false;
    }
    k.itsViewIsTurning = false;
}
