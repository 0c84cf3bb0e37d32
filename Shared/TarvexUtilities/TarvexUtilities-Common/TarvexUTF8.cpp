// SPDX-License-Identifier: GPL-3.0-or-later
// The conversions between UTF-8 and UTF-16. They report nothing themselves,
// so the failure reporters can use them.
#include "TarvexUTF8.h"

namespace {

bool IsContinuationByte(unsigned char aByte)
{
    return (aByte & 0xC0) == 0x80;
}

}  // namespace

bool UTF8toUTF16(const char *aSrcString, Char16 *aDstBuffer, uint32_t aDstBufferSize)
{
    if (aDstBuffer == nullptr)
        return false;

    if (aSrcString != nullptr) {
        const unsigned char *b = reinterpret_cast<const unsigned char *>(aSrcString);
        uint32_t theCount = 0;
        for (;;) {
            Char16 theUnit;
            // A zero byte is never a continuation byte, so these tests stop at
            // the terminator and never read past it.
            if (b[0] < 0x80) {
                theUnit = b[0];
                b += 1;
            } else if ((b[0] & 0xE0) == 0xC0) {
                if (!IsContinuationByte(b[1]))
                    break;
                theUnit = Char16(((b[0] & 0x1F) << 6) | (b[1] & 0x3F));
                b += 2;
            } else if ((b[0] & 0xF0) == 0xE0) {
                if (!IsContinuationByte(b[1]) || !IsContinuationByte(b[2]))
                    break;
                theUnit = Char16(((b[0] & 0x0F) << 12) | ((b[1] & 0x3F) << 6) | (b[2] & 0x3F));
                b += 3;
            } else {
                break;  // a continuation byte, or the lead of four or more bytes
            }

            if (theCount == aDstBufferSize)
                break;
            aDstBuffer[theCount++] = theUnit;
            if (theUnit == 0)
                return true;
        }
    }

    for (uint32_t i = 0; i < aDstBufferSize; i++)
        aDstBuffer[i] = 0;
    return false;
}

std::string UTF16toUTF8(const Char16 *aString)
{
    std::string theResult;
    if (aString == nullptr)
        return theResult;
    for (const Char16 *p = aString; *p != 0; p++) {
        uint32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            p++;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            theResult += char(c);
        } else if (c < 0x800) {
            theResult += char(0xC0 | (c >> 6));
            theResult += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            theResult += char(0xE0 | (c >> 12));
            theResult += char(0x80 | ((c >> 6) & 0x3F));
            theResult += char(0x80 | (c & 0x3F));
        } else {
            theResult += char(0xF0 | (c >> 18));
            theResult += char(0x80 | ((c >> 12) & 0x3F));
            theResult += char(0x80 | ((c >> 6) & 0x3F));
            theResult += char(0x80 | (c & 0x3F));
        }
    }
    return theResult;
}
