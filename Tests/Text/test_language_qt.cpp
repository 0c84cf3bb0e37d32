// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit side of text: QStrings from UTF-16 texts, the shipped languages
// found in the resource folder, and the preferred language chosen from the
// user's locale settings.
#include "ErrorRecorder.h"
#include "TarvexLanguage.h"
#include "TarvexLanguageQt.h"
#include "TarvexStringQt.h"
#include "TemporaryResources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Checks the conversion of texts to QString, the listing of shipped languages and the choice among
// them by locale. The first tests call the functions directly, with temporary resource folders
// where files are needed. The locale tests start a separate probe program for each case and
// compare what it prints, because the locale is read only once per process.
TEST(QStringFromText, KeepsEveryCodeUnitAndTellsNullFromEmpty)
{
    EXPECT_TRUE(GetQStringFromZeroTerminatedString(nullptr).isNull());
    QString theEmpty = GetQStringFromZeroTerminatedString(u"");
    EXPECT_FALSE(theEmpty.isNull());
    EXPECT_TRUE(theEmpty.isEmpty());
    const Char16 theText[] = u"Caf\u00e9 \U0001F600 \xDC00";  // a lone surrogate passes unchanged
    QString theString = GetQStringFromZeroTerminatedString(theText);
    // Both sides count UTF-16 units, so the emoji counts as two and the whole text as nine.
    ASSERT_EQ(theString.size(), qsizetype(std::char_traits<char16_t>::length(theText)));
    EXPECT_EQ(theString.toStdU16String(), std::u16string(theText));
}

TEST(ShippedLanguages, AreTheCodesOfTheDictionaryFiles)
{
    TemporaryResources theResources;
    // Only the first two names count. The others differ in letter case, code length or prefix, and
    // the last one makes Kesmor-pt.txt a folder instead of a file.
    for (const char *theName : {"Kesmor-fr.txt", "Kesmor-en.txt", "kesmor-de.txt", "Kesmor-xyz.txt",
             "Kesmor-it.TXT", "Other-nl.txt", "Kesmor-pt.txt/inner"})
        theResources.write(std::string("Languages/") + theName, "\"a\" = \"b\"");
    // Sorted by code, although "fr" was written first.
    EXPECT_EQ(GetShippedLanguages(), QStringList({"en", "fr"}));
}

TEST(LocalizedTextAsQString, IsTheLookedUpText)
{
    TemporaryResources theResources;
    theResources.write("Languages/Kesmor-xx.txt", "\"Help\" = \"Aide\"");
    SetCurrentLanguage(u"xx");
    EXPECT_EQ(GetLocalizedTextAsQString(u"Help"), QStringLiteral("Aide"));
    EXPECT_EQ(GetLocalizedTextAsQString(u"Nope"), QStringLiteral("<text not found>"));
    EXPECT_EQ(GetLocalizedTextAsQString(nullptr), QStringLiteral("<missing key>"));
    // Done while theResources still exists; a plain TEST has no fixture to reset the language.
    SetCurrentLanguage(u"--");
}

// Runs the probe with only the given locale variables and the resource folder
// the tests were given.
std::string PreferredLanguageUnder(const std::string &aSettings)
{
    const char *theResources = std::getenv("KESMOR_RESOURCE_DIR");
    // The env command removes inherited locale variables, so the outcome depends on aSettings
    // alone. That text stays unquoted, which lets "LANG=... LANGUAGE=..." become two assignments.
    std::string theCommand = std::string("env -u LC_ALL -u LC_MESSAGES -u LANGUAGE -u LANG ")
        + "KESMOR_RESOURCE_DIR='" + (theResources ? theResources : "") + "' " + aSettings + " '"
        + KESMOR_PREFERRED_LANGUAGE_PROBE + "'";
    // Stays empty if the probe cannot be started, and the caller's comparison then fails.
    std::string theOutput;
    if (FILE *thePipe = popen(theCommand.c_str(), "r")) {
        char theBuffer[64];
        size_t theCount;
        // The buffer has no terminating zero, so the count is passed along; a count of 0 marks the
        // end of the output.
        while ((theCount = fread(theBuffer, 1, sizeof theBuffer, thePipe)) > 0)
            theOutput.append(theBuffer, theCount);
        pclose(thePipe);
    }
    return theOutput;
}

struct LocaleCase {
    const char *itsName;
    const char *itsSettings;
    const char *itsChoice;
};

class PreferredLanguageFromLocale : public ::testing::TestWithParam<LocaleCase> { };

TEST_P(PreferredLanguageFromLocale, FollowsTheUsersLanguagesAmongTheShippedOnes)
{
    EXPECT_EQ(PreferredLanguageUnder(GetParam().itsSettings), GetParam().itsChoice);
}

// The expected codes must be among the languages in the resource folder, "ja" included. LANGUAGE
// goes before LANG: "eo" is not shipped, so "fr_FR" decides although LANG asks for English.
INSTANTIATE_TEST_SUITE_P(Settings, PreferredLanguageFromLocale,
    ::testing::Values(LocaleCase {"SimplifiedChinese", "LANG=zh_CN.UTF-8", "zs"},
        LocaleCase {"TraditionalChinese", "LANG=zh_TW.UTF-8", "zt"},
        LocaleCase {"BrazilianPortuguese", "LANG=pt_BR.UTF-8", "pt"},
        LocaleCase {"German", "LANG=de_DE.UTF-8", "de"},
        LocaleCase {"UnshippedThenShipped", "LANG=en_US.UTF-8 LANGUAGE=eo:fr_FR", "fr"},
        LocaleCase {"Unshipped", "LANG=fy_NL.UTF-8", "en"},
        LocaleCase {"PosixLocale", "LANG=C", "en"},
        LocaleCase {"MessagesOverLang", "LANG=de_DE.UTF-8 LC_MESSAGES=ja_JP.UTF-8", "ja"}),
    [](const ::testing::TestParamInfo<LocaleCase> &anInfo) { return anInfo.param.itsName; });

}  // namespace
