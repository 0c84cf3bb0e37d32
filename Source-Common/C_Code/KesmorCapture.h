// SPDX-License-Identifier: GPL-3.0-or-later
// The game's picture off screen, for Copy and Save: RenderFrame into a pixel
// buffer, a large picture in strips so that its multisampled buffers stay
// small.
#pragma once

#include "KesmorDrawnState.h"
#include "KesmorGraphicsData.h"

// The most pixels one strip of a capture has: 4096 × 1024, whose 4×
// multisampled colour and depth take 64 MiB each. A picture up to this size
// (2048 × 2048, a screen's) is drawn whole, as before; smaller strips would
// save memory but no time.
constexpr uint64_t kCaptureStripPixels = 4096u * 1024u;

// The strip function of RenderImageToBuffer: the strip the next frames draw
// into g's itsCaptureStrip, or none.
void SetCaptureStrip(GraphicsDataGL *g, const ImageStrip *aStrip);

// The current picture, aWidth × aHeight, into aBuffer bottom row first or
// as anOrder says (RenderImageToBuffer, multisampled when the GL allows);
// with a null buffer only the size is checked.
ErrorText RenderFrameToBuffer(const DrawnState *d, GraphicsDataGL *g, bool aDepthBufferWanted,
    uint32_t aWidth, uint32_t aHeight, uint8_t *aBuffer, const ImageRows &anOrder = ImageRows {});
