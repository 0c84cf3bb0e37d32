// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop entry and the AppStream metadata speak every language the game
// ships (one per Resources/Languages/Kesmor-xx.txt), and say the same in both,
// so that a menu or software centre in that language shows the game in it.
#include <QFile>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Reads the desktop entry and the metainfo into maps keyed by locale, with "" for untranslated
// text, and checks both against the dictionary files found on disk. The language tests run once
// per shipped locale, on a fixture that parses both files afresh for each test. They look for
// missing or differing translations. The two plain tests at the end go the other way, rejecting
// locales without a dictionary, and tie the file names, icon and ids to this one constant.
const char kComponentId[] = "io.github.kesmor.kesmor";

// The locale a desktop file and AppStream use for a dictionary's code; ""
// for English, which the untranslated entries carry.
std::string LocaleOfCode(const std::string &aCode)
{
    if (aCode == "en")
        return "";
    if (aCode == "zs")
        return "zh_CN";  // Simplified Chinese
    if (aCode == "zt")
        return "zh_TW";  // Traditional Chinese
    return aCode;
}

// Runs while the tests are being registered, since its result is their parameter list. A missing
// directory throws here. The order is whatever the file system gives.
std::vector<std::string> ShippedLocales()
{
    std::vector<std::string> theLocales;
    for (const fs::directory_entry &theEntry : fs::directory_iterator(KESMOR_LANGUAGES_DIR)) {
        std::string theName = theEntry.path().filename().string();
        // In "Kesmor-fr.txt" the prefix fills positions 0 to 6, the code 7 and 8, and ".txt" 9 to
        // 12, 13 characters in total. The length is tested first because compare(9, ...) throws on
        // a name shorter than 9.
        if (theName.size() == 13 && theName.rfind("Kesmor-", 0) == 0
            && theName.compare(9, 4, ".txt") == 0)
            theLocales.push_back(LocaleOfCode(theName.substr(7, 2)));
    }
    return theLocales;
}

// Key → locale → value of the [Desktop Entry] group.
using DesktopEntry = std::map<std::string, std::map<std::string, std::string>>;

// A file that can't be opened yields an empty map, and a key given twice for one locale keeps its
// last value.
DesktopEntry ReadDesktopEntry()
{
    DesktopEntry theEntry;
    std::ifstream theFile(KESMOR_DESKTOP_ENTRY);
    std::string theLine;
    bool theIsInGroup = false;
    while (std::getline(theFile, theLine)) {
        if (theLine.empty() || theLine[0] == '#')
            continue;
        if (theLine[0] == '[') {
            // Another group header switches reading off again, so a Name in a later group can't
            // overwrite the entry's own.
            theIsInGroup = theLine == "[Desktop Entry]";
            continue;
        }
        // Only the first '=' separates, so a value may contain more of them.
        size_t theEquals = theLine.find('=');
        if (!theIsInGroup || theEquals == std::string::npos)
            continue;
        std::string theKey = theLine.substr(0, theEquals);
        std::string theLocale;
        if (size_t theBracket = theKey.find('['); theBracket != std::string::npos) {
            // For "Name[fr]" the bracket is at 4 and the size is 8, so this takes 8 - 4 - 2 = 2
            // characters from position 5: "fr". It must come before the resize, which cuts the key
            // to "Name".
            theLocale = theKey.substr(theBracket + 1, theKey.size() - theBracket - 2);
            theKey.resize(theBracket);
        }
        theEntry[theKey][theLocale] = theLine.substr(theEquals + 1);
    }
    return theEntry;
}

struct Metainfo {
    std::string itsId;
    std::string itsLaunchable;
    std::map<std::string, std::string> itsNames;  // by xml:lang, "" untranslated
    std::map<std::string, std::string> itsSummaries;
    std::map<std::string, std::set<std::string>> itsKeywords;
    std::map<std::string, int> itsDescriptionParagraphs;
    std::map<std::string, std::string> itsCaptions;  // the screenshot's, by xml:lang
    std::set<std::string> itsLanguages;  // the <languages> list
};

Metainfo ReadMetainfo()
{
    Metainfo theInfo;
    QFile theFile(KESMOR_METAINFO);
    if (!theFile.open(QIODevice::ReadOnly))
        return theInfo;
    QXmlStreamReader theReader(&theFile);
    std::vector<std::string> theOpen;  // the element path down to the current one
    // Malformed XML also makes atEnd() true, so the loop ends there and the error is reported
    // after it.
    while (!theReader.atEnd()) {
        theReader.readNext();
        if (theReader.isEndElement()) {
            theOpen.pop_back();
            continue;
        }
        if (!theReader.isStartElement())
            continue;
        std::string theName = theReader.name().toString().toStdString();
        std::string theParent = theOpen.empty() ? "" : theOpen.back();
        // Measured before the element itself is pushed: a depth of 1 means only the root is open.
        // It keeps a nested name or id from being taken for the component's own.
        bool theIsTopLevel = theOpen.size() == 1;
        // Without the attribute this is "", the same key the desktop entry uses for untranslated
        // text.
        std::string theLang = theReader.attributes().value("xml:lang").toString().toStdString();
        // A depth of 2 limits the count to the component's own description; paragraphs in one
        // nested deeper, as under a release, are left out.
        if (theName == "p" && theParent == "description" && theOpen.size() == 2)
            ++theInfo.itsDescriptionParagraphs[theLang];
        theOpen.push_back(theName);
        // Call it at most once per element, as it moves the reader past the end tag. Simplifying
        // the white space lets text wrapped over several XML lines equal the desktop entry's
        // single line.
        auto Text = [&theReader, &theOpen] {
            theOpen.pop_back();  // readElementText consumes the end element
            return theReader.readElementText().simplified().toStdString();
        };
        if (theIsTopLevel && theName == "id")
            theInfo.itsId = Text();
        else if (theIsTopLevel && theName == "launchable")
            theInfo.itsLaunchable = Text();
        else if (theIsTopLevel && theName == "name")
            theInfo.itsNames[theLang] = Text();
        else if (theIsTopLevel && theName == "summary")
            theInfo.itsSummaries[theLang] = Text();
        else if (theParent == "keywords" && theName == "keyword")
            theInfo.itsKeywords[theLang].insert(Text());
        else if (theParent == "screenshot" && theName == "caption")
            theInfo.itsCaptions[theLang] = Text();
        else if (theParent == "languages" && theName == "lang")
            theInfo.itsLanguages.insert(Text());
    }
    EXPECT_FALSE(theReader.hasError()) << theReader.errorString().toStdString();
    return theInfo;
}

// Only text closed by a semicolon counts: "maze;cube;" gives two keywords, "maze;cube" just
// "maze". The set drops order and duplicates.
std::set<std::string> SplitKeywords(const std::string &aList)
{
    std::set<std::string> theKeywords;
    size_t theStart = 0;
    for (size_t theEnd; (theEnd = aList.find(';', theStart)) != std::string::npos;
         theStart = theEnd + 1)
        theKeywords.insert(aList.substr(theStart, theEnd - theStart));
    return theKeywords;
}

class ShippedLanguage : public ::testing::TestWithParam<std::string> {
protected:
    // Not const, because the tests index these maps with [], which inserts an empty value for an
    // absent key.
    DesktopEntry itsEntry = ReadDesktopEntry();
    Metainfo itsInfo = ReadMetainfo();
};

TEST_P(ShippedLanguage, DesktopEntryHasItsNameSummaryAndKeywords)
{
    const std::string &theLocale = GetParam();
    for (const char *theKey : {"Name", "GenericName", "Comment", "Keywords"}) {
        auto theValue = itsEntry[theKey].find(theLocale);
        // Looked up with find, as [] would create the missing locale. The assertion stops the test
        // before the end iterator is dereferenced.
        ASSERT_NE(theValue, itsEntry[theKey].end()) << theKey << "[" << theLocale << "] is missing";
        EXPECT_FALSE(theValue->second.empty()) << theKey << "[" << theLocale << "] is empty";
    }
    const std::string &theKeywords = itsEntry["Keywords"][theLocale];
    EXPECT_EQ(theKeywords.back(), ';') << "a keyword list ends with a semicolon";
    EXPECT_GE(SplitKeywords(theKeywords).size(), 3u);
}

TEST_P(ShippedLanguage, MetainfoSaysWhatTheDesktopEntrySays)
{
    const std::string &theLocale = GetParam();
    // These presence checks come before the comparisons because [] turns an absent text into an
    // empty one, and two absent texts would compare equal.
    ASSERT_TRUE(itsInfo.itsNames.count(theLocale)) << "no <name> for '" << theLocale << "'";
    ASSERT_TRUE(itsInfo.itsSummaries.count(theLocale)) << "no <summary> for '" << theLocale << "'";
    ASSERT_TRUE(itsInfo.itsKeywords.count(theLocale)) << "no <keyword> for '" << theLocale << "'";
    EXPECT_EQ(itsInfo.itsNames[theLocale], itsEntry["Name"][theLocale]);
    EXPECT_EQ(itsInfo.itsSummaries[theLocale], itsEntry["Comment"][theLocale]);
    // Compared as sets, so the two files may list the keywords in different orders.
    EXPECT_EQ(itsInfo.itsKeywords[theLocale], SplitKeywords(itsEntry["Keywords"][theLocale]));
}

TEST_P(ShippedLanguage, MetainfoDescribesTheGameInIt)
{
    const std::string &theLocale = GetParam();
    // An untranslated description counts as 0 paragraphs, so it differs from an English one of,
    // say, 3.
    EXPECT_EQ(itsInfo.itsDescriptionParagraphs[theLocale], itsInfo.itsDescriptionParagraphs[""])
        << "the description's paragraphs in '" << theLocale << "'";
    // The <languages> list names English as "en", while the maps hold it under "".
    EXPECT_TRUE(itsInfo.itsLanguages.count(theLocale.empty() ? "en" : theLocale))
        << "<languages> lacks '" << theLocale << "'";
    ASSERT_TRUE(itsInfo.itsCaptions.count(theLocale))
        << "the screenshot has no caption in '" << theLocale << "'";
    EXPECT_FALSE(itsInfo.itsCaptions[theLocale].empty());
    // English is left out because its caption would be compared with itself.
    if (!theLocale.empty()) {
        EXPECT_NE(itsInfo.itsCaptions[theLocale], itsInfo.itsCaptions[""])
            << "the caption in '" << theLocale << "' is the English one";
    }
}

INSTANTIATE_TEST_SUITE_P(Desktop, ShippedLanguage, ::testing::ValuesIn(ShippedLocales()),
    [](const ::testing::TestParamInfo<std::string> &anInfo) {
        // A test name suffix can't be empty, so English becomes "en". That can't clash, since
        // LocaleOfCode never returns "en"; "zh_CN" is valid as it stands.
        return anInfo.param.empty() ? std::string("en") : anInfo.param;
    });

TEST(DesktopFiles, TranslateOnlyIntoShippedLanguages)
{
    // A language the game does not speak, or a mistyped locale, would show a
    // menu entry in a language the game then does not use.
    std::vector<std::string> theShippedList = ShippedLocales();
    // Untranslated entries have the locale "", which is in this set only if the English dictionary
    // was found.
    std::set<std::string> theShipped(theShippedList.begin(), theShippedList.end());
    for (const auto &[theKey, theValues] : ReadDesktopEntry())
        for (const auto &theValue : theValues)
            EXPECT_TRUE(theShipped.count(theValue.first)) << theKey << "[" << theValue.first << "]";
    Metainfo theInfo = ReadMetainfo();
    for (const auto *theTexts : {&theInfo.itsNames, &theInfo.itsSummaries, &theInfo.itsCaptions})
        for (const auto &theText : *theTexts)
            EXPECT_TRUE(theShipped.count(theText.first)) << "xml:lang=" << theText.first;
    for (const auto &theKeywords : theInfo.itsKeywords)
        EXPECT_TRUE(theShipped.count(theKeywords.first))
            << "keyword xml:lang=" << theKeywords.first;
    for (const std::string &theLanguage : theInfo.itsLanguages)
        EXPECT_TRUE(theShipped.count(theLanguage == "en" ? "" : theLanguage)) << theLanguage;
}

TEST(DesktopFiles, OneIdNamesTheEntryItsIconAndTheMetainfo)
{
    DesktopEntry theEntry = ReadDesktopEntry();
    Metainfo theInfo = ReadMetainfo();
    // Software centres match the metainfo to the installed entry by file name, so the names are
    // checked as well as the contents.
    EXPECT_EQ(fs::path(KESMOR_DESKTOP_ENTRY).filename(), std::string(kComponentId) + ".desktop");
    EXPECT_EQ(fs::path(KESMOR_METAINFO).filename(), std::string(kComponentId) + ".metainfo.xml");
    EXPECT_EQ(theEntry["Icon"][""], kComponentId);
    EXPECT_EQ(theInfo.itsId, kComponentId);
    EXPECT_EQ(theInfo.itsLaunchable, std::string(kComponentId) + ".desktop");
    // The id the program gives the desktop (its Wayland app id and icon name).
    EXPECT_STREQ(KESMOR_APP_ID, kComponentId);
}

}  // namespace
