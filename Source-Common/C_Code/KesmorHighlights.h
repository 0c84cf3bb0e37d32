// SPDX-License-Identifier: GPL-3.0-or-later
// Two short animations of their own that help a player find their way, drawn
// in the picture only (the maze in the record is never changed): the hint,
// which flashes the next track from the ball toward the goal, and "show ball
// and goal", which blinks both. Neither touches the timed simulations
// (SimulationType); SimulationUpdate advances them and SimulationWantsUpdates
// asks for frames while one runs. A still picture with neither running is
// drawn exactly as without them.
#pragma once

#include "KesmorGraphicsData.h"
#include "KesmorModelData.h"

constexpr double kHintDuration = 1.0;  // seconds
constexpr double kBallAndGoalBlinkDuration = 1.0;

// Starts the hint's flash on the next track toward the goal; false, and no
// change, when there is none (no maze, the ball on the goal or held). A hint
// counts as help: the solve is then no best time.
bool StartHint(ModelData *md);
// Starts the ball's and the goal's blink; false with no maze.
bool StartBallAndGoalBlink(ModelData *md);
// Advances both by aStep seconds, ending each after its duration.
void AdvanceHighlights(ModelData *md, double aStep);
bool HighlightIsRunning(const ModelData *md);

// Each flashes on and off kHighlightFlashes times within its duration, lit
// first: the last stretch is unlit, so the picture ends exactly as it was.
constexpr int kHighlightFlashes = 3;
// Whether the hinted track, or the ball and the goal, show their highlight
// colour at this moment of the animation.
bool HintTrackIsLit(const ModelData *md);
bool BallAndGoalAreLit(const ModelData *md);
// Both into itsDrawnHighlights, which the drawing reads: each step of the
// highlights above ends with it.
void NoteHighlightsLit(ModelData *md);
// The same for the frame being drawn: only the window's frames show the
// highlights (KesmorWindowFrame.h); every capture draws the still picture.
bool HintTrackIsLitInFrame(const DrawnState *d, const GraphicsDataGL *g);
bool BallAndGoalAreLitInFrame(const DrawnState *d, const GraphicsDataGL *g);

// The colour a part flashes to: near black where aColor is light (the white
// of a solved goal too), white where it is dark, so that it stands out
// against the part's own colour. aHighlight may be aColor.
void GetHighlightColor(const double aColor[3], double aHighlight[4]);
