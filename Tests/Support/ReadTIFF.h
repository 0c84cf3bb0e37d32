// SPDX-License-Identifier: GPL-3.0-or-later
// Reads TIFF bytes back with libtiff straight from memory, without a
// temporary file: a handle for tests that check tags themselves, and the
// size and RGBA pixels of an image made by EncodeTIFF.
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace tiff_read_back {

struct Source {
    const uint8_t *itsBytes;
    uint64_t itsSize;
    uint64_t itsPosition;
};

inline tmsize_t Read(thandle_t aHandle, void *aData, tmsize_t aSize)
{
    Source *s = static_cast<Source *>(aHandle);
    if (aSize < 0 || s->itsPosition >= s->itsSize)
        return 0;
    uint64_t theCount = s->itsSize - s->itsPosition;
    if (theCount > (uint64_t)aSize)
        theCount = (uint64_t)aSize;
    std::memcpy(aData, s->itsBytes + s->itsPosition, (size_t)theCount);
    s->itsPosition += theCount;
    return (tmsize_t)theCount;
}

inline tmsize_t Write(thandle_t, void *, tmsize_t)
{
    return -1;
}

inline toff_t Seek(thandle_t aHandle, toff_t anOffset, int aWhence)
{
    Source *s = static_cast<Source *>(aHandle);
    uint64_t theBase = aWhence == SEEK_CUR ? s->itsPosition : aWhence == SEEK_END ? s->itsSize : 0;
    s->itsPosition = theBase + anOffset;
    return s->itsPosition;
}

inline int Close(thandle_t)
{
    return 0;
}

inline toff_t Size(thandle_t aHandle)
{
    return static_cast<Source *>(aHandle)->itsSize;
}

inline int Map(thandle_t, void **, toff_t *)
{
    return 0;
}

inline void Unmap(thandle_t, void *, toff_t)
{
}

}  // namespace tiff_read_back

// An open libtiff handle over bytes that must outlive it; get() is null when
// libtiff refuses the header.
class TIFFInMemory {
public:
    TIFFInMemory(const void *aBytes, size_t aSize)
        : itsSource {static_cast<const uint8_t *>(aBytes), aSize, 0}
    {
        using namespace tiff_read_back;
        itsTIFF = TIFFClientOpen(
            "read back", "rm", &itsSource, Read, Write, Seek, Close, Size, Map, Unmap);
    }
    explicit TIFFInMemory(const std::vector<uint8_t> &aBytes)
        : TIFFInMemory(aBytes.data(), aBytes.size())
    {
    }
    ~TIFFInMemory()
    {
        if (itsTIFF != nullptr)
            TIFFClose(itsTIFF);
    }
    TIFFInMemory(const TIFFInMemory &) = delete;
    TIFFInMemory &operator=(const TIFFInMemory &) = delete;

    TIFF *get() const { return itsTIFF; }

private:
    tiff_read_back::Source itsSource;  // libtiff keeps its address
    TIFF *itsTIFF = nullptr;
};

// False unless the data is one 8-bit RGBA image that libtiff decodes whole.
// The pixels come top row first.
inline bool ReadTIFF(const std::vector<uint8_t> &aTIFF, uint32_t *aWidth, uint32_t *aHeight,
    std::vector<uint8_t> *aPixels)
{
    TIFFInMemory theFile(aTIFF);
    TIFF *t = theFile.get();
    if (t == nullptr)
        return false;
    uint16_t theBits = 0, theSamples = 0;
    bool theSuccess = TIFFGetField(t, TIFFTAG_IMAGEWIDTH, aWidth)
        && TIFFGetField(t, TIFFTAG_IMAGELENGTH, aHeight)
        && TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &theBits)
        && TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &theSamples) && theBits == 8 && theSamples == 4;
    if (theSuccess) {
        const size_t theBytes = (size_t)*aWidth * *aHeight * 4;
        aPixels->assign(theBytes, 0);
        size_t theOffset = 0;
        for (uint32_t i = 0; theSuccess && i < TIFFNumberOfStrips(t); i++) {
            const tmsize_t theCount = TIFFReadEncodedStrip(
                t, i, aPixels->data() + theOffset, (tmsize_t)(theBytes - theOffset));
            theSuccess = theCount > 0;
            theOffset += theSuccess ? (size_t)theCount : 0;
        }
        theSuccess = theSuccess && theOffset == theBytes && TIFFReadDirectory(t) == 0;
    }
    return theSuccess;
}
