// SPDX-License-Identifier: GPL-3.0-or-later
// TIFF data in memory, made with libtiff: 8 bits × 4 samples, RGB with
// associated (premultiplied) alpha, LZW, the first row the top of the picture.
#pragma once

#include <cstdint>
#include <vector>

// aPixels: aWidth × aHeight RGBA pixels, top row first, rows tightly packed.
// Replaces the contents of *aTIFF; false (and *aTIFF empty) when libtiff fails,
// and at once, without reading a pixel, for a size of 0 or one whose
// 4 × aWidth × aHeight bytes no buffer could hold.
// Strips are compressed on up to aThreadCount threads (0: one per core); the
// data is the same for any count.
bool EncodeTIFF(const uint8_t *aPixels, uint32_t aWidth, uint32_t aHeight,
    std::vector<uint8_t> *aTIFF, unsigned int aThreadCount = 0);
