// SPDX-License-Identifier: GPL-3.0-or-later
// The user's language, as the toolkit knows it, and looked-up texts as
// QStrings.
#pragma once

#include "TarvexTypes.h"

#include <QString>
#include <QStringList>

// The codes of the shipped dictionaries: "xx" for each Languages/Kesmor-xx.txt
// in the resource directory, sorted.
QStringList GetShippedLanguages();

// The first of the user's UI languages (QLocale::system().uiLanguages(), which
// follows LANGUAGE, LC_ALL, LC_MESSAGES and LANG) that the program ships, as a
// two-letter code; "en" when none is shipped.
QString GetPreferredLanguage();

// GetLocalizedText of aKey as a QString.
QString GetLocalizedTextAsQString(const Char16 *aKey);
