// SPDX-License-Identifier: GPL-3.0-or-later
// The maze's own drawing: the tracks and nodes, the ball (slider) and the
// goal, in the order a frame draws them, and the hint over them all. Each needs the graphics made
// and itsViewPlacement set for the maze; a maze of size 0 draws nothing.
#pragma once

#include "KesmorDrawnState.h"
#include "KesmorGraphicsData.h"

void DrawTracks(const DrawnState *d, GraphicsDataGL *g);
void DrawSlider(const DrawnState *d, GraphicsDataGL *g);
void DrawGoal(const DrawnState *d, GraphicsDataGL *g);

// The hinted track in its flash colour while it is lit in a window's frame
// (KesmorHighlights.h), drawn over everything before it without the depth
// test, so that it shows where the ball or other tracks would hide it (a
// w-track is often shorter than the ball's radius). Needs itsViewPlacement
// for the maze; leaves itsObjectPlacement as it found it.
void DrawHint(const DrawnState *d, GraphicsDataGL *g);
