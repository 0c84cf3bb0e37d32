// SPDX-License-Identifier: GPL-3.0-or-later
// The conversions between UTF-8 and UTF-16 strings. Buffer sizes count code
// units, the zero included.
#pragma once

#include "TarvexTypes.h"

#include <cstdint>
#include <string>

// Converts one- to three-byte UTF-8 (the Basic Multilingual Plane) up to and
// including its terminating zero. On failure (a four-byte character, a stray
// continuation byte, a missing continuation byte, no room) every unit of the
// destination is set to 0 and the result is false.
bool UTF8toUTF16(const char *aSrcString, Char16 *aDstBuffer, uint32_t aDstBufferSize);

// UTF-8 of a string, for file names and logs; null gives "". A lone
// surrogate becomes U+FFFD.
std::string UTF16toUTF8(const Char16 *aString);
