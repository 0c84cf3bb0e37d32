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
void SnapSliderToNode(SliderPosition *aSlider, unsigned int aMazeSize, double aTolerance);
void ReleaseSlider(ModelData *md);
void Set4DShearFactor(ModelData *md, double aFactor);
