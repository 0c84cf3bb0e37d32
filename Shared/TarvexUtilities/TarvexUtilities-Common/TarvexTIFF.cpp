// An LZW RGBA TIFF written by libtiff into a growing memory buffer.
#include "TarvexTIFF.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

namespace {

// The "file" libtiff writes into: the bytes so far and the position.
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
                    (size_t)std::max<uint64_t>(theEnd, 2 * f->itsBytes->capacity()));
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

bool WriteImage(TIFF *aTIFF, const uint8_t *aPixels, uint32_t aWidth, uint32_t aHeight)
{
    const uint16_t theExtraSamples[1] = {EXTRASAMPLE_ASSOCALPHA};
    if (!TIFFSetField(aTIFF, TIFFTAG_IMAGEWIDTH, aWidth)
        || !TIFFSetField(aTIFF, TIFFTAG_IMAGELENGTH, aHeight)
        || !TIFFSetField(aTIFF, TIFFTAG_BITSPERSAMPLE, 8)
        || !TIFFSetField(aTIFF, TIFFTAG_SAMPLESPERPIXEL, 4)
        || !TIFFSetField(aTIFF, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB)
        || !TIFFSetField(aTIFF, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG)
        || !TIFFSetField(aTIFF, TIFFTAG_EXTRASAMPLES, 1, theExtraSamples)
        || !TIFFSetField(aTIFF, TIFFTAG_COMPRESSION, COMPRESSION_LZW)
        || !TIFFSetField(aTIFF, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT)
        || !TIFFSetField(aTIFF, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(aTIFF, 0)))
        return false;

    // libtiff may change the row it is handed, so it gets a copy each time.
    const size_t theRowBytes = (size_t)aWidth * 4;
    std::vector<uint8_t> theRowCopy(theRowBytes);
    for (uint32_t theRow = 0; theRow < aHeight; theRow++) {
        std::memcpy(theRowCopy.data(), aPixels + theRow * theRowBytes, theRowBytes);
        if (TIFFWriteScanline(aTIFF, theRowCopy.data(), theRow, 0) < 0)
            return false;
    }
    return TIFFWriteDirectory(aTIFF) != 0;
}

}  // namespace

bool EncodeTIFF(
    const uint8_t *aPixels, uint32_t aWidth, uint32_t aHeight, std::vector<uint8_t> *aTIFF)
{
    aTIFF->clear();
    if (aPixels == nullptr || aWidth == 0 || aHeight == 0)
        return false;

    MemoryFile theFile = {aTIFF, 0};
    TIFF *theTIFF = TIFFClientOpen("image.tiff", "w", &theFile, ReadMemory, WriteMemory, SeekMemory,
        CloseMemory, SizeOfMemory, MapMemory, UnmapMemory);
    if (theTIFF == nullptr)
        return false;
    const bool theSuccess = WriteImage(theTIFF, aPixels, aWidth, aHeight);
    TIFFClose(theTIFF);
    if (!theSuccess)
        aTIFF->clear();
    return theSuccess;
}
