// SPDX-License-Identifier: GPL-3.0-or-later
// The save panel's size fields read as integers, and those integers read as
// sides of the captured image.
#include "TarvexIntValue.h"

#include <gtest/gtest.h>

#include <QChar>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

namespace {

// Checks the two steps that turn typed text into an image side. IntValueOfText skips leading white
// space, takes at most one sign and then ASCII digits up to the first other character; it gives 0
// when there are no digits and clamps to the range of int. ImageSideOfValue drops the fraction of
// a double and gives 0 for values it refuses. The last test chains the two, as a typed field does.
struct TextCase {
    const char *itsName;
    const Char16 *itsText;
    int itsValue;
};

class IntValueOfTextCase : public ::testing::TestWithParam<TextCase> { };

TEST_P(IntValueOfTextCase, ReadsAsThePanelDoes)
{
    EXPECT_EQ(IntValueOfText(GetParam().itsText), GetParam().itsValue);
}

INSTANTIATE_TEST_SUITE_P(Texts, IntValueOfTextCase,
    ::testing::Values(TextCase {"Empty", u"", 0}, TextCase {"Letters", u"abc", 0},
        TextCase {"Plain", u"300", 300}, TextCase {"LeadingZeros", u"007", 7},
        TextCase {"LeadingSpaces", u"  \t\n\r\v\f42", 42},
        TextCase {"NoBreakAndIdeographicSpaces", u"\u00A0\u3000\u2009\u2028 8", 8},
        TextCase {"TrailingSpaces", u"5  ", 5}, TextCase {"Plus", u"+5", 5},
        TextCase {"Minus", u"-5", -5}, TextCase {"MinusZero", u"-0", 0},
        TextCase {"SpaceAfterSign", u"- 5", 0}, TextCase {"TwoSigns", u"+-5", 0},
        TextCase {"DoubleMinus", u"--5", 0}, TextCase {"SignAlone", u"-", 0},
        TextCase {"StopsAtALetter", u"12abc", 12}, TextCase {"StopsAtASpace", u"1 2", 1},
        TextCase {"StopsAtThePoint", u"3.9", 3}, TextCase {"Exponent", u"1e5", 1},
        TextCase {"Hexadecimal", u"0x10", 0}, TextCase {"FullwidthDigits", u"\uFF11\uFF12", 0},
        TextCase {"ArabicIndicDigit", u"\u0663", 0},
        TextCase {"ZeroWidthSpaceIsNoSpace", u"\u200B5", 0},
        TextCase {"SurrogatePairFirst", u"\U0001F600 5", 0},
        TextCase {"Largest", u"2147483647", INT_MAX},
        TextCase {"OnePastLargest", u"2147483648", INT_MAX},
        TextCase {"ManyDigits", u"99999999999999999999999999999999", INT_MAX},
        TextCase {"Smallest", u"-2147483648", INT_MIN},
        TextCase {"OneBelowSmallest", u"-2147483649", INT_MIN},
        TextCase {"ManyNegativeDigits", u"-00000000000000000000000099999999999999999999", INT_MIN},
        TextCase {"LeadingZerosBeforeLargest", u"000000000000000000002147483647", INT_MAX}),
    [](const ::testing::TestParamInfo<TextCase> &anInfo) { return anInfo.param.itsName; });

TEST(IntValueOfText, NullReadsAsZero)
{
    EXPECT_EQ(IntValueOfText(nullptr), 0);
}

// Every code unit in front of a number: skipped exactly when the toolkit
// counts it as white space, so the rule is the one the panel used before.
TEST(IntValueOfText, SkipsExactlyTheToolkitsWhiteSpace)
{
    // Starts at 1 because a zero unit would end the text. The counter is wider than 16 bits, since
    // a 16-bit one would wrap from 0xFFFF to 0 and the loop would not end.
    for (uint32_t theUnit = 1; theUnit <= 0xFFFF; theUnit++) {
        const Char16 theText[] = {(Char16)theUnit, u'7', 0};
        int theExpected = QChar((char16_t)theUnit).isSpace() ? 7 : 0;
        // Digits and signs are not skipped but belong to the number: '3' in front of '7' reads as
        // 3 * 10 + 7 = 37, and '-' gives -7.
        if (theUnit >= u'0' && theUnit <= u'9')
            theExpected = (int)(theUnit - u'0') * 10 + 7;
        else if (theUnit == u'-')
            theExpected = -7;
        else if (theUnit == u'+')
            theExpected = 7;
        EXPECT_EQ(IntValueOfText(theText), theExpected) << "unit " << std::hex << theUnit;
    }
}

TEST(IntValueOfText, EveryIntReadsBackFromItsDecimalText)
{
    for (long long theValue : {0LL, 1LL, -1LL, 9LL, 10LL, 65535LL, -65536LL, 999999999LL,
             1000000000LL, (long long)INT_MAX - 1, (long long)INT_MIN + 1, (long long)INT_MAX,
             (long long)INT_MIN}) {
        const std::string theDecimal = std::to_string(theValue);
        // Copying char by char is enough, as decimal text holds only ASCII digits and a minus
        // sign.
        const std::u16string theText(theDecimal.begin(), theDecimal.end());
        EXPECT_EQ(IntValueOfText(theText.c_str()), theValue) << theDecimal;
    }
}

struct SideCase {
    double itsValue;
    uint32_t itsSide;
};

TEST(ImageSideOfValue, IntegerPartOrRefused)
{
    const double theInfinity = std::numeric_limits<double>::infinity();
    // The upper bound applies after the fraction is dropped: 4294967295.9 becomes 4294967295, the
    // largest uint32_t, while 4294967296.0 no longer fits and gives 0. A result of 0 does not tell
    // a refused value from a small one such as 0.9.
    const SideCase theCases[] = {{0.0, 0}, {-0.0, 0}, {0.9, 0}, {0.999999999, 0}, {1.0, 1},
        {1.5, 1}, {300.0, 300}, {-1.0, 0}, {-300.5, 0}, {(double)INT_MAX, 2147483647u},
        {(double)INT_MIN, 0}, {4294967295.0, 4294967295u}, {4294967295.9, 4294967295u},
        {4294967296.0, 0}, {1e300, 0}, {theInfinity, 0}, {-theInfinity, 0}, {std::nan(""), 0}};
    for (const SideCase &c : theCases)
        EXPECT_EQ(ImageSideOfValue(c.itsValue), c.itsSide) << c.itsValue;
}

// The path of a typed field to the capture: a negative or empty field is
// refused, a huge one is clamped and reaches the capture's own size limit.
TEST(ImageSideOfValue, OfTypedFields)
{
    EXPECT_EQ(ImageSideOfValue(IntValueOfText(u" 640")), 640u);
    EXPECT_EQ(ImageSideOfValue(IntValueOfText(u"-640")), 0u);
    EXPECT_EQ(ImageSideOfValue(IntValueOfText(u"px")), 0u);
    // The clamp in IntValueOfText comes first and yields INT_MAX, which fits a uint32_t and so is
    // passed on instead of refused.
    EXPECT_EQ(ImageSideOfValue(IntValueOfText(u"99999999999")), 2147483647u);
}

}  // namespace
