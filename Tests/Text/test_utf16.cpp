// SPDX-License-Identifier: GPL-3.0-or-later
// The UTF-16 helpers: cuts that keep surrogate pairs whole, the fatal
// concatenation onto a buffer with no string, and the UTF-8 conversion with
// its all-zero buffer on failure.
#include "TarvexUTF16.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A buffer pre-filled with a marker so that untouched units show.
std::vector<Char16> Filled(size_t aSize)
{
    return std::vector<Char16>(aSize, Char16(0x7777));
}

TEST(Strlen16, CountsUnitsBeforeTheZero)
{
    EXPECT_EQ(Strlen16(nullptr), 0u);
    EXPECT_EQ(Strlen16(u""), 0u);
    EXPECT_EQ(Strlen16(u"abcde"), 5u);
    EXPECT_EQ(Strlen16(u"\U0001F600x"), 3u);  // a pair counts as two units
}

struct CopyCase {
    const char *itsName;
    std::u16string itsSource;
    uint32_t itsSize;
    bool itsFits;
    std::u16string itsResult;
};

class Strcpy16Cases : public ::testing::TestWithParam<CopyCase> { };

TEST_P(Strcpy16Cases, CopiesOrCutsCleanly)
{
    const CopyCase &c = GetParam();
    std::vector<Char16> theBuffer = Filled(c.itsSize + 1);  // one guard unit past the size
    EXPECT_EQ(Strcpy16(theBuffer.data(), c.itsSize, c.itsSource.c_str()), c.itsFits);
    EXPECT_EQ(std::u16string(theBuffer.data()), c.itsResult);
    EXPECT_EQ(theBuffer[c.itsSize], 0x7777) << "wrote past the buffer";
}

INSTANTIATE_TEST_SUITE_P(Cases, Strcpy16Cases,
    ::testing::Values(CopyCase {"Fits", u"abcde", 6, true, u"abcde"},
        CopyCase {"OneShort", u"abcde", 5, false, u"abcd"},
        CopyCase {"CutToTwo", u"abcde", 3, false, u"ab"},
        CopyCase {"SizeOne", u"abcde", 1, false, u""}, CopyCase {"EmptySource", u"", 1, true, u""},
        // The cut falls just after the high surrogate: the pair goes entirely.
        CopyCase {"CutAfterHighSurrogate", u"ab\U0001F600c", 4, false, u"ab"},
        // The cut falls after the whole pair: the pair stays.
        CopyCase {"CutAfterWholePair", u"ab\U0001F600c", 5, false, u"ab\U0001F600"},
        // A low surrogate before the cut is not the first half of a pair.
        CopyCase {"LowSurrogateAtCut", u"a\xDC00xyz", 3, false, u"a\xDC00"}),
    [](const ::testing::TestParamInfo<CopyCase> &anInfo) { return anInfo.param.itsName; });

TEST(Strcpy16, SizeZeroWritesNothing)
{
    Char16 theUnit = 0x7777;
    EXPECT_FALSE(Strcpy16(&theUnit, 0, u"abc"));
    EXPECT_EQ(theUnit, 0x7777);
}

TEST(Strcpy16, NullSourceCopiesAnEmptyString)
{
    std::vector<Char16> theBuffer = Filled(4);
    EXPECT_TRUE(Strcpy16(theBuffer.data(), 4, nullptr));
    EXPECT_EQ(theBuffer[0], 0);
}

TEST(Strcpy16AndStrcat16, RefuseANullDestinationWhateverItsSize)
{
    for (uint32_t theSize : {0u, 1u, 8u}) {
        EXPECT_FALSE(Strcpy16(nullptr, theSize, u"abc")) << theSize;
        EXPECT_FALSE(Strcat16(nullptr, theSize, u"abc")) << theSize;
        EXPECT_FALSE(Strcat16(nullptr, theSize, nullptr)) << theSize;
    }
}

TEST(Strcat16, AppendsAndCutsLikeStrcpy16)
{
    Char16 theBuffer[8] = u"Kes";
    EXPECT_TRUE(Strcat16(theBuffer, 8, u"mor"));
    EXPECT_EQ(std::u16string(theBuffer), u"Kesmor");
    EXPECT_FALSE(Strcat16(theBuffer, 8, u"-en.txt"));
    EXPECT_EQ(std::u16string(theBuffer), u"Kesmor-");

    Char16 thePairBuffer[5] = u"ab";
    EXPECT_FALSE(Strcat16(thePairBuffer, 5, u"c\U0001F600"));
    EXPECT_EQ(std::u16string(thePairBuffer), u"abc");
}

TEST(Strcat16DeathTest, BufferWithoutZeroEndsTheProgram)
{
    Char16 theBuffer[4] = {'a', 'b', 'c', 'd'};
    EXPECT_EXIT(Strcat16(theBuffer, 4, u"x"), ::testing::ExitedWithCode(1),
        "Internal Error\nStrcat16\\(\\) received aDstBuffer with no terminating zero\\.");
    // Only the declared size is searched, even when a zero follows it.
    Char16 theLongerBuffer[5] = {'a', 'b', 'c', 'd', 0};
    EXPECT_EXIT(
        Strcat16(theLongerBuffer, 4, u"x"), ::testing::ExitedWithCode(1), "no terminating zero");
}

struct ConversionCase {
    const char *itsName;
    std::string itsBytes;
    uint32_t itsSize;
    bool itsSucceeds;
    std::u16string itsResult;  // compared only on success
};

class UTF8toUTF16Cases : public ::testing::TestWithParam<ConversionCase> { };

TEST_P(UTF8toUTF16Cases, ConvertsOrClearsTheWholeBuffer)
{
    const ConversionCase &c = GetParam();
    std::vector<Char16> theBuffer = Filled(c.itsSize + 1);
    EXPECT_EQ(UTF8toUTF16(c.itsBytes.c_str(), theBuffer.data(), c.itsSize), c.itsSucceeds);
    if (c.itsSucceeds) {
        EXPECT_EQ(std::u16string(theBuffer.data(), c.itsResult.size() + 1),
            c.itsResult + std::u16string(1, 0));
    } else {
        for (uint32_t i = 0; i < c.itsSize; i++)
            EXPECT_EQ(theBuffer[i], 0) << "unit " << i;
    }
    EXPECT_EQ(theBuffer[c.itsSize], 0x7777) << "wrote past the buffer";
}

INSTANTIATE_TEST_SUITE_P(Cases, UTF8toUTF16Cases,
    ::testing::Values(ConversionCase {"Ascii", "Kesmor", 7, true, u"Kesmor"},
        ConversionCase {"Empty", "", 1, true, u""},
        ConversionCase {"TwoBytes", "\xC3\xA9", 2, true, u"\u00E9"},
        ConversionCase {"ThreeBytes", "\xE8\xBF\xB7\xE5\xAE\xAB", 3, true, u"\u8FF7\u5BAB"},
        // Overlong forms and encoded surrogates pass as their bits give them.
        ConversionCase {"Overlong", "\xC1\x81", 2, true, u"A"},
        ConversionCase {"OverlongZeroEnds", "\xC0\x80x", 3, true, u""},
        ConversionCase {"EncodedSurrogate", "\xED\xA0\x80", 2, true, u"\xD800"},
        ConversionCase {"ExactFit", "abc", 4, true, u"abc"},
        ConversionCase {"OneUnitShort", "abc", 3, false, u""},
        ConversionCase {"SizeZero", "", 0, false, u""},
        ConversionCase {"FourBytes", "a\xF0\x9F\x98\x80", 8, false, u""},
        ConversionCase {"LoneContinuation", "a\x80", 8, false, u""},
        ConversionCase {"FiveByteLead", "\xF8\x88\x80\x80\x80", 8, false, u""},
        ConversionCase {"MissingSecondByte", "\xC3", 8, false, u""},
        ConversionCase {"MissingThirdByte", "\xE8\xBF", 8, false, u""},
        ConversionCase {"BadThirdByte",
            "\xE8\xBF"
            "A",
            8, false, u""}),
    [](const ::testing::TestParamInfo<ConversionCase> &anInfo) { return anInfo.param.itsName; });

TEST(UTF8toUTF16, NullSourceFailsWithAClearedBuffer)
{
    std::vector<Char16> theBuffer = Filled(3);
    EXPECT_FALSE(UTF8toUTF16(nullptr, theBuffer.data(), 3));
    EXPECT_EQ(theBuffer, std::vector<Char16>(3, 0));
}

}  // namespace
