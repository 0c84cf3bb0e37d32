// SPDX-License-Identifier: GPL-3.0-or-later
// The per-frame step: the maze's spin, the timed animations
// (KesmorAnimations.h), the keys' glides and turns (KesmorKeyboard.h) and the
// hint and the blink (KesmorHighlights.h). It calls their steps; none of them
// calls back.
#pragma once

#include "KesmorAnimations.h"
#include "KesmorModelData.h"

void SimulationUpdate(ModelData *md, double anElapsedTime);
bool SimulationWantsUpdates(ModelData *md);

// The time from one frame to the next, for a view of aWidth × aHeight pixels
// on a display of aRefreshRate: one refresh, except while the model's own slow
// starting spin is all that moves, which is drawn only as often as it shows
// (about kSpinStepPixels between two frames, at least 15 frames a second).
// The next frame's step of that spin is held to kSpinLargestStepPixels, so a
// late wake slows the spin a little instead of showing as a jump: 1.5 px would.
constexpr double kSpinStepPixels = 1.45;
constexpr double kSpinLargestStepPixels = 1.49;
double SimulationFrameInterval(
    ModelData *md, unsigned int aWidth, unsigned int aHeight, double aRefreshRate);
