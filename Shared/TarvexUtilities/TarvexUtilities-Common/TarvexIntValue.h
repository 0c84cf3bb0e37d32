// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers typed into the save panel's size fields: the text read as an
// integer the way the panel reads it, and that integer read as a side of the
// captured image in pixels.
#pragma once

#include "TarvexTypes.h"

#include <cstdint>

// Leading white space (as Unicode counts it) and one sign are skipped, then
// ASCII digits are read up to the first other unit. Text with no digit there
// reads as 0; values beyond int are clamped to INT_MIN or INT_MAX. Null is 0.
int IntValueOfText(const Char16 *aText);

// The integer part of a requested side, or 0 (which the capture refuses)
// when it is below 1, beyond 32 bits, or not a number.
uint32_t ImageSideOfValue(double aValue);
