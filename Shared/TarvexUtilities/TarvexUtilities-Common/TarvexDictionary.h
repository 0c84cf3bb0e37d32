// SPDX-License-Identifier: GPL-3.0-or-later
// The dictionary of the current language: a list of phrases read from
// Languages/Kesmor-xx.txt in the resource directory.
//
// The file is UTF-8 (a leading byte-order mark is skipped) holding entries
//     "key" = "value"
// separated by any spaces, tabs, line breaks and // comments. Inside quotes a
// backslash takes the next byte literally, except \n, \r and \t. Keys and
// values hold at most 2047 bytes each, of one- to three-byte characters only.
#pragma once

#include "TarvexTypes.h"

#include <cstdint>

// The stem of the program's resource file names, as in "Kesmor-en.txt".
inline constexpr Char16 kProgramFileNameStem[] = u"Kesmor";

typedef struct LocalizedPhrase {
    Char16 *itsKey;  // owned, exactly its length + 1 units
    Char16 *itsValue;  // owned, likewise
    struct LocalizedPhrase *itsNext;  // the phrase read before this one; null at the end
} LocalizedPhrase;

// Replaces the dictionary with that of the language aLanguageCode (its first
// two units; "--" leaves it empty and reads nothing). The language module
// calls this with the current language. Returns the message of GetPathContents when the
// file cannot be read; syntax errors are shown here with ErrorMessage, and
// the phrases read before the error are kept.
ErrorText SetUpLocalizedDictionary(const Char16 *aLanguageCode);

// The newest phrase first, so that a later definition of a key hides an
// earlier one. Null when the dictionary is empty.
const LocalizedPhrase *GetLocalizedDictionary();

// Adds the phrases of a dictionary file's bytes to the dictionary, stopping at
// the first error, which it reports. Used by SetUpLocalizedDictionary; open to
// tests and fuzzing, which need no file.
void ParseLocalizedDictionary(const uint8_t *aBytes, uint32_t aByteCount);

// Frees every phrase and leaves the dictionary empty.
void FreeLocalizedDictionary();
