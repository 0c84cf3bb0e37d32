// SPDX-License-Identifier: GPL-3.0-or-later
// Zero-terminated UTF-16 strings in fixed-size buffers: length, bounded copy
// and concatenation that never leave half a surrogate pair at a cut, and the
// conversion from UTF-8. Buffer sizes count code units, the zero included.
#pragma once

#include "TarvexTypes.h"

#include <cstdint>
#include <string>

// Code units before the terminating zero; 0 for null.
uint32_t Strlen16(const Char16 *aString);

// True when the whole source and its zero fitted. Otherwise the copy is cut,
// terminated, and a high surrogate left dangling at the cut is removed.
// A null source copies as an empty string; a null destination gives false.
bool Strcpy16(Char16 *aDstBuffer, uint32_t aDstBufferSize, const Char16 *aSrcString);

// Appends aSrcString to the string in aDstBuffer, cutting as Strcpy16 does.
// A buffer with no zero among its first aDstBufferSize units is a fatal error;
// a null one gives false, as for Strcpy16.
bool Strcat16(Char16 *aDstBuffer, uint32_t aDstBufferSize, const Char16 *aSrcString);

// Converts one- to three-byte UTF-8 (the Basic Multilingual Plane) up to and
// including its terminating zero. On failure (a four-byte character, a stray
// continuation byte, a missing continuation byte, no room) every unit of the
// destination is set to 0 and the result is false.
bool UTF8toUTF16(const char *aSrcString, Char16 *aDstBuffer, uint32_t aDstBufferSize);

// UTF-8 of a string, for file names and logs; null gives "". A lone
// surrogate becomes U+FFFD.
std::string UTF16toUTF8(const Char16 *aString);
