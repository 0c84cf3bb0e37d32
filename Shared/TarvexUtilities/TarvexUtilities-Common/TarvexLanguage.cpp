// SPDX-License-Identifier: GPL-3.0-or-later
// The current language, the lookup of phrases, and the choice of language.
#include "TarvexLanguage.h"

#include "TarvexDictionary.h"
#include "TarvexFailures.h"

#include <algorithm>

namespace {

// Set only on the main thread, at launch and at termination.
Char16 gCurrentLanguage[3] = u"--";

// Walks both strings in step, so a string that is a prefix of the other differs at its own
// terminating zero.
bool AreEqual(const Char16 *aString, const Char16 *anOtherString)
{
    for (;; aString++, anOtherString++) {
        if (*aString != *anOtherString)
            return false;
        if (*aString == 0)
            return true;
    }
}

bool BeginsWith(const std::u16string &aString, const std::u16string &aPrefix)
{
    // compare() clips to the string's own length, so a tag shorter than the prefix simply compares
    // unequal.
    return aString.compare(0, aPrefix.size(), aPrefix) == 0;
}

}  // namespace

void SetCurrentLanguage(const Char16 *aLanguageCode)
{
    const Char16 *theCode = aLanguageCode != nullptr ? aLanguageCode : u"--";
    gCurrentLanguage[0] = theCode[0];
    gCurrentLanguage[1] = theCode[0] != 0 ? theCode[1] : 0;  // never read past a short code
    gCurrentLanguage[2] = 0;

    // The code is already stored when loading starts, so it stays current even if the dictionary
    // fails to load.
    if (ErrorText theError = SetUpLocalizedDictionary(gCurrentLanguage))
        ErrorMessage(theError, u"Internal error in SetCurrentLanguage()");
}

const Char16 *GetCurrentLanguage()
{
    return gCurrentLanguage;
}

const Char16 *GetLocalizedText(const Char16 *aKey)
{
    if (aKey == nullptr)
        return u"<missing key>";
    // A linear search in list order: the first matching key wins, and an empty list falls through
    // to the placeholder.
    for (const LocalizedPhrase *thePhrase = GetLocalizedDictionary(); thePhrase != nullptr;
         thePhrase = thePhrase->itsNext)
        if (AreEqual(thePhrase->itsKey, aKey))
            return thePhrase->itsValue;
    return u"<text not found>";
}

std::u16string GetLanguageCodeOfTag(const std::u16string &aTag)
{
    std::u16string theCode = aTag;
    if (BeginsWith(theCode, u"zh-Hans"))
        theCode = u"zs";
    if (BeginsWith(theCode, u"zh-Hant"))
        theCode = u"zt";
    // "en-US" becomes "en", while "zs" and "zt" from the tests above already fit and pass
    // unchanged.
    if (theCode.size() > 2)
        theCode.resize(2);
    return theCode;
}

std::u16string ChoosePreferredLanguage(
    const std::vector<std::u16string> &aUILanguages, const std::vector<std::u16string> &aShipped)
{
    // The user's order decides, not the shipped order: "fr-CA", "de" against shipped "en", "de"
    // gives "de".
    for (const std::u16string &theTag : aUILanguages) {
        std::u16string theCode = GetLanguageCodeOfTag(theTag);
        if (std::find(aShipped.begin(), aShipped.end(), theCode) != aShipped.end())
            return theCode;
    }
    // Returned without looking in aShipped, so callers can get "en" even from an empty list.
    return u"en";
}
