// SPDX-License-Identifier: GPL-3.0-or-later
// The colours of the w-levels, with no GL in sight. A palette is a colour map
// read at the level's hue position (GetLevelHue: 0 at w = 0, kTopLevelHue at
// w = n − 1), so that the nodes, which take a level's colour directly, and the
// w-tracks, which read the hue texture between two levels' positions, agree,
// and a track's blend passes through the colours between its two levels.
#pragma once

#include "KesmorModelData.h"

// The colour (RGBA, each 0 to 1) of aPalette at the hue position aHue. The
// hues are GetHueColor's; the colour-blind map runs from dark blue at 0 to
// light yellow at kTopLevelHue, and back down to dark blue at 1, so that the
// hue texture, which repeats, has no seam for its filters to blend across.
void GetPaletteColor(LevelPalette aPalette, double aHue, double aColor[4]);

// The colour of the w-level aW (fractional between levels) of a maze of
// aMazeSize ≥ 2: GetPaletteColor at GetLevelHue.
void GetLevelColor(LevelPalette aPalette, unsigned int aMazeSize, double aW, double aColor[4]);
