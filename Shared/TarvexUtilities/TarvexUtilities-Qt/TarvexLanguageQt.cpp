// SPDX-License-Identifier: GPL-3.0-or-later
// The preferred language from the system's UI languages and the shipped
// dictionaries.
#include "TarvexLanguageQt.h"

#include "TarvexDictionary.h"
#include "TarvexLanguage.h"
#include "TarvexResources.h"
#include "TarvexStringQt.h"

#include <QDir>
#include <QLocale>

#include <string>
#include <vector>

QStringList GetShippedLanguages()
{
    const QString theStem = GetQStringFromZeroTerminatedString(kProgramFileNameStem);
    const QDir theFolder(
        QString::fromStdString(GetResourceDirectory()) + QStringLiteral("/Languages"));
    // Each question mark stands for exactly one character, so with the stem Kesmor the filter
    // takes Kesmor-de.txt but not Kesmor-deu.txt. Sorting by name also sorts the codes, as they
    // are all that differs; a missing folder gives an empty list.
    const QStringList theFileNames =
        theFolder.entryList({theStem + QStringLiteral("-??.txt")}, QDir::Files, QDir::Name);

    QStringList theCodes;
    // The code starts after the stem and its hyphen: in Kesmor-de.txt that is position 7, giving
    // de.
    for (const QString &theFileName : theFileNames) {
        // The name filter ignores case; the file name rule does not.
        if (theFileName.startsWith(theStem + u'-') && theFileName.endsWith(QStringLiteral(".txt")))
            theCodes.append(theFileName.mid(theStem.size() + 1, 2));
    }
    return theCodes;
}

QString GetPreferredLanguage()
{
    std::vector<std::u16string> theUILanguages;
    // The system lists its languages with the most wanted first, and that order is kept for
    // ChoosePreferredLanguage.
    for (const QString &theTag : QLocale::system().uiLanguages())
        theUILanguages.push_back(theTag.toStdU16String());
    std::vector<std::u16string> theShipped;
    for (const QString &theCode : GetShippedLanguages())
        theShipped.push_back(theCode.toStdU16String());
    return QString::fromStdU16String(ChoosePreferredLanguage(theUILanguages, theShipped));
}

QString GetLocalizedTextAsQString(const Char16 *aKey)
{
    return GetQStringFromZeroTerminatedString(GetLocalizedText(aKey));
}
