// SPDX-License-Identifier: GPL-3.0-or-later
// The user's settings: a QSettings file in the user's config folder
// ($XDG_CONFIG_HOME/kesmor/kesmor.conf), and registered defaults that answer
// for keys the file lacks. Registering writes nothing; only a Set does. A
// settings path that holds anything but a regular file reads as the defaults
// and is never written. The file is parsed once, and again only when it
// changes on disk; one larger than 1 MiB is damaged: it reads as the
// defaults, and the first Set replaces it with what this run has set.
// A Set that cannot be written (a full disk, a folder that cannot be written
// to) leaves the file as it was and says so once on standard error.
// Main thread only.
#pragma once

#include "TarvexTypes.h"

#include <QRect>

// aValue answers for aKey for as long as the file holds no value for it.
void RegisterUserDefaultBool(const Char16 *aKey, bool aValue);

// The bool stored under aKey: "true", "yes" or a non-zero number (any case)
// are true, any other stored text is false. A missing key gives its
// registered default, and false when none is registered.
bool GetUserPrefBool(const Char16 *aKey);

// Stores aValue under aKey in the file.
void SetUserPrefBool(const Char16 *aKey, bool aValue);

// The rectangle stored under aKey; a null rectangle when the file holds none
// there, or something else.
QRect GetUserPrefRect(const Char16 *aKey);

// Stores aValue under aKey in the file.
void SetUserPrefRect(const Char16 *aKey, const QRect &aValue);

// The whole number of zero or more stored under aKey; -1 when the file holds
// none there, or anything else (text, a fraction, a negative number).
long long GetUserPrefCount(const Char16 *aKey);

// Stores aValue under aKey in the file, or removes the key when aValue is negative.
void SetUserPrefCount(const Char16 *aKey, long long aValue);
