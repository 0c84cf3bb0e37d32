// SPDX-License-Identifier: GPL-3.0-or-later
// The window's frame, as opposed to RenderFrame's full picture that every
// capture draws. The window itself is single-sampled; the full picture is
// drawn in multisampled buffers of its own (made when a maze is first drawn,
// not before the first frame) and resolved onto the window. While the
// picture moves on a renderer that cannot keep the pace at full detail, the
// frame is drawn straight onto the window, without multisampling and with
// the lighter tube and nodes and cheaper programs (flat surfaces lit at
// their vertices); the frame after the motion ends is full again.
// While only the first maze's ball pulses, the kept picture is reused and
// just the ball is drawn again. The window's frames alone show the hint and
// the blink (KesmorHighlights.h); between two of their flashes the kept
// picture is shown again. Needs the model locked and the context current.
#pragma once

#include "KesmorGraphicsData.h"
#include "KesmorModelData.h"

#include <epoxy/gl.h>

// The picture turns, is dragged, or moves by the keys (a glide, a turn):
// what the lighter detail is for.
bool IsPictureMoving(const ModelData *md);

// Draws into the framebuffer bound now (the window's). aLastFrameSeconds:
// how long the previous frame took, drawing and presenting, 0 if unknown;
// aRefreshRate: the display's frames per second, 0 if unknown;
// aMultisamplingWanted: whether the full picture is antialiased;
// aPixelsWanted: the window can put a pulse frame's square on itself from
// memory (GetLastWindowFramePixels), so such a frame need make no GL pass.
// Reads the model but for one more frame's request (itsRedrawNeeded), which
// a light frame leaves; draws with g.
ErrorText RenderWindowFrame(ModelData *md, GraphicsDataGL *g, unsigned int aWidth,
    unsigned int aHeight, double aLastFrameSeconds, double aRefreshRate, bool aMultisamplingWanted,
    bool aPixelsWanted = false);

// What the last RenderWindowFrame drew.
FrameKind GetLastWindowFrameKind(const GraphicsDataGL *g);

// The part of the window the last RenderWindowFrame changed (x, y, width,
// height, y growing upwards): true when only that part needs presenting.
bool GetLastWindowFrameDamage(const GraphicsDataGL *g, int aSquare[4]);

// When the last RenderWindowFrame was asked for pixels and drew none: its
// damage square's pixels, 0xAARRGGBB words, rows upwards, which the window
// must put there itself (its framebuffer does not hold them). Else null.
const uint32_t *GetLastWindowFramePixels(const GraphicsDataGL *g);

// Deletes the window's buffers and zeroes their names; safe to repeat.
void ShutDownWindowBuffers(GraphicsDataGL *g);
