// SPDX-License-Identifier: GPL-3.0-or-later
// Moving the ball (the slider) along the maze's edges, and the setter of the
// 4D shear. The spaces, the shear of a w-level and the shear's limits are in
// KesmorFrameMatrices.h, which every user of the slider needs as well.
#pragma once

#include "KesmorFrameMatrices.h"
#include "KesmorModelData.h"

void GetSliderPosition(ModelData *md, Vector4 *aPosition);
void DragSliderFromNode(ModelData *md, const Vector4 *aMousePoint);
void DragSliderAlongEdge(ModelData *md, const Vector4 *aMousePoint);
// The rule that picks an edge for a motion, shared by the mouse and the keys.
// The unit screen direction of a step along each direction 0..3 from the
// ball's place (a direction seen end-on has no screen direction and stays as
// the projection left it).
void GetSliderScreenDirections(ModelData *md, double aDirections[4][2]);
// The edge at the ball's node whose picture best follows the motion
// (aMotionX, aMotionY) on the screen plane; false when no edge's picture has
// a positive component along it.
bool ChooseSliderEdge(
    ModelData *md, double aMotionX, double aMotionY, unsigned int *aDirection, bool *aForward);
// Puts a ball at a node onto the edge from it: forward at distance 0, backward
// at distance 1 from the node below. False, and no change, for an edge
// backward from coordinate 0.
bool PutSliderOnEdge(SliderPosition *aSlider, unsigned int aDirection, bool aForward);
void SnapSliderToNode(SliderPosition *aSlider, unsigned int aMazeSize, double aTolerance);
void ReleaseSlider(ModelData *md);
void Set4DShearFactor(ModelData *md, double aFactor);
