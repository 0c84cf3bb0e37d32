// SPDX-License-Identifier: GPL-3.0-or-later
// Off-screen pictures: drawing a frame into a framebuffer of any size and
// reading its pixels back, and turning the rows over.
//
// Pixel buffers hold width × height pixels of 4 bytes (R, G, B, A, alpha
// premultiplied as the shaders wrote it), rows tightly packed. Where nothing
// was drawn the pixel is (0, 0, 0, 0).
#pragma once

#include "TarvexTypes.h"

struct ModelData;  // the game's record, handed to the render function unread

typedef ErrorText (*RenderFunction)(ModelData *md, unsigned int aWidth, unsigned int aHeight);

// Draws with aRender into a new framebuffer of aWidth × aHeight (multisampled
// when allowed and wanted, with a depth buffer when wanted) and reads it into
// aBuffer, bottom row first. The render function's own error is ignored.
// The framebuffer bound before is bound again in every case.
ErrorText RenderImageToBufferAllowing(ModelData *md, bool aMultisamplingAvailable,
    bool aMultisamplingWanted, bool aDepthBufferWanted, RenderFunction aRender, uint32_t aWidth,
    uint32_t aHeight, uint8_t *aBuffer);
// Capabilities: the game's GraphicsCapabilities, whose flag it reads by name.
template <typename Capabilities>
inline ErrorText RenderImageToBuffer(ModelData *md, const Capabilities *aCapabilities,
    bool aMultisamplingWanted, bool aDepthBufferWanted, RenderFunction aRender, uint32_t aWidth,
    uint32_t aHeight, uint8_t *aBuffer)
{
    return RenderImageToBufferAllowing(md, aCapabilities->itsMultisamplingAvailable,
        aMultisamplingWanted, aDepthBufferWanted, aRender, aWidth, aHeight, aBuffer);
}

// Reverses the order of the rows in place (aWidth 32-bit pixels per row).
void FlipImageVertically(uint32_t aWidth, uint32_t aHeight, uint32_t *aPixels);
