// SPDX-License-Identifier: GPL-3.0-or-later
// The zero-terminated UTF-16 string helpers; the conversions from and to
// UTF-8 are in TarvexUTF8.cpp.
#include "TarvexUTF16.h"

#include "TarvexFailures.h"

namespace {

bool IsHighSurrogate(Char16 aUnit)
{
    return (aUnit & 0xFC00) == 0xD800;
}

}  // namespace

uint32_t Strlen16(const Char16 *aString)
{
    uint32_t theLength = 0;
    if (aString != nullptr)
        while (aString[theLength] != 0)
            theLength++;
    return theLength;
}

bool Strcpy16(Char16 *aDstBuffer, uint32_t aDstBufferSize, const Char16 *aSrcString)
{
    if (aDstBuffer == nullptr || aDstBufferSize == 0)
        return false;
    static const Char16 theEmptyString[1] = {0};
    const Char16 *theSrc = aSrcString != nullptr ? aSrcString : theEmptyString;

    for (uint32_t i = 0; i < aDstBufferSize; i++) {
        aDstBuffer[i] = theSrc[i];
        if (theSrc[i] == 0)
            return true;
    }

    // Cut: terminate, and never end on the first half of a surrogate pair.
    aDstBuffer[aDstBufferSize - 1] = 0;
    if (aDstBufferSize >= 2 && IsHighSurrogate(aDstBuffer[aDstBufferSize - 2]))
        aDstBuffer[aDstBufferSize - 2] = 0;
    return false;
}

bool Strcat16(Char16 *aDstBuffer, uint32_t aDstBufferSize, const Char16 *aSrcString)
{
    if (aDstBuffer == nullptr)
        return false;
    uint32_t theEnd = 0;
    while (theEnd < aDstBufferSize && aDstBuffer[theEnd] != 0)
        theEnd++;
    if (theEnd == aDstBufferSize)
        FatalError(u"Strcat16() received aDstBuffer with no terminating zero.", u"Internal Error");
    return Strcpy16(aDstBuffer + theEnd, aDstBufferSize - theEnd, aSrcString);
}
