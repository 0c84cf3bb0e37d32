// SPDX-License-Identifier: GPL-3.0-or-later
// The game from the keyboard, in the terms of the mouse: a ball key moves the
// ball one edge, chosen by the drag's rule (the edge whose picture best
// follows the key's screen direction), gliding along it and released at the
// node as a mouse release is; a turn key turns the maze a quarter turn about
// a screen axis, and the snap key eases it onto the nearest of the 24
// square-on views. The glide and the turn are played out by
// AdvanceKeyboardMotion, a part of the per-frame step.
//
// All functions run with the model data locked. While a mouse drag is in
// progress the keys do nothing; a mouse press ends what the keys set going.
#pragma once

#include "KesmorModelData.h"

// The ball keys' glide, in edges per second: fast enough for a long path,
// slow enough to be seen.
constexpr double kBallKeyGlideSpeed = 5.0;

// A quarter turn of the maze about a screen axis, named by the way the
// maze's front moves.
typedef enum : int32_t {
    TurnKeyLeft = 0,
    TurnKeyRight = 1,
    TurnKeyUp = 2,
    TurnKeyDown = 3
} TurnKey;

// Glides the ball one edge. Pressed during a glide, the key is kept and taken
// at the glide's end (a later one replaces it). Nothing happens without a
// track that way, on a solved maze, or without a maze.
void HandleBallKey(ModelData *md, BallKey aKey);
// Stops any spin and eases the maze a quarter turn on from where it is
// turning to, onto a square-on view.
void HandleTurnKey(ModelData *md, TurnKey aKey);
// Stops any spin and eases the maze onto the nearest square-on view.
void HandleSnapKey(ModelData *md);

// One frame's step of the glide and the turn (aStep in seconds).
void AdvanceKeyboardMotion(ModelData *md, double aStep);
bool KeyboardMotionIsRunning(const GestureData *aGestures);
inline bool KeyboardMotionIsRunning(const ModelData *md)
{
    return KeyboardMotionIsRunning(&md->itsGestures);
}
// For a mouse press: a glide lands on its node at once, with the release
// rules; a kept key is dropped; a turn stops where it is.
void FinishKeyboardMotion(ModelData *md);

// The point a (0 to 1) of the way from aStart to anEnd at an even pace, as
// a unit quaternion, along the shorter of the two ways between the
// rotations they stand for, whatever their signs.
Isometry InterpolateIsometries(const Isometry &aStart, const Isometry &anEnd, double a);

// The screen direction of a ball key on the frame plane (w keys: none).
void GetBallKeyMotion(BallKey aKey, double *aMotionX, double *aMotionY);
