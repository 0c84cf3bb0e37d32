// SPDX-License-Identifier: GPL-3.0-or-later
// The game's picture into a pixel buffer, whole or in strips.
#include "KesmorCapture.h"

#include "KesmorRender.h"
#include "TarvexImage.h"

void SetCaptureStrip(ModelData *md, const ImageStrip *aStrip)
{
    md->itsCaptureStrip = aStrip != nullptr ? *aStrip : ImageStrip {0, 0, 0, 0};
}

ErrorText RenderFrameToBuffer(ModelData *md, bool aDepthBufferWanted, uint32_t aWidth,
    uint32_t aHeight, uint8_t *aBuffer, const ImageRows &anOrder)
{
    return RenderImageToBuffer(md, &md->itsGraphics.itsCapabilities, true, aDepthBufferWanted,
        &RenderFrame, aWidth, aHeight, aBuffer, &SetCaptureStrip, kCaptureStripPixels, anOrder);
}
