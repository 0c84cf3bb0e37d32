// SPDX-License-Identifier: GPL-3.0-or-later
// The game's picture into a pixel buffer, whole or in strips.
#include "KesmorCapture.h"

#include "KesmorRender.h"
#include "TarvexImage.h"

namespace {

// What the capture's render and strip functions are handed.
struct Capture {
    const DrawnState *itsDrawing;
    GraphicsDataGL *itsGraphics;
};

ErrorText RenderCapture(void *aCapture, unsigned int aWidth, unsigned int aHeight)
{
    const Capture *c = (const Capture *)aCapture;
    return RenderFrame(c->itsDrawing, c->itsGraphics, aWidth, aHeight);
}

void SetStripOfCapture(void *aCapture, const ImageStrip *aStrip)
{
    SetCaptureStrip(((const Capture *)aCapture)->itsGraphics, aStrip);
}

}  // namespace

void SetCaptureStrip(GraphicsDataGL *g, const ImageStrip *aStrip)
{
    g->itsCaptureStrip = aStrip != nullptr ? *aStrip : ImageStrip {0, 0, 0, 0};
}

ErrorText RenderFrameToBuffer(const DrawnState *d, GraphicsDataGL *g, bool aDepthBufferWanted,
    uint32_t aWidth, uint32_t aHeight, uint8_t *aBuffer, const ImageRows &anOrder)
{
    Capture theCapture = {d, g};
    return RenderImageToBuffer(&theCapture, &g->itsCapabilities, true, aDepthBufferWanted,
        &RenderCapture, aWidth, aHeight, aBuffer, &SetStripOfCapture, kCaptureStripPixels, anOrder);
}
