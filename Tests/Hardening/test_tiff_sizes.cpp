// SPDX-License-Identifier: GPL-3.0-or-later
// The TIFF encoder at the edges of its size inputs: sizes no buffer can hold
// are refused before a pixel is read, and the extreme shapes that can be
// held (one pixel wide, rows wider than a strip) read back exactly.
#include "ReadTIFF.h"
#include "TarvexTIFF.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <vector>

namespace {

struct ImpossibleSize {
    uint32_t itsWidth, itsHeight;
};

// 4 × w × h overflows 64 bits, or lands exactly on 2^64, or passes
// PTRDIFF_MAX; w × h alone overflows 32 bits in all of them.
TEST(TIFFSizes, NoBufferCouldHoldIsRefusedWithoutReadingAPixel)
{
    const ImpossibleSize theSizes[] = {{0xFFFFFFFFu, 0xFFFFFFFFu}, {1u << 31, 1u << 31},
        {1u << 31, 1u << 30}, {1u << 30, 1u << 31}, {0xFFFFFFFFu, 0x20000001u},
        {0x20000001u, 0xFFFFFFFFu}, {0x80000001u, 0x40000000u}};
    // One pixel on the heap: reading a second one is an error the address
    // sanitizer reports, and the refusal must come before any read at all.
    std::unique_ptr<uint8_t[]> thePixel(new uint8_t[4] {1, 2, 3, 4});
    for (const ImpossibleSize &s : theSizes) {
        std::vector<uint8_t> theTIFF = {1, 2, 3};
        EXPECT_FALSE(EncodeTIFF(thePixel.get(), s.itsWidth, s.itsHeight, &theTIFF, 1))
            << s.itsWidth << " x " << s.itsHeight;
        EXPECT_TRUE(theTIFF.empty()) << s.itsWidth << " x " << s.itsHeight;
    }
}

struct Shape {
    const char *itsName;
    uint32_t itsWidth, itsHeight;
    unsigned int itsThreads;
};

void PrintTo(const Shape &aShape, std::ostream *aStream)
{
    *aStream << aShape.itsWidth << " x " << aShape.itsHeight << " on " << aShape.itsThreads;
}

class TIFFShapes : public ::testing::TestWithParam<Shape> { };

TEST_P(TIFFShapes, ReadBackExactly)
{
    const Shape &s = GetParam();
    std::vector<uint8_t> thePixels((size_t)s.itsWidth * s.itsHeight * 4);
    for (size_t i = 0; i < thePixels.size(); i++)
        thePixels[i] = (uint8_t)((i * 2654435761u) >> 13);
    std::vector<uint8_t> theTIFF;
    ASSERT_TRUE(EncodeTIFF(thePixels.data(), s.itsWidth, s.itsHeight, &theTIFF, s.itsThreads));

    uint32_t theWidth = 0, theHeight = 0;
    std::vector<uint8_t> theReadBack;
    ASSERT_TRUE(ReadTIFF(theTIFF, &theWidth, &theHeight, &theReadBack));
    EXPECT_EQ(theWidth, s.itsWidth);
    EXPECT_EQ(theHeight, s.itsHeight);
    EXPECT_TRUE(theReadBack == thePixels);
}

// A strip holds 256 KiB of pixels: 65536 rows of one pixel, or a single row
// once a row is wider than that.
INSTANTIATE_TEST_SUITE_P(Shapes, TIFFShapes,
    ::testing::Values(Shape {"OnePixel", 1, 1, 1}, Shape {"RowWiderThanAStrip", 65537, 3, 1},
        Shape {"RowsWiderThanAStripInBands", 65537, 9, 2},
        Shape {"OneColumnPastAStrip", 1, 65537, 1}, Shape {"OneColumnInBands", 1, 65536 * 8 + 3, 4},
        Shape {"OneRow", 70000, 1, 4}),
    [](const ::testing::TestParamInfo<Shape> &anInfo) { return anInfo.param.itsName; });

}  // namespace
