// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the save panel's size fields without the toolkit, so that the rule
// can be tested and fuzzed on its own.
#include "TarvexIntValue.h"

#include <climits>

namespace {

// Unicode's white space in the Basic Multilingual Plane: the controls tab to
// carriage return and next line, and the space, line and paragraph separators.
bool IsSpace(Char16 aUnit)
{
    return (aUnit >= 0x09 && aUnit <= 0x0D) || aUnit == 0x20 || aUnit == 0x85 || aUnit == 0xA0
        || aUnit == 0x1680 || (aUnit >= 0x2000 && aUnit <= 0x200A) || aUnit == 0x2028
        || aUnit == 0x2029 || aUnit == 0x202F || aUnit == 0x205F || aUnit == 0x3000;
}

}  // namespace

int IntValueOfText(const Char16 *aText)
{
    if (aText == nullptr)
        return 0;
    const Char16 *p = aText;
    while (IsSpace(*p))
        p++;
    bool theNegative = false;
    if (*p == u'+' || *p == u'-')
        theNegative = *p++ == u'-';
    // Held one past INT_MAX at most, which is exactly -INT_MIN: no overflow
    // however many digits follow.
    long long theValue = 0;
    for (; *p >= u'0' && *p <= u'9'; p++) {
        theValue = theValue * 10 + (*p - u'0');
        if (theValue > (long long)INT_MAX + 1)
            theValue = (long long)INT_MAX + 1;
    }
    if (theNegative)
        return (int)(theValue > (long long)INT_MAX ? INT_MIN : -theValue);
    return (int)(theValue > (long long)INT_MAX ? INT_MAX : theValue);
}

uint32_t ImageSideOfValue(double aValue)
{
    // The comparisons are false for a NaN, which is refused with the rest.
    if (aValue >= 1.0 && aValue < 4294967296.0)
        return (uint32_t)aValue;
    return 0;
}
