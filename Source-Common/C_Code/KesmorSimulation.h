// SPDX-License-Identifier: GPL-3.0-or-later
// The per-frame step of the maze's spin and of the timed animations
// ("simulations") that colour the ball and the goal.
//
// SimulationPulseSlider: the ball fades to white and back every 2π/32 s, from
// the first maze of a run until the ball is first grabbed.
// SimulationFlashGoal: the goal flashes white once, for π/32 s, from that grab.
// The hint and the blink (KesmorHighlights.h) run beside these, stepped here too.
#pragma once

#include "KesmorModelData.h"

void SimulationBegin(ModelData *md, SimulationType aSimulation);
void SimulationEnd(ModelData *md);
void SimulationUpdate(ModelData *md, double anElapsedTime);
bool SimulationWantsUpdates(ModelData *md);
void SimulationSliderGrabbed(ModelData *md);

// The time from one frame to the next, for a view of aWidth × aHeight pixels
// on a display of aRefreshRate: one refresh, except while the model's own slow
// starting spin is all that moves, which is drawn only as often as it shows
// (about kSpinStepPixels between two frames, at least 15 frames a second):
// under the 1.5 px that would show as a jump, with room for a late wake.
constexpr double kSpinStepPixels = 1.4;
double SimulationFrameInterval(
    ModelData *md, unsigned int aWidth, unsigned int aHeight, double aRefreshRate);
