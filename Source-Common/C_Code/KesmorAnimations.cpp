// SPDX-License-Identifier: GPL-3.0-or-later
#include "KesmorAnimations.h"

#include "TarvexFailures.h"
#include "TarvexRotations.h"

namespace {

const double kGoalFlashDuration = 0.09817477042468103;  // π/32

}  // namespace

void SimulationBegin(ModelData *md, SimulationType aSimulation)
{
    if (md->itsSimulation != SimulationNone)
        ErrorMessage(u"A new simulation is trying to begin while an old one is still active.",
            u"Internal Error in SimulationBegin()");

    md->itsSimulation = aSimulation;
    md->itsSimulationElapsedTime = 0.0;
    // A step of no time, as every frame's; it also answers a redraw request.
    AdvanceSpinAndSimulation(md, 0.0);
    md->itsRedrawNeeded = false;
}

void SimulationEnd(ModelData *md)
{
    md->itsSimulation = SimulationNone;
    md->itsSimulationElapsedTime = 0.0;
}

// Only a running pulse reacts, so later grabs neither restart the flash nor disturb one under way.
// SimulationEnd must come first, because SimulationBegin reports an internal error while any
// simulation is still set.
void SimulationSliderGrabbed(ModelData *md)
{
    if (md->itsSimulation == SimulationPulseSlider) {
        SimulationEnd(md);
        SimulationBegin(md, SimulationFlashGoal);
    }
}

// The clock is advanced before the test for the flash's end, so the step that reaches π/32 s also
// clears the simulation. The clock runs on with no simulation set; SimulationBegin and
// SimulationEnd put it back to 0.
void AdvanceSpinAndSimulation(ModelData *md, double aStep)
{
    md->itsSimulationElapsedTime += aStep;

    Isometry theIncrement;
    MakeIsometryFromVelocity(GeometrySpherical, &md->itsAngularVelocity, &theIncrement, aStep);
    ComposeIsometries(GeometrySpherical, &md->itsOrientation, &theIncrement, &md->itsOrientation);

    // Only the flash ends by time. The pulse has no limit here and runs until
    // SimulationSliderGrabbed or SimulationEnd stops it.
    if (md->itsSimulation == SimulationFlashGoal
        && md->itsSimulationElapsedTime >= kGoalFlashDuration) {
        md->itsSimulation = SimulationNone;
        md->itsSimulationElapsedTime = 0.0;
    }
}
