// SPDX-License-Identifier: GPL-3.0-or-later
// A game's progress beside the maze: the moves the ball has made, the nodes
// it went through (for undo and redo), the clock from the first move to the
// solve, restart, and the hint's next track toward the goal.
//
// A move is one edge the ball passes, by the mouse or the keys; undo takes
// one back and redo makes it again. The clock counts only while the game is
// played (not paused by the shell: inactive, minimised, a panel up) between
// the first move and the solve. Times are the caller's seconds on any steady
// clock; nothing here reads a clock, so the rules run on a scripted one.
#pragma once

#include "KesmorModelData.h"

// Starts a maze's progress afresh: no moves, the clock not started, the ball's
// node the path's first. ResetMaze and RestartMaze call it.
void ResetProgress(ModelData *md);

// Called wherever the ball may have settled on a node: a node other than the
// path's current one adds the move(s) that reach it and drops the redo steps.
void NoteBallPlace(ModelData *md);

// The maze is solved when the ball rests on the goal's node: the solved sound
// plays once, and the pads rumble for kSolvedRumbleMilliseconds. ReleaseSlider calls it, and so
// does a redo onto the goal.
const uint32_t kSolvedRumbleMilliseconds = 250;
void SolveIfBallIsOnGoal(ModelData *md);

// Undo and redo: the ball steps back or forth along the nodes it went through;
// a running glide lands first. False, and no change, when there is no step
// that way or a drag holds the ball. Undoing the winning move unsolves the
// maze; redoing it solves it again as a release on the goal does.
bool UndoMove(ModelData *md);
bool RedoMove(ModelData *md);
bool CanUndoMove(const ModelData *md);
bool CanRedoMove(const ModelData *md);

// The same maze and view with the ball back on its first node: not solved,
// no moves, the clock reset.
void RestartMaze(ModelData *md);

// The next node from aFrom toward aTo along the maze's tree: the edge's
// direction, and whether it goes up (forward) in that coordinate. False when
// the two are the same node.
bool FindNextStepToward(
    const ModelData *md, MazePoint aFrom, MazePoint aTo, unsigned int *aDirection, bool *aForward);

// Marks that a hint or an undo helped: the solve then counts, but is no best time.
void NoteAssistance(ModelData *md);

// The clock. UpdateProgressClock is called after every change to the model
// (the view does at each unlock): it starts the clock at the first move and
// stops it at the solve (and goes on if an undo unsolves the maze).
void UpdateProgressClock(ModelData *md, double aNow);
void SetProgressClockPaused(ModelData *md, bool aPaused, double aNow);
double GetProgressClockSeconds(const ModelData *md, double aNow);
bool ProgressClockIsRunning(const ModelData *md);

// After every change to the model (the view calls it at each unlock, on the
// unlocking thread): runs the clock, and says whether anything the control
// panel shows or its commands depend on changed since the last call (the
// moves, the undo path, help used, the solve, the clock starting or
// stopping, the maze's size, a key's glide starting or landing), so the
// shell refreshes the panel and its commands only then.
bool NoteModelChange(ModelData *md, double aNow);
