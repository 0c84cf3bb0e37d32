// SPDX-License-Identifier: GPL-3.0-or-later
// The timed animations ("simulations") that colour the ball and the goal:
// their start and end, the first grab of the ball that turns one into the
// other, and their step with each frame (KesmorSimulation.h), with the spin's.
//
// SimulationPulseSlider: the ball fades to white and back every 2π/32 s, from
// the first maze of a run until the ball is first grabbed.
// SimulationFlashGoal: the goal flashes white once, for π/32 s, from that grab.
#pragma once

#include "KesmorModelData.h"

void SimulationBegin(ModelData *md, SimulationType aSimulation);
void SimulationEnd(ModelData *md);
void SimulationSliderGrabbed(ModelData *md);

// The spin and the running simulation advanced by aStep seconds (at most a
// frame's longest step); the goal's flash ends here. SimulationBegin runs it
// with no time, as the frame's step does with the frame's time.
void AdvanceSpinAndSimulation(ModelData *md, double aStep);
