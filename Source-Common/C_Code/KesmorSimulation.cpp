// SPDX-License-Identifier: GPL-3.0-or-later
#include "KesmorSimulation.h"

#include "KesmorAnimations.h"
#include "KesmorFrameMatrices.h"
#include "KesmorHighlights.h"
#include "KesmorKeyboard.h"
#include "TarvexRotations.h"

#include <algorithm>
#include <cmath>

namespace {

// A frame after a long pause (a stall, a debugger) must not jump the picture.
const double kMaxFrameStep = 0.1;

// The longest time between two frames of the slow spin: slower still would
// look like a stutter rather than a motion.
const double kLongestSpinFrameInterval = 1.0 / 15.0;
const double kEmptyViewFrameInterval = 1.0;

// Nothing moves but the spin the model started with, untouched: the one
// motion drawn at a lower rate.
bool OnlyTheStartingSpinMoves(const ModelData *md)
{
    return md->itsSpinIsTheStartingOne && md->itsSimulation == SimulationNone
        && !md->itsGestures.itsDragInProgress && !KeyboardMotionIsRunning(md);
}

}  // namespace

void SimulationUpdate(ModelData *md, double anElapsedTime)
{
    double theStep = anElapsedTime < kMaxFrameStep ? anElapsedTime : kMaxFrameStep;

    // The paced starting spin is all that moves (the limit is cleared
    // otherwise): its step alone is held to what the last interval planned.
    const double theLongest = md->itsStartingSpinLongestStep;
    const bool theSpinIsPaced = theLongest > 0.0 && OnlyTheStartingSpinMoves(md);
    AdvanceSpinAndSimulation(md, theSpinIsPaced ? std::min(theStep, theLongest) : theStep);
    AdvanceKeyboardMotion(md, theStep);
    AdvanceHighlights(md, theStep);

    md->itsRedrawNeeded = false;
}

bool SimulationWantsUpdates(ModelData *md)
{
    // Written as != so that a component that is not a number counts as spinning.
    return md->itsAngularVelocity.x != 0.0 || md->itsAngularVelocity.y != 0.0
        || md->itsAngularVelocity.z != 0.0 || md->itsSimulation != SimulationNone
        || md->itsRedrawNeeded || KeyboardMotionIsRunning(md) || HighlightIsRunning(md);
}

double SimulationFrameInterval(
    ModelData *md, unsigned int aWidth, unsigned int aHeight, double aRefreshRate)
{
    const double theRefresh = aRefreshRate > 0.0 ? 1.0 / aRefreshRate : 1.0 / 60.0;
    md->itsStartingSpinLongestStep = 0.0;
    // Before the first maze the view is cleared and nothing in it moves,
    // whatever the spin: a frame a second is plenty, and a new maze wakes
    // the link at once. A frame that asks for the next (the first one, whose
    // graphics follow) still gets it at the next refresh.
    if (md->itsMazeSize < 2)
        return md->itsRedrawNeeded ? theRefresh : std::max(theRefresh, kEmptyViewFrameInterval);
    // Whatever the player set going, and every timed animation, keeps the
    // display's rate. A redraw request made elsewhere wakes the link sooner;
    // the one a light frame leaves for the frame after it waits its turn.
    if (!OnlyTheStartingSpinMoves(md))
        return theRefresh;

    const Vector3 &v = md->itsAngularVelocity;
    if (!std::isfinite(v.x + v.y + v.z))  // counted as spinning, and drawn as often
        return theRefresh;

    Isometry theIncrement, theNext;
    MakeIsometryFromVelocity(GeometrySpherical, &md->itsAngularVelocity, &theIncrement, theRefresh);
    ComposeIsometries(GeometrySpherical, &md->itsOrientation, &theIncrement, &theNext);
    const double theMotion =
        GetLargestScreenMotion(md, &md->itsOrientation, &theNext, aWidth, aHeight);
    // Within a fifteenth of a second the spin's motion grows in proportion to the time.
    const double theInterval = theRefresh * kSpinStepPixels / theMotion;
    if (!(theInterval > theRefresh))  // also a motion that is not a number
        return theRefresh;
    md->itsStartingSpinLongestStep = theRefresh * kSpinLargestStepPixels / theMotion;
    return std::min(theInterval, std::max(theRefresh, kLongestSpinFrameInterval));
}
