// SPDX-License-Identifier: GPL-3.0-or-later
// An LZW RGBA TIFF written by libtiff into a growing memory buffer. Large
// pictures are compressed in bands on several threads, each band by libtiff
// as an image of its own, and its strips copied raw into the final image:
// LZW starts afresh in every strip, so the strips are the same either way.
#include "TarvexTIFF.h"

#include <tiffio.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <thread>

#include <sched.h>

namespace {

// The "file" libtiff reads and writes: the bytes so far and the position.
struct MemoryFile {
    std::vector<uint8_t> *itsBytes;
    uint64_t itsPosition;
};

tmsize_t ReadMemory(thandle_t aHandle, void *aData, tmsize_t aSize)
{
    MemoryFile *f = static_cast<MemoryFile *>(aHandle);
    if (aSize < 0 || f->itsPosition >= f->itsBytes->size())
        return 0;
    uint64_t theCount = f->itsBytes->size() - f->itsPosition;
    if (theCount > (uint64_t)aSize)
        theCount = (uint64_t)aSize;
    std::memcpy(aData, f->itsBytes->data() + f->itsPosition, (size_t)theCount);
    f->itsPosition += theCount;
    return (tmsize_t)theCount;
}

tmsize_t WriteMemory(thandle_t aHandle, void *aData, tmsize_t aSize)
{
    MemoryFile *f = static_cast<MemoryFile *>(aHandle);
    if (aSize < 0)
        return -1;
    const uint64_t theEnd = f->itsPosition + (uint64_t)aSize;
    try {
        if (theEnd > f->itsBytes->size()) {
            // Grow geometrically so that strip after strip costs amortised O(1).
            if (theEnd > f->itsBytes->capacity())
                f->itsBytes->reserve(
                    (size_t)std::max<uint64_t>(theEnd, 2 * (uint64_t)f->itsBytes->capacity()));
            f->itsBytes->resize((size_t)theEnd);
        }
    } catch (...) {
        return -1;
    }
    std::memcpy(f->itsBytes->data() + f->itsPosition, aData, (size_t)aSize);
    f->itsPosition = theEnd;
    return aSize;
}

toff_t SeekMemory(thandle_t aHandle, toff_t anOffset, int aWhence)
{
    MemoryFile *f = static_cast<MemoryFile *>(aHandle);
    uint64_t theBase = 0;
    if (aWhence == SEEK_CUR)
        theBase = f->itsPosition;
    else if (aWhence == SEEK_END)
        theBase = f->itsBytes->size();
    else if (aWhence != SEEK_SET)
        return (toff_t)-1;
    // Seeking past the end is allowed; a later write fills the gap with zeros.
    f->itsPosition = theBase + anOffset;
    return f->itsPosition;
}

int CloseMemory(thandle_t)
{
    return 0;
}

toff_t SizeOfMemory(thandle_t aHandle)
{
    return static_cast<MemoryFile *>(aHandle)->itsBytes->size();
}

int MapMemory(thandle_t, void **, toff_t *)
{
    return 0;  // no mapping: libtiff reads through ReadMemory
}

void UnmapMemory(thandle_t, void *, toff_t)
{
}

TIFF *OpenMemory(MemoryFile *aFile, const char *aMode)
{
    return TIFFClientOpen("image.tiff", aMode, aFile, ReadMemory, WriteMemory, SeekMemory,
        CloseMemory, SizeOfMemory, MapMemory, UnmapMemory);
}

// About 256 KiB of pixels a strip: few strips, each worth a thread's while.
uint32_t RowsPerStrip(uint32_t aWidth)
{
    return std::max<uint32_t>(1, (uint32_t)(262144 / ((uint64_t)aWidth * 4)));
}

uint32_t StripCount(uint32_t aHeight, uint32_t aRowsPerStrip)
{
    return (uint32_t)(((uint64_t)aHeight + aRowsPerStrip - 1) / aRowsPerStrip);
}

bool SetTags(TIFF *aTIFF, uint32_t aWidth, uint32_t aHeight, uint32_t aRowsPerStrip)
{
    const uint16_t theExtraSamples[1] = {EXTRASAMPLE_ASSOCALPHA};
    return TIFFSetField(aTIFF, TIFFTAG_IMAGEWIDTH, aWidth)
        && TIFFSetField(aTIFF, TIFFTAG_IMAGELENGTH, aHeight)
        && TIFFSetField(aTIFF, TIFFTAG_BITSPERSAMPLE, 8)
        && TIFFSetField(aTIFF, TIFFTAG_SAMPLESPERPIXEL, 4)
        && TIFFSetField(aTIFF, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB)
        && TIFFSetField(aTIFF, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
        && TIFFSetField(aTIFF, TIFFTAG_EXTRASAMPLES, 1, theExtraSamples)
        && TIFFSetField(aTIFF, TIFFTAG_COMPRESSION, COMPRESSION_LZW)
        && TIFFSetField(aTIFF, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT)
        && TIFFSetField(aTIFF, TIFFTAG_ROWSPERSTRIP, aRowsPerStrip);
}

// Encodes the rows into *aTIFF as a whole image of that many rows.
bool EncodeRows(const uint8_t *aPixels, uint32_t aWidth, uint32_t aRowCount, uint32_t aRowsPerStrip,
    std::vector<uint8_t> *aTIFF)
{
    aTIFF->clear();
    MemoryFile theFile = {aTIFF, 0};
    TIFF *theTIFF = OpenMemory(&theFile, "w");
    if (theTIFF == nullptr)
        return false;
    bool theSuccess = SetTags(theTIFF, aWidth, aRowCount, aRowsPerStrip);
    // libtiff may change the data it is handed, so each strip goes as a copy.
    const size_t theRowBytes = (size_t)aWidth * 4;
    std::vector<uint8_t> theStrip;
    try {
        theStrip.resize(theRowBytes * aRowsPerStrip);
    } catch (...) {
        theSuccess = false;
    }
    // Rows counted in 64 bits: the last strip of a picture nearly 2^32 rows
    // tall would otherwise wrap around to the first.
    uint32_t theIndex = 0;
    for (uint64_t theRow = 0; theSuccess && theRow < aRowCount;
         theRow += aRowsPerStrip, theIndex++) {
        const size_t theBytes =
            theRowBytes * (size_t)std::min<uint64_t>(aRowsPerStrip, aRowCount - theRow);
        std::memcpy(theStrip.data(), aPixels + theRow * theRowBytes, theBytes);
        theSuccess =
            TIFFWriteEncodedStrip(theTIFF, theIndex, theStrip.data(), (tmsize_t)theBytes) >= 0;
    }
    theSuccess = theSuccess && TIFFWriteDirectory(theTIFF) != 0;
    TIFFClose(theTIFF);
    return theSuccess;
}

// Appends the compressed strips of one band's image to the final image.
bool CopyStrips(std::vector<uint8_t> *aBand, TIFF *aFinal, uint32_t aFirstStrip)
{
    MemoryFile theFile = {aBand, 0};
    TIFF *theBand = OpenMemory(&theFile, "r");
    if (theBand == nullptr)
        return false;
    bool theSuccess = true;
    std::vector<uint8_t> theRaw;
    const uint32_t theCount = TIFFNumberOfStrips(theBand);
    for (uint32_t i = 0; theSuccess && i < theCount; i++) {
        const tmsize_t theSize = TIFFRawStripSize(theBand, i);
        theSuccess = theSize > 0;
        if (theSuccess) {
            theRaw.resize((size_t)theSize);
            theSuccess = TIFFReadRawStrip(theBand, i, theRaw.data(), theSize) == theSize
                && TIFFWriteRawStrip(aFinal, aFirstStrip + i, theRaw.data(), theSize) == theSize;
        }
    }
    TIFFClose(theBand);
    return theSuccess;
}

bool EncodeInBands(const uint8_t *aPixels, uint32_t aWidth, uint32_t aHeight,
    uint32_t aRowsPerStrip, unsigned int aBandCount, std::vector<uint8_t> *aTIFF)
{
    const uint32_t theStrips = StripCount(aHeight, aRowsPerStrip);
    const uint32_t theStripsPerBand = (theStrips + aBandCount - 1) / aBandCount;
    const size_t theRowBytes = (size_t)aWidth * 4;

    std::vector<std::vector<uint8_t>> theBands(aBandCount);
    std::vector<char> theResults(aBandCount, 0);
    std::vector<std::thread> theThreads;
    auto theEncodeBand = [&](unsigned int k) {
        const uint64_t theBandRows = (uint64_t)theStripsPerBand * aRowsPerStrip;
        const uint64_t theFirstRow = k * theBandRows;
        if (theFirstRow >= aHeight) {
            theResults[k] = 1;
            return;
        }
        const uint32_t theRows = (uint32_t)std::min<uint64_t>(theBandRows, aHeight - theFirstRow);
        theResults[k] = EncodeRows(
            aPixels + theFirstRow * theRowBytes, aWidth, theRows, aRowsPerStrip, &theBands[k]);
    };
    try {
        for (unsigned int k = 1; k < aBandCount; k++)
            theThreads.emplace_back(theEncodeBand, k);
    } catch (...) {
        // No more threads to be had: this one does the rest.
    }
    theEncodeBand(0);
    for (unsigned int k = (unsigned int)theThreads.size() + 1; k < aBandCount; k++)
        theEncodeBand(k);
    for (std::thread &t : theThreads)
        t.join();
    for (char r : theResults)
        if (!r)
            return false;

    aTIFF->clear();
    MemoryFile theFile = {aTIFF, 0};
    TIFF *theFinal = OpenMemory(&theFile, "w");
    if (theFinal == nullptr)
        return false;
    bool theSuccess = SetTags(theFinal, aWidth, aHeight, aRowsPerStrip);
    for (unsigned int k = 0; theSuccess && k < aBandCount; k++)
        if (!theBands[k].empty())
            theSuccess = CopyStrips(&theBands[k], theFinal, k * theStripsPerBand);
    theSuccess = theSuccess && TIFFWriteDirectory(theFinal) != 0;
    TIFFClose(theFinal);
    return theSuccess;
}

// The cores this process may run on, which can be fewer than the machine has.
unsigned int UsableCores()
{
    cpu_set_t theSet;
    if (sched_getaffinity(0, sizeof theSet, &theSet) == 0 && CPU_COUNT(&theSet) > 0)
        return (unsigned int)CPU_COUNT(&theSet);
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace

bool EncodeTIFF(const uint8_t *aPixels, uint32_t aWidth, uint32_t aHeight,
    std::vector<uint8_t> *aTIFF, unsigned int aThreadCount)
{
    aTIFF->clear();
    if (aPixels == nullptr || aWidth == 0 || aHeight == 0)
        return false;
    // No buffer can hold more than PTRDIFF_MAX bytes: such a size cannot
    // describe the pixels, and its byte count would not even fit 64 bits.
    if ((uint64_t)aWidth * aHeight > (uint64_t)PTRDIFF_MAX / 4)
        return false;

    const uint32_t theRowsPerStrip = RowsPerStrip(aWidth);
    const uint32_t theStrips = StripCount(aHeight, theRowsPerStrip);
    unsigned int theBands = aThreadCount != 0 ? aThreadCount : UsableCores();
    // A band of fewer than four strips is not worth its thread.
    theBands = std::clamp<unsigned int>(theBands, 1, std::max<uint32_t>(1, theStrips / 4));
    theBands = std::min(theBands, 16u);

    const bool theSuccess = theBands == 1
        ? EncodeRows(aPixels, aWidth, aHeight, theRowsPerStrip, aTIFF)
        : EncodeInBands(aPixels, aWidth, aHeight, theRowsPerStrip, theBands, aTIFF);
    if (!theSuccess)
        aTIFF->clear();
    return theSuccess;
}
