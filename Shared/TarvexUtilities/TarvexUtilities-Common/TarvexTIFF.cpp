// SPDX-License-Identifier: GPL-3.0-or-later
// An LZW RGBA TIFF written by libtiff into a growing memory buffer. Large
// pictures are compressed in bands on several threads, each band by libtiff
// as an image of its own, and its strips copied raw into the final image:
// LZW starts afresh in every strip, so the strips are the same either way.
// A band can go as soon as its rows are final, while the picture's other
// rows are still being drawn.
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
    TIFFEncoding theEncoding(aPixels, aWidth, aHeight, aThreadCount);
    theEncoding.rowsAreFinal(0, aHeight);
    return theEncoding.finish(aTIFF);
}

TIFFEncoding::TIFFEncoding(
    const uint8_t *aPixels, uint32_t aWidth, uint32_t aHeight, unsigned int aThreadCount)
    : itsPixels(aPixels)
    , itsWidth(aWidth)
    , itsHeight(aHeight)
    , itsRowsPerStrip(1)
    , itsStripCount(0)
    , itsThreadCount(std::clamp(aThreadCount != 0 ? aThreadCount : UsableCores(), 1u, 16u))
    // No buffer can hold more than PTRDIFF_MAX bytes: such a size cannot
    // describe the pixels, and its byte count would not even fit 64 bits.
    , itsSizeAllowed(aPixels != nullptr && aWidth != 0 && aHeight != 0
          && (uint64_t)aWidth * aHeight <= (uint64_t)PTRDIFF_MAX / 4)
{
    if (itsSizeAllowed) {
        itsRowsPerStrip = RowsPerStrip(aWidth);
        itsStripCount = StripCount(aHeight, itsRowsPerStrip);
        itsFinalRows.assign(itsStripCount, 0);
    }
}

TIFFEncoding::~TIFFEncoding()
{
    stopThreads();
}

void TIFFEncoding::rowsAreFinal(uint32_t aFirstRow, uint32_t aRowCount)
{
    if (!itsSizeAllowed || aFirstRow >= itsHeight)
        return;
    const uint32_t theEnd =
        (uint32_t)std::min<uint64_t>((uint64_t)aFirstRow + aRowCount, itsHeight);
    // The strips these rows complete, queued in runs of consecutive ones.
    uint32_t theRun = 0, theRunLength = 0;
    for (uint32_t s = aFirstRow / itsRowsPerStrip;
         s < itsStripCount && (uint64_t)s * itsRowsPerStrip < theEnd; s++) {
        const uint64_t theStart = (uint64_t)s * itsRowsPerStrip;
        const uint32_t theRows =
            (uint32_t)std::min<uint64_t>(itsRowsPerStrip, itsHeight - theStart);
        const uint64_t theFrom = std::max<uint64_t>(theStart, aFirstRow);
        const uint64_t theTo = std::min<uint64_t>(theStart + theRows, theEnd);
        itsFinalRows[s] += (uint32_t)(theTo - theFrom);
        if (itsFinalRows[s] == theRows) {
            if (theRunLength == 0)
                theRun = s;
            theRunLength++;
        } else if (theRunLength != 0) {
            queueStrips(theRun, theRunLength);
            theRunLength = 0;
        }
    }
    if (theRunLength != 0)
        queueStrips(theRun, theRunLength);
}

void TIFFEncoding::queueStrips(uint32_t aFirstStrip, uint32_t aStripCount)
{
    // Bands of four to eight strips: enough of them for every thread at the
    // end, few enough that each is worth the small TIFF it makes.
    const uint32_t theBandStrips =
        std::clamp<uint32_t>((itsStripCount + itsThreadCount - 1) / itsThreadCount, 4, 8);
    {
        std::lock_guard<std::mutex> theGuard(itsLock);
        for (uint32_t s = aFirstStrip; s < aFirstStrip + aStripCount; s += theBandStrips) {
            Band &b = itsBands.emplace_back();
            b.itsFirstStrip = s;
            b.itsStripCount = std::min(theBandStrips, aFirstStrip + aStripCount - s);
        }
    }
    itsWork.notify_one();
    // One thread compresses while the picture is made; more would only
    // take the cores from its maker.
    if (itsThreadCount > 1 && itsThreads.empty()) {
        try {
            itsThreads.emplace_back(&TIFFEncoding::encodeBands, this);
        } catch (...) {
            // No thread to be had: finish() does it all.
        }
    }
}

void TIFFEncoding::encodeBands()
{
    const size_t theRowBytes = (size_t)itsWidth * 4;
    std::unique_lock<std::mutex> theGuard(itsLock);
    for (;;) {
        itsWork.wait(theGuard, [this] { return itsNextBand < itsBands.size() || itsFinishing; });
        if (itsNextBand == itsBands.size())
            return;
        Band &b = itsBands[itsNextBand++];  // a deque keeps its elements in place
        theGuard.unlock();
        const uint64_t theFirstRow = (uint64_t)b.itsFirstStrip * itsRowsPerStrip;
        const uint32_t theRows = (uint32_t)std::min<uint64_t>(
            (uint64_t)b.itsStripCount * itsRowsPerStrip, itsHeight - theFirstRow);
        const bool theSuccess = EncodeRows(
            itsPixels + theFirstRow * theRowBytes, itsWidth, theRows, itsRowsPerStrip, &b.itsTIFF);
        theGuard.lock();
        b.itsSuccess = theSuccess;
    }
}

void TIFFEncoding::stopThreads()
{
    {
        // Bands no thread has taken are left: only an encoding given up has any.
        std::lock_guard<std::mutex> theGuard(itsLock);
        itsFinishing = true;
        itsNextBand = itsBands.size();
    }
    itsWork.notify_all();
    for (std::thread &t : itsThreads)
        t.join();
    itsThreads.clear();
}

bool TIFFEncoding::finish(std::vector<uint8_t> *aTIFF)
{
    aTIFF->clear();
    bool theSuccess = itsSizeAllowed;
    for (uint32_t s = 0; theSuccess && s < itsStripCount; s++)
        theSuccess = itsFinalRows[s]
            == std::min<uint64_t>(itsRowsPerStrip, itsHeight - (uint64_t)s * itsRowsPerStrip);
    if (theSuccess) {
        // What is left is shared by as many threads as it keeps busy, this
        // one among them.
        size_t theLeft = 0;
        {
            std::lock_guard<std::mutex> theGuard(itsLock);
            itsFinishing = true;
            theLeft = itsBands.size() - itsNextBand;
        }
        itsWork.notify_all();
        const size_t theBusy = std::min<size_t>(theLeft, itsThreadCount);
        try {
            while (itsThreads.size() + 1 < theBusy)
                itsThreads.emplace_back(&TIFFEncoding::encodeBands, this);
        } catch (...) {
            // No more threads to be had: those there are do the rest.
        }
        encodeBands();
    }
    stopThreads();

    std::vector<Band *> theBands;
    for (Band &b : itsBands) {
        theSuccess = theSuccess && b.itsSuccess;
        theBands.push_back(&b);
    }
    if (theSuccess && theBands.size() == 1) {
        *aTIFF = std::move(theBands[0]->itsTIFF);  // one band is the whole picture
        return true;
    }
    if (theSuccess) {
        std::sort(theBands.begin(), theBands.end(),
            [](const Band *a, const Band *b) { return a->itsFirstStrip < b->itsFirstStrip; });
        // The bands' headers and directories take more room than the
        // final one: their sum is enough, and the data is never moved.
        size_t theSize = 0;
        for (const Band *b : theBands)
            theSize += b->itsTIFF.size();
        try {
            aTIFF->reserve(theSize);
        } catch (...) {
            theSuccess = false;
        }
    }
    MemoryFile theFile = {aTIFF, 0};
    TIFF *theFinal = theSuccess ? OpenMemory(&theFile, "w") : nullptr;
    if (theFinal == nullptr) {
        theSuccess = false;
    } else {
        theSuccess = SetTags(theFinal, itsWidth, itsHeight, itsRowsPerStrip);
        for (size_t k = 0; theSuccess && k < theBands.size(); k++)
            theSuccess = CopyStrips(&theBands[k]->itsTIFF, theFinal, theBands[k]->itsFirstStrip);
        theSuccess = theSuccess && TIFFWriteDirectory(theFinal) != 0;
        TIFFClose(theFinal);
    }
    if (!theSuccess)
        aTIFF->clear();
    return theSuccess;
}
