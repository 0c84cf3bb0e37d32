// SPDX-License-Identifier: GPL-3.0-or-later
// The maze's own drawing: the tracks and nodes, the ball (slider) and the
// goal, in the order a frame draws them. Each needs the graphics made and
// itsViewPlacement set for the maze; a maze of size 0 draws nothing.
#pragma once

#include "KesmorModelData.h"

void DrawTracks(ModelData *md);
void DrawSlider(ModelData *md);
void DrawGoal(ModelData *md);
