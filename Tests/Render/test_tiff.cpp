// SPDX-License-Identifier: GPL-3.0-or-later
// Turning rows over, and the TIFF encoder read back with libtiff.
#include "ReadTIFF.h"
#include "TarvexImage.h"
#include "TarvexTIFF.h"

#include <gtest/gtest.h>
#include <tiffio.h>

#include <chrono>
#include <cstring>
#include <numeric>
#include <thread>
#include <vector>

namespace {

// The sizes cover an odd height, whose middle row stays in place (row 2 of 5), even heights, a
// single row, and images with no pixels. For the empty ones the comparison loops have nothing to
// check, so the call only has to return.
TEST(FlipImage, RowsSwapAroundAnOddMiddleRow)
{
    struct {
        uint32_t itsWidth, itsHeight;
    } const theCases[] = {{3, 5}, {2, 4}, {4, 1}, {1, 2}, {0, 3}, {3, 0}};
    for (const auto &c : theCases) {
        std::vector<uint32_t> thePixels((size_t)c.itsWidth * c.itsHeight);
        // Counting up from 100 gives every pixel its own value, so a row or pixel that lands in
        // the wrong place can't match by chance.
        std::iota(thePixels.begin(), thePixels.end(), 100u);
        const std::vector<uint32_t> theOriginal = thePixels;
        FlipImageVertically(c.itsWidth, c.itsHeight, thePixels.data());
        for (uint32_t y = 0; y < c.itsHeight; y++)
            for (uint32_t x = 0; x < c.itsWidth; x++)
                EXPECT_EQ(thePixels[y * c.itsWidth + x],
                    theOriginal[(c.itsHeight - 1 - y) * c.itsWidth + x])
                    << c.itsWidth << "x" << c.itsHeight << " at " << x << "," << y;
    }
}

// An image whose every pixel says where it is, with premultiplied alpha.
std::vector<uint8_t> MakeTestImage(uint32_t aWidth, uint32_t aHeight)
{
    std::vector<uint8_t> thePixels((size_t)aWidth * aHeight * 4);
    for (uint32_t y = 0; y < aHeight; y++)
        for (uint32_t x = 0; x < aWidth; x++) {
            uint8_t *p = &thePixels[4 * ((size_t)y * aWidth + x)];
            // Alpha comes first because the colours are reduced modulo a + 1, which keeps each at
            // or below alpha, as premultiplied data requires, and never divides by zero. At x =
            // 36, y = 2 the sum 258 wraps to alpha 2, and the colours become 36 % 3 = 0, 2 % 3 = 2
            // and 38 % 3 = 2.
            const uint8_t a = (uint8_t)((x * 7 + y * 3) % 256);
            p[0] = (uint8_t)(x % (a + 1u));
            p[1] = (uint8_t)(y % (a + 1u));
            p[2] = (uint8_t)((x ^ y) % (a + 1u));
            p[3] = a;
        }
    return thePixels;
}

TEST(TIFFEncoder, TagsAndPixelsReadBackWithLibtiff)
{
    for (auto theSize : {std::pair {37u, 23u}, std::pair {1u, 1u}, std::pair {300u, 2u}}) {
        const uint32_t W = theSize.first, H = theSize.second;
        const std::vector<uint8_t> theImage = MakeTestImage(W, H);
        // The vector starts with bytes in it, so the byte-order check below also shows that the
        // encoder replaces old contents: 1 and 2 left in front would fail it.
        std::vector<uint8_t> theTIFF = {1, 2, 3};
        ASSERT_TRUE(EncodeTIFF(theImage.data(), W, H, &theTIFF));
        ASSERT_GT(theTIFF.size(), 8u);
        // Either byte order is accepted, since a TIFF header opens with II or MM and libtiff reads
        // both.
        EXPECT_TRUE(theTIFF[0] == theTIFF[1] && (theTIFF[0] == 'I' || theTIFF[0] == 'M'));

        TIFFInMemory theFile(theTIFF);
        TIFF *t = theFile.get();
        ASSERT_NE(t, nullptr);
        uint32_t theWidth = 0, theHeight = 0;
        uint16_t theBits = 0, theSamples = 0, theCompression = 0, thePhotometric = 0,
                 theOrientation = 0, thePlanar = 0, theExtraCount = 0;
        uint16_t *theExtra = nullptr;
        ASSERT_TRUE(TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &theWidth));
        ASSERT_TRUE(TIFFGetField(t, TIFFTAG_IMAGELENGTH, &theHeight));
        ASSERT_TRUE(TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &theBits));
        ASSERT_TRUE(TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &theSamples));
        ASSERT_TRUE(TIFFGetField(t, TIFFTAG_COMPRESSION, &theCompression));
        ASSERT_TRUE(TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &thePhotometric));
        ASSERT_TRUE(TIFFGetField(t, TIFFTAG_ORIENTATION, &theOrientation));
        ASSERT_TRUE(TIFFGetField(t, TIFFTAG_PLANARCONFIG, &thePlanar));
        // For this tag libtiff hands back a count and a pointer to its own array, so theExtra must
        // not be freed and holds only while the file is open.
        ASSERT_TRUE(TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &theExtraCount, &theExtra));
        EXPECT_EQ(theWidth, W);
        EXPECT_EQ(theHeight, H);
        EXPECT_EQ(theBits, 8);
        EXPECT_EQ(theSamples, 4);
        EXPECT_EQ(theCompression, COMPRESSION_LZW);
        EXPECT_EQ(thePhotometric, PHOTOMETRIC_RGB);
        EXPECT_EQ(theOrientation, ORIENTATION_TOPLEFT);
        EXPECT_EQ(thePlanar, PLANARCONFIG_CONTIG);
        ASSERT_EQ(theExtraCount, 1);
        EXPECT_EQ(theExtra[0], EXTRASAMPLE_ASSOCALPHA);

        // Row 0 of the file is the first row handed in: the top of the picture.
        std::vector<uint8_t> theRow((size_t)TIFFScanlineSize(t));
        // This has to stop the test on a mismatch, because the memcmp below takes its length from
        // theRow and would otherwise read outside the matching image row.
        ASSERT_EQ(theRow.size(), (size_t)W * 4);
        // Rows are read in ascending order because libtiff decodes an LZW strip sequentially.
        for (uint32_t y = 0; y < H; y++) {
            ASSERT_EQ(TIFFReadScanline(t, theRow.data(), y, 0), 1);
            ASSERT_EQ(0, memcmp(theRow.data(), &theImage[(size_t)y * W * 4], theRow.size()))
                << "row " << y;
        }
        EXPECT_EQ(TIFFReadDirectory(t), 0) << "one image only";
    }
}

// The data made on one thread is the reference. A request for 3 threads and the default count must
// both match it byte for byte, and the banded file is then decoded so that its rows are also
// checked against the source pixels.
TEST(TIFFEncoder, BandsOnSeveralThreadsGiveTheSameData)
{
    // 700 rows of 1 KiB pixels: 64 rows a strip, 11 strips, up to 2 bands.
    // 600 × 1300 gives 109 rows a strip and 12 strips, 3 bands.
    for (auto theSize : {std::pair {256u, 700u}, std::pair {600u, 1300u}}) {
        const uint32_t W = theSize.first, H = theSize.second;
        const std::vector<uint8_t> theImage = MakeTestImage(W, H);
        std::vector<uint8_t> theSingle, theBands, theDefault;
        ASSERT_TRUE(EncodeTIFF(theImage.data(), W, H, &theSingle, 1));
        ASSERT_TRUE(EncodeTIFF(theImage.data(), W, H, &theBands, 3));
        ASSERT_TRUE(EncodeTIFF(theImage.data(), W, H, &theDefault));
        EXPECT_EQ(theBands, theSingle);
        EXPECT_EQ(theDefault, theSingle);

        TIFFInMemory theFile(theBands);
        ASSERT_NE(theFile.get(), nullptr);
        std::vector<uint8_t> theRow((size_t)W * 4);
        for (uint32_t y = 0; y < H; y++) {
            ASSERT_EQ(TIFFReadScanline(theFile.get(), theRow.data(), y, 0), 1);
            ASSERT_EQ(0, memcmp(theRow.data(), &theImage[(size_t)y * W * 4], theRow.size()))
                << "row " << y;
        }
    }
}

// Rows made final a range at a time, as a capture draws its strips: the
// bottom ones first, with ends that fall inside a strip. Rows not final yet
// hold other bytes, so a strip compressed before all its rows are there
// would show.
TEST(TIFFEncoding, RowsFinalInAnyOrderGiveEncodeTIFFsData)
{
    const uint32_t W = 256, H = 700;  // 64 rows a strip, 11 strips
    const std::vector<uint8_t> theImage = MakeTestImage(W, H);
    std::vector<uint8_t> theExpected;
    ASSERT_TRUE(EncodeTIFF(theImage.data(), W, H, &theExpected, 1));
    const size_t theRowBytes = (size_t)W * 4;
    // Each pair is a first row and a row count, and together they cover rows 0 to 699 once. Rows
    // 600 to 699 complete the last strip (640 to 699) at once but only part of the strip at 576,
    // which waits for the second range. The strip at 128 stays incomplete until the last range
    // brings rows 128 and 129.
    const std::pair<uint32_t, uint32_t> theRanges[] = {
        {600, 100}, {500, 100}, {130, 370}, {0, 1}, {1, 129}};
    for (unsigned int theThreads : {1u, 2u, 3u, 0u}) {
        std::vector<uint8_t> thePixels(theImage.size(), 0x5A);
        std::vector<uint8_t> theTIFF = {7};
        {
            // The encoding is given the pixel buffer before its rows are filled in and reads them
            // from there later, so thePixels must keep its storage until finish has returned.
            TIFFEncoding theEncoding(thePixels.data(), W, H, theThreads);
            for (const auto &r : theRanges) {
                // The copy must come before the rows are declared final, since from that call on a
                // thread may compress them.
                std::memcpy(&thePixels[r.first * theRowBytes], &theImage[r.first * theRowBytes],
                    r.second * theRowBytes);
                theEncoding.rowsAreFinal(r.first, r.second);
                // Time for the thread to take what it was given.
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            ASSERT_TRUE(theEncoding.finish(&theTIFF)) << theThreads << " threads";
        }
        EXPECT_TRUE(theTIFF == theExpected) << theThreads << " threads";
    }
}

// A single row left out must make finish return false rather than wait for it or encode what is
// there. The missing row is in turn the first, one inside the second strip (rows 64 to 127), and
// the last.
TEST(TIFFEncoding, ARowNeverFinalGivesFalseAndNoBytes)
{
    const uint32_t W = 256, H = 700;
    const std::vector<uint8_t> theImage = MakeTestImage(W, H);
    for (const uint32_t theMissing : {0u, 65u, 699u}) {
        TIFFEncoding theEncoding(theImage.data(), W, H, 2);
        if (theMissing > 0)
            theEncoding.rowsAreFinal(0, theMissing);
        // The rest of the image after the gap: with row 65 missing this is 634 rows from 66, which
        // with the 65 before it makes 699 of 700. With row 699 missing it is an empty range
        // starting at H, which has to be accepted.
        theEncoding.rowsAreFinal(theMissing + 1, H - theMissing - 1);
        // It starts with a byte so that the check for emptiness shows finish clearing it on
        // failure.
        std::vector<uint8_t> theTIFF = {7};
        EXPECT_FALSE(theEncoding.finish(&theTIFF)) << "row " << theMissing;
        EXPECT_TRUE(theTIFF.empty()) << "row " << theMissing;
    }
}

TEST(TIFFEncoder, FlatPicturesCompress)
{
    const uint32_t W = 512, H = 512;
    std::vector<uint8_t> theImage((size_t)W * H * 4, 0);
    // Half of the 1,048,576 bytes lie before this start, so rows 256 to 511 become opaque white.
    // The limit below is then 52,428 bytes.
    for (size_t i = (size_t)W * H * 2; i < theImage.size(); i++)
        theImage[i] = 255;  // bottom half white, top half transparent
    std::vector<uint8_t> theTIFF;
    ASSERT_TRUE(EncodeTIFF(theImage.data(), W, H, &theTIFF));
    EXPECT_LT(theTIFF.size(), theImage.size() / 20);
}

// A zero width, a zero height and null pixels are each refused. The vector holds a byte before the
// first call, which shows that a refusal also empties it.
TEST(TIFFEncoder, NothingToEncodeGivesFalseAndNoBytes)
{
    const uint8_t thePixel[4] = {1, 2, 3, 4};
    std::vector<uint8_t> theTIFF = {9};
    EXPECT_FALSE(EncodeTIFF(thePixel, 0, 1, &theTIFF));
    EXPECT_TRUE(theTIFF.empty());
    EXPECT_FALSE(EncodeTIFF(thePixel, 1, 0, &theTIFF));
    EXPECT_FALSE(EncodeTIFF(nullptr, 1, 1, &theTIFF));
    EXPECT_TRUE(theTIFF.empty());
}

}  // namespace
