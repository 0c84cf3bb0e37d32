// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes EncodeTIFF's size inputs and pixel bytes. Bytes 0-3 and 4-7 are the
// width and the height (little-endian), byte 8 the thread count (its low four
// bits) and whether a large picture is allowed (its high four bits all set),
// and the rest the pixels, repeated to fill the buffer.
//
// EncodeTIFF cannot know its buffer's length, so it is handed exactly
// 4 × w × h bytes on the heap (AddressSanitizer sees any read past them).
// Sizes too large for that here are folded into the ones that fit, except
// a zero side and sizes no buffer could hold: those must be refused with no
// output, and without reading past the single pixel they are given.
// A success must read back with libtiff as exactly the pixels handed in, and
// give the same bytes on one thread as on several.
#include "ReadTIFF.h"
#include "TarvexTIFF.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// Past 2 MiB a picture has eight strips of 256 KiB and is cut into bands;
// most runs stay small, so that many sizes are tried.
constexpr uint64_t kMostBytes = 9u << 18;
constexpr uint64_t kMostSmallBytes = 64u << 10;

uint32_t Word(const uint8_t *aData)
{
    return (uint32_t)aData[0] | (uint32_t)aData[1] << 8 | (uint32_t)aData[2] << 16
        | (uint32_t)aData[3] << 24;
}

void ExpectRefusal(uint32_t aWidth, uint32_t aHeight)
{
    uint8_t *thePixel = static_cast<uint8_t *>(std::malloc(4));
    std::memset(thePixel, 0x7F, 4);
    std::vector<uint8_t> theTIFF = {1, 2, 3};
    if (EncodeTIFF(thePixel, aWidth, aHeight, &theTIFF, 1) || !theTIFF.empty())
        std::abort();
    std::free(thePixel);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
    if (aSize < 9)
        return 0;
    uint32_t w = Word(aData), h = Word(aData + 4);
    const unsigned int theThreads = aData[8] & 0x0F;
    const uint64_t theMostBytes = (aData[8] >> 4) == 0x0F ? kMostBytes : kMostSmallBytes;
    const uint8_t *thePattern = aData + 9;
    const size_t thePatternSize = aSize - 9;

    if (w == 0 || h == 0 || (uint64_t)w * h > (uint64_t)PTRDIFF_MAX / 4) {
        ExpectRefusal(w, h);
        return 0;
    }
    if ((uint64_t)w * h * 4 > theMostBytes) {
        // Every shape that fits: one row up to 70000 pixels wide (past a
        // strip's width when large), one column up to the most rows.
        w = 1 + w % (uint32_t)std::min<uint64_t>(70000, theMostBytes / 4);
        h = 1 + (uint32_t)(h % (theMostBytes / 4 / w));
    }

    const size_t theBytes = (size_t)w * h * 4;
    uint8_t *thePixels = static_cast<uint8_t *>(std::malloc(theBytes));
    // The pattern, then copies of what is filled so far, doubling.
    size_t theFilled = std::min(theBytes, thePatternSize);
    std::memcpy(thePixels, thePattern, theFilled);
    if (theFilled == 0) {
        thePixels[0] = 0;
        theFilled = 1;
    }
    while (theFilled < theBytes) {
        const size_t theCopy = std::min(theFilled, theBytes - theFilled);
        std::memcpy(thePixels + theFilled, thePixels, theCopy);
        theFilled += theCopy;
    }

    std::vector<uint8_t> theTIFF;
    if (!EncodeTIFF(thePixels, w, h, &theTIFF, theThreads))
        std::abort();  // a size that fits memory always encodes
    uint32_t theWidth = 0, theHeight = 0;
    std::vector<uint8_t> theReadBack;
    if (!ReadTIFF(theTIFF, &theWidth, &theHeight, &theReadBack) || theWidth != w || theHeight != h
        || theReadBack.size() != theBytes
        || std::memcmp(theReadBack.data(), thePixels, theBytes) != 0)
        std::abort();
    if (theThreads != 1) {
        std::vector<uint8_t> theSingle;
        if (!EncodeTIFF(thePixels, w, h, &theSingle, 1) || theSingle != theTIFF)
            std::abort();
    }
    std::free(thePixels);
    return 0;
}
