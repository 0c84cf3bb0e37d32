// SPDX-License-Identifier: GPL-3.0-or-later
// Off-screen pictures: drawing a frame into a framebuffer of any size and
// reading its pixels back, and turning the rows over.
//
// Pixel buffers hold width × height pixels of 4 bytes (R, G, B, A, alpha
// premultiplied as the shaders wrote it), rows tightly packed. Where nothing
// was drawn the pixel is (0, 0, 0, 0).
#pragma once

#include "TarvexTypes.h"

#include <functional>

// aScene: the caller's, handed to the render and strip functions unread.
typedef ErrorText (*RenderFunction)(void *aScene, unsigned int aWidth, unsigned int aHeight);

// One horizontal strip of a larger picture: its rows itsFirstRow to
// itsFirstRow + itsRowCount − 1, counted from the bottom, of a picture of
// itsWidth × itsHeight. All 0: no strip, the render draws whole pictures.
typedef struct {
    uint32_t itsWidth, itsHeight;
    uint32_t itsFirstRow, itsRowCount;
} ImageStrip;

// Tells the game that the render calls that follow draw aStrip of a larger
// picture into a framebuffer of the strip's size; null ends that.
typedef void (*StripFunction)(void *aScene, const ImageStrip *aStrip);

// The order of a picture's rows in its buffer and who is told of them: with
// itsTopRowFirst the buffer ends top row first, each strip turned over as it
// is read (no pass over the whole picture after it); itsRowsRead, when set,
// is told after each strip, on the drawing thread, which rows of the buffer
// (counted from its first row) are now final, so that a thread may take
// them while the next strip is drawn.
struct ImageRows {
    bool itsTopRowFirst = false;
    std::function<void(uint32_t aFirstRow, uint32_t aRowCount)> itsRowsRead;
};

// Draws with aRender into a new framebuffer of aWidth × aHeight (multisampled
// when allowed and wanted, with a depth buffer when wanted) and reads it into
// aBuffer, bottom row first unless anOrder says otherwise. The render
// function's own error is ignored.
// The framebuffer bound before is bound again in every case.
// With aSetStrip, a picture of more than aStripPixels pixels is drawn strip
// by strip into a framebuffer of a strip's size, aSetStrip telling the game
// each strip before aRender draws it (the size limit stays the whole
// picture's); smaller pictures are drawn whole.
ErrorText RenderImageToBufferAllowing(void *aScene, bool aMultisamplingAvailable,
    bool aMultisamplingWanted, bool aDepthBufferWanted, RenderFunction aRender, uint32_t aWidth,
    uint32_t aHeight, uint8_t *aBuffer, StripFunction aSetStrip = nullptr,
    uint64_t aStripPixels = 0, const ImageRows &anOrder = ImageRows {});
// Capabilities: the game's GraphicsCapabilities, whose flag it reads by name.
template <typename Capabilities>
inline ErrorText RenderImageToBuffer(void *aScene, const Capabilities *aCapabilities,
    bool aMultisamplingWanted, bool aDepthBufferWanted, RenderFunction aRender, uint32_t aWidth,
    uint32_t aHeight, uint8_t *aBuffer, StripFunction aSetStrip = nullptr,
    uint64_t aStripPixels = 0, const ImageRows &anOrder = ImageRows {})
{
    return RenderImageToBufferAllowing(aScene, aCapabilities->itsMultisamplingAvailable,
        aMultisamplingWanted, aDepthBufferWanted, aRender, aWidth, aHeight, aBuffer, aSetStrip,
        aStripPixels, anOrder);
}

// The rows of each strip when a picture of aWidth × aHeight is drawn in
// strips of at most aStripPixels pixels (at least one row); aHeight when it
// is drawn whole.
uint32_t GetStripRows(uint32_t aWidth, uint32_t aHeight, uint64_t aStripPixels);

// Reverses the order of the rows in place (aWidth 32-bit pixels per row).
void FlipImageVertically(uint32_t aWidth, uint32_t aHeight, uint32_t *aPixels);
