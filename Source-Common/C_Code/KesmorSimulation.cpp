// SPDX-License-Identifier: GPL-3.0-or-later
#include "KesmorSimulation.h"

#include "KesmorKeyboard.h"
#include "TarvexFailures.h"
#include "TarvexRotations.h"

namespace {

// A frame after a long pause (a stall, a debugger) must not jump the picture.
const double kMaxFrameStep = 0.1;

// Slightly less than kMaxFrameStep, so a single longest step already finishes the flash.
const double kGoalFlashDuration = 0.09817477042468103;  // π/32

}  // namespace

void SimulationBegin(ModelData *md, SimulationType aSimulation)
{
    if (md->itsSimulation != SimulationNone)
        ErrorMessage(u"A new simulation is trying to begin while an old one is still active.",
            u"Internal Error in SimulationBegin()");

    md->itsSimulation = aSimulation;
    md->itsSimulationElapsedTime = 0.0;
    // A step of zero length moves nothing but still clears itsRedrawNeeded, so a caller that wants
    // a redraw sets the flag afterwards, as HandleMouseDown does.
    SimulationUpdate(md, 0.0);
}

void SimulationEnd(ModelData *md)
{
    md->itsSimulation = SimulationNone;
    md->itsSimulationElapsedTime = 0.0;
}

void SimulationUpdate(ModelData *md, double anElapsedTime)
{
    // A pause of 2 s counts as 0.1 s for spin, keys and animation alike.
    double theStep = anElapsedTime < kMaxFrameStep ? anElapsedTime : kMaxFrameStep;

    md->itsSimulationElapsedTime += theStep;

    Isometry theIncrement;
    // The velocity itself is left unchanged, so a spin does not slow down here.
    MakeIsometryFromVelocity(GeometrySpherical, &md->itsAngularVelocity, &theIncrement, theStep);
    ComposeIsometries(GeometrySpherical, &md->itsOrientation, &theIncrement, &md->itsOrientation);
    AdvanceKeyboardMotion(md, theStep);

    // Only the flash ends by itself: at 60 steps a second, the sixth brings 0.1 s and stops it.
    // The pulse runs until something ends it.
    if (md->itsSimulation == SimulationFlashGoal
        && md->itsSimulationElapsedTime >= kGoalFlashDuration) {
        md->itsSimulation = SimulationNone;
        md->itsSimulationElapsedTime = 0.0;
    }

    md->itsRedrawNeeded = false;
}

bool SimulationWantsUpdates(ModelData *md)
{
    // Written as != so that a component that is not a number counts as spinning.
    return md->itsAngularVelocity.x != 0.0 || md->itsAngularVelocity.y != 0.0
        || md->itsAngularVelocity.z != 0.0 || md->itsSimulation != SimulationNone
        || md->itsRedrawNeeded || KeyboardMotionIsRunning(md);
}

void SimulationSliderGrabbed(ModelData *md)
{
    if (md->itsSimulation == SimulationPulseSlider) {
        // Ending the pulse first keeps SimulationBegin from reporting an active simulation. Later
        // grabs find no pulse and start no flash.
        SimulationEnd(md);
        SimulationBegin(md, SimulationFlashGoal);
    }
}
