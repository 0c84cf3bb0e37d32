// SPDX-License-Identifier: GPL-3.0-or-later
// The camera and the maze's placement in a frame, with no GL in sight, so
// that the mouse's hit test and the tests can use the very numbers the
// renderer draws with.
//
// Camera: the eye sits kEyeDistance in front of the maze's centre (at z = −6
// in view-aligned coordinates, looking along +z); the frame plane is
// kFramePlaneDistance in front of the eye (z = −1.5), where the shorter side
// of the view spans ±kHalfShortSide. Frame coordinates put the grid's 0..n−1
// onto −1..1; the box walls stand at ±1.5.
#pragma once

#include "KesmorModelData.h"

constexpr double kEyeDistance = 6.0;
constexpr double kFramePlaneDistance = 4.5;
constexpr double kHalfShortSide = 1.5;

// Frame coordinates (after the maze's rotation) to clip coordinates for a
// framebuffer of aWidth × aHeight pixels; still valid for an empty one.
void MakeFrameProjection(unsigned int aWidth, unsigned int aHeight, Matrix4 aProjection);

// Grid coordinates to frame coordinates for a maze of aMazeSize ≥ 2.
void MakeMazeViewPlacement(unsigned int aMazeSize, Matrix4 aViewPlacement);

// Everything a frame needs before it draws: itsProjection always; with a maze
// (itsMazeSize ≥ 2) also itsOrientationMatrix and itsViewPlacement.
void SetUpFrameMatrices(ModelData *md, unsigned int aWidth, unsigned int aHeight);
