// SPDX-License-Identifier: GPL-3.0-or-later
// Conversion of zero-terminated UTF-16 texts into QStrings.
#include "TarvexStringQt.h"

#include "TarvexUTF16.h"

QString GetQStringFromZeroTerminatedString(const Char16 *aString)
{
    if (aString == nullptr)
        return QString();
    // An empty text gives an empty, not a null, QString.
    return QString(reinterpret_cast<const QChar *>(aString), qsizetype(Strlen16(aString)));
}
