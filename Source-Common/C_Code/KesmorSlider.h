// SPDX-License-Identifier: GPL-3.0-or-later
// Moving the ball (the slider) along the maze's edges, and the 4D shear.
//
// Coordinates a point passes through: grid (node (x, y, z, w) at
// (x + s, y + s, z + s) with s = GetScaled4DShear of w), maze (each grid
// coordinate c becomes c·2/(n−1) − 1), view (maze point times the matrix of
// itsOrientation; the eye at z = −6 looking along +z), and the screen plane
// z = −1.5, where a view point is seen at 4.5/(z + 6)·(x, y).
#pragma once

#include "KesmorModelData.h"

// s = (w/(n−1))·2·shear − shear: −shear at w = 0, +shear at w = n−1.
double GetScaled4DShear(unsigned int aMazeSize, double a4DShear, double aW);

void GetSliderPosition(ModelData *md, Vector4 *aPosition);
void DragSliderFromNode(ModelData *md, const Vector4 *aMousePoint);
void DragSliderAlongEdge(ModelData *md, const Vector4 *aMousePoint);
void SnapSliderToNode(SliderPosition *aSlider, unsigned int aMazeSize, double aTolerance);
void ReleaseSlider(ModelData *md);
void Set4DShearFactor(ModelData *md, double aFactor);
