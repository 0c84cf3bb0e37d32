// SPDX-License-Identifier: GPL-3.0-or-later
// TIFF data in memory, made with libtiff: 8 bits × 4 samples, RGB with
// associated (premultiplied) alpha, LZW, the first row the top of the picture.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// aPixels: aWidth × aHeight RGBA pixels, top row first, rows tightly packed.
// Replaces the contents of *aTIFF; false (and *aTIFF empty) when libtiff fails,
// and at once, without reading a pixel, for a size of 0 or one whose
// 4 × aWidth × aHeight bytes no buffer could hold.
// Strips are compressed on up to aThreadCount threads (0: one per core); the
// data is the same for any count.
bool EncodeTIFF(const uint8_t *aPixels, uint32_t aWidth, uint32_t aHeight,
    std::vector<uint8_t> *aTIFF, unsigned int aThreadCount = 0);

// A TIFF compressed while its picture is still being made: the maker tells
// which rows of aPixels (top row first) are final as they come, in any
// order, and a thread compresses the strips they complete while the maker
// goes on; finish() compresses the rest on up to aThreadCount threads (0: one
// per core) and puts the data together, the same as EncodeTIFF's. The
// pixels must stay in place until finish() has returned or the encoding is
// destroyed, which waits for its threads.
class TIFFEncoding {
public:
    TIFFEncoding(
        const uint8_t *aPixels, uint32_t aWidth, uint32_t aHeight, unsigned int aThreadCount = 0);
    ~TIFFEncoding();
    TIFFEncoding(const TIFFEncoding &) = delete;
    TIFFEncoding &operator=(const TIFFEncoding &) = delete;

    // Rows aFirstRow to aFirstRow + aRowCount − 1 are final; each row once.
    void rowsAreFinal(uint32_t aFirstRow, uint32_t aRowCount);
    // Replaces the contents of *aTIFF; false (and *aTIFF empty) when libtiff
    // fails, a row was never final, or the size is one EncodeTIFF refuses.
    bool finish(std::vector<uint8_t> *aTIFF);

private:
    // Consecutive strips compressed as one small TIFF of their own.
    struct Band {
        uint32_t itsFirstStrip, itsStripCount;
        std::vector<uint8_t> itsTIFF;
        bool itsSuccess = false;
    };
    void queueStrips(uint32_t aFirstStrip, uint32_t aStripCount);
    void encodeBands();  // until no band waits (and, for the thread, finish says so)
    void stopThreads();

    const uint8_t *itsPixels;
    uint32_t itsWidth, itsHeight, itsRowsPerStrip, itsStripCount;
    unsigned int itsThreadCount;
    bool itsSizeAllowed;
    std::vector<uint32_t> itsFinalRows;  // per strip
    std::vector<std::thread> itsThreads;  // started and joined by the maker's thread
    std::mutex itsLock;  // guards the fields below
    std::condition_variable itsWork;
    std::deque<Band> itsBands;  // in the order they were queued
    size_t itsNextBand = 0;  // the first band no thread has taken
    bool itsFinishing = false;
};
