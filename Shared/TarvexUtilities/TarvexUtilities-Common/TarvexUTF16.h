// SPDX-License-Identifier: GPL-3.0-or-later
// Zero-terminated UTF-16 strings in fixed-size buffers: length, bounded copy
// and concatenation that never leave half a surrogate pair at a cut. Buffer
// sizes count code units, the zero included. The conversions from and to
// UTF-8 come with it, from TarvexUTF8.h.
#pragma once

#include "TarvexTypes.h"
#include "TarvexUTF8.h"

#include <cstdint>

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
