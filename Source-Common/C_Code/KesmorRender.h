// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing one frame of the game into whatever framebuffer is bound: the
// maze's own parts (KesmorMazeDrawing.h), then the white box around them.
#pragma once

#include "KesmorDrawnState.h"
#include "KesmorGraphicsData.h"
#include "KesmorMazeDrawing.h"

#include <epoxy/gl.h>

// Clears to transparent black and draws tracks, nodes, ball, goal and box,
// and over them the hint's flash in a window's frame.
// An incomplete framebuffer is skipped silently; GL errors come back as text.
ErrorText RenderFrame(
    const DrawnState *d, GraphicsDataGL *g, unsigned int aWidth, unsigned int aHeight);

// The box's five walls, open toward the viewer; needs itsViewPlacement to be
// the identity.
void DrawBox(GraphicsDataGL *g);
