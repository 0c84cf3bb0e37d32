// SPDX-License-Identifier: GPL-3.0-or-later
// Whole data files read from the program's resource directory.
//
// The resource directory is, in this order: the directory named by the
// environment variable KESMOR_RESOURCE_DIR; "Resources" beside the executable
// (the build tree); "../share/kesmor" from the executable's directory (an
// installed prefix, wherever it has been moved), or "../share/games/kesmor"
// when that directory is a "games" folder (the Debian package).
#pragma once

#include "TarvexTypes.h"

#include <cstdint>
#include <string>

// The resource directory as a file-system path without a trailing "/".
std::string GetResourceDirectory();

// Reads <resource directory>[/aDirectoryName][/aFileName] whole. On entry
// *aByteCount must be 0 and *aBytes null; on success they hold the file's
// length and a new buffer of exactly its bytes (no zero added), which the
// caller releases with FreePathContents.
ErrorText GetPathContents(
    const Char16 *aDirectoryName, const Char16 *aFileName, uint32_t *aByteCount, uint8_t **aBytes);

// Releases what GetPathContents returned and empties the pair; safe to repeat.
void FreePathContents(uint32_t *aByteCount, uint8_t **aBytes);
