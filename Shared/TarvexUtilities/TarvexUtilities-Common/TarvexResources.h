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
#include <vector>

// The resource directory as a file-system path without a trailing "/".
std::string GetResourceDirectory();

// Every file the program reads is opened through here: a FIFO or a device in
// place of a file would otherwise block the open or the read for ever.
// Returns a blocking, close-on-exec descriptor of the regular file at aPath,
// or -1 when there is none there.
int OpenRegularFile(const char *aPath);

// The whole of the regular file at aPath; false, with aContents empty, when it
// cannot be read or holds more than aMaxBytes (at most a 32-bit count), which
// is judged before anything is read.
bool ReadRegularFile(
    const char *aPath, std::vector<uint8_t> *aContents, uint64_t aMaxBytes = UINT32_MAX);

// Reads <resource directory>[/aDirectoryName][/aFileName] whole. On entry
// *aByteCount must be 0 and *aBytes null; on success they hold the file's
// length and a new buffer of exactly its bytes (no zero added), which the
// caller releases with FreePathContents.
ErrorText GetPathContents(
    const Char16 *aDirectoryName, const Char16 *aFileName, uint32_t *aByteCount, uint8_t **aBytes);

// Releases what GetPathContents returned and empties the pair; safe to repeat.
void FreePathContents(uint32_t *aByteCount, uint8_t **aBytes);
