// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the save panel's size fields on their way to the capture. The bytes
// are UTF-16 code units (little-endian); the unit 0xFFFF ends the width
// field and starts the height field. Each field is read with IntValueOfText
// and handed on as the panel hands it, an int read by the capture as a
// side with ImageSideOfValue, where 0 is refused.
//
// Checked: each value is the field's run of digits, in decimal, with its
// sign, or that run clamped to int; a refused size makes no image; an
// accepted one small enough to draw here gives a complete TIFF of exactly
// that size and those pixels, never part of one. Nothing is written to disk.
#include "ReadTIFF.h"
#include "TarvexIntValue.h"
#include "TarvexTIFF.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The pictures drawn here; larger accepted sizes are left to the real capture.
constexpr uint64_t kMostPixels = 1u << 16;

bool IsSkippedSpace(Char16 aUnit)
{
    const Char16 theProbe[] = {aUnit, u'7', 0};
    return aUnit != u'+' && aUnit != u'0' && IntValueOfText(theProbe) == 7;
}

// The value from the text by decimal digits alone, no arithmetic to overflow.
void CheckValue(const std::u16string &aField, int aValue)
{
    size_t i = 0;
    while (i < aField.size() && IsSkippedSpace(aField[i]))
        i++;
    const bool theNegative = i < aField.size() && aField[i] == u'-';
    if (i < aField.size() && (aField[i] == u'-' || aField[i] == u'+'))
        i++;
    std::string theDigits;
    for (; i < aField.size() && aField[i] >= u'0' && aField[i] <= u'9'; i++)
        if (!theDigits.empty() || aField[i] != u'0')
            theDigits += (char)aField[i];
    if (theDigits.empty())
        theDigits = "0";

    const std::string theLimit = theNegative ? "2147483648" : "2147483647";
    const bool theIsBeyond = theDigits.size() > theLimit.size()
        || (theDigits.size() == theLimit.size() && theDigits > theLimit);
    std::string theExpected = theIsBeyond ? theLimit : theDigits;
    if (theNegative && theExpected != "0")
        theExpected = "-" + theExpected;
    if (std::to_string(aValue) != theExpected)
        std::abort();
}

void CheckCapture(int aWidth, int aHeight, const uint8_t *aData, size_t aSize)
{
    const uint32_t w = ImageSideOfValue(aWidth), h = ImageSideOfValue(aHeight);
    if ((w == 0) != (aWidth < 1) || (h == 0) != (aHeight < 1))
        std::abort();
    std::vector<uint8_t> theTIFF = {1, 2, 3};
    if (w == 0 || h == 0) {
        // Refused: not even a pixel's worth of data may come out.
        uint8_t thePixel[4] = {0, 0, 0, 0};
        if (EncodeTIFF(thePixel, w, h, &theTIFF) || !theTIFF.empty())
            std::abort();
        return;
    }
    if ((uint64_t)w * h > kMostPixels)
        return;

    const size_t theBytes = (size_t)w * h * 4;
    uint8_t *thePixels = static_cast<uint8_t *>(std::malloc(theBytes));
    for (size_t i = 0; i < theBytes; i++)
        thePixels[i] = aSize > 0 ? aData[i % aSize] : (uint8_t)i;
    uint32_t theWidth = 0, theHeight = 0;
    std::vector<uint8_t> theReadBack;
    if (!EncodeTIFF(thePixels, w, h, &theTIFF)
        || !ReadTIFF(theTIFF, &theWidth, &theHeight, &theReadBack) || theWidth != w
        || theHeight != h || theReadBack.size() != theBytes
        || std::memcmp(theReadBack.data(), thePixels, theBytes) != 0)
        std::abort();
    std::free(thePixels);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
    std::u16string theFields[2];
    int theField = 0;
    for (size_t i = 0; i + 1 < aSize; i += 2) {
        const Char16 theUnit = (Char16)(aData[i] | aData[i + 1] << 8);
        if (theUnit == 0xFFFF && theField == 0)
            theField = 1;
        else if (theUnit == 0)
            break;  // the fields are zero-terminated texts
        else
            theFields[theField] += theUnit;
    }

    int theValues[2];
    for (int k = 0; k < 2; k++) {
        theValues[k] = IntValueOfText(theFields[k].c_str());
        CheckValue(theFields[k], theValues[k]);
    }
    CheckCapture(theValues[0], theValues[1], aData, aSize);
    return 0;
}
