// SPDX-License-Identifier: GPL-3.0-or-later
// Every shipped dictionary parses without error and defines every key the
// program looks up, so a translation that breaks the format fails here.
#include "ErrorRecorder.h"
#include "TarvexLanguage.h"
#include "TarvexUTF16.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace fs = std::filesystem;

namespace {

const Char16 *const kKeys[] = {u"WindowTitle", u"Failed to get pixel format", u"NewMaze-Size2",
    u"NewMaze-Size3", u"NewMaze-Size4", u"4D Shear", u"Kesmor", u"About Kesmor", u"Sound Effects",
    u"Colour-Blind Palette", u"Hide Kesmor", u"Hide Others", u"Show All", u"Quit Kesmor", u"Help",
    u"Kesmor Help", u"Contact", u"Translators", u"NSF", u"DefaultFileName", u"WidthLabel",
    u"HeightLabel", u"Game", u"Copy", u"Save Image…", u"Full Screen", u"EmptyViewHint",
    u"AboutLicence", u"Restart", u"Undo", u"Redo", u"Hint", u"Show Ball and Goal",
    u"Clear Best Times…", u"MovesLine", u"ClockLine", u"BestTimeLine", u"NoBestTimeLine",
    u"SolvedMessage", u"SolvedNewBest", u"SolvedAssisted", u"ClearBestTimesQuestion",
    u"ClearBestTimesDetail", u"ClearBestTimesButton", u"Cancel"};

// The codes of the dictionaries in the resource folder the tests were given.
std::set<std::string> ShippedCodes()
{
    std::set<std::string> theCodes;
    const char *theResources = std::getenv("KESMOR_RESOURCE_DIR");
    if (theResources == nullptr)
        return theCodes;
    std::error_code theError;
    // With an error code, a folder that can't be opened gives an empty loop and not an exception.
    for (const fs::directory_entry &theEntry :
        fs::directory_iterator(fs::path(theResources) / "Languages", theError)) {
        std::string theName = theEntry.path().filename().string();
        // 7 characters for "Kesmor-", 2 for the code and 4 for ".txt" make 13, so "Kesmor-en.txt"
        // gives "en". The size is tested first because compare() throws if position 9 lies past
        // the end.
        if (theName.size() == 13 && theName.rfind("Kesmor-", 0) == 0
            && theName.compare(9, 4, ".txt") == 0)
            theCodes.insert(theName.substr(7, 2));
    }
    return theCodes;
}

TEST(ShippedDictionaries, IncludeEnglishAndTwelveMore)
{
    std::set<std::string> theCodes = ShippedCodes();
    EXPECT_TRUE(theCodes.count("en"));
    EXPECT_TRUE(theCodes.count("zs"));
    EXPECT_TRUE(theCodes.count("zt"));
    EXPECT_GE(theCodes.size(), 13u);
}

TEST(ShippedDictionaries, EachParsesAndDefinesEveryKey)
{
    for (const std::string &theCode : ShippedCodes()) {
        SCOPED_TRACE("Kesmor-" + theCode + ".txt");
        ErrorRecorder theRecorder;
        std::u16string theCode16(theCode.begin(), theCode.end());
        SetCurrentLanguage(theCode16.c_str());
        for (const RecordedError &theError : theRecorder.errors())
            ADD_FAILURE() << "error: "
                          << std::string(theError.itsMessage.begin(), theError.itsMessage.end());
        for (const Char16 *theKey : kKeys) {
            std::u16string theText = GetLocalizedText(theKey);
            EXPECT_NE(theText, u"<text not found>")
                << "missing key " << std::string(theKey, theKey + Strlen16(theKey));
            EXPECT_FALSE(theText.empty());
        }
        // The About box's licence line names the licence by its SPDX name.
        EXPECT_NE(std::u16string(GetLocalizedText(u"AboutLicence")).find(u"GPL-3.0-or-later"),
            std::u16string::npos);
        // The item opens a panel: it ends in an ellipsis.
        EXPECT_EQ(std::u16string(GetLocalizedText(u"Save Image…")).back(), u'…');
        // The application menu carries the game's name in every language.
        for (const Char16 *theKey : {u"Kesmor", u"About Kesmor", u"Hide Kesmor", u"Quit Kesmor"})
            EXPECT_NE(
                std::u16string(GetLocalizedText(theKey)).find(u"Kesmor"), std::u16string::npos);
    }
    SetCurrentLanguage(u"--");
}

}  // namespace
