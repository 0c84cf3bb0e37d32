// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's strings from the program's zero-terminated UTF-16 texts.
#pragma once

#include "TarvexTypes.h"

#include <QString>

// The same code units as a QString; a null QString for null.
QString GetQStringFromZeroTerminatedString(const Char16 *aString);
