// SPDX-License-Identifier: GPL-3.0-or-later
// The current language, the lookup of phrases, reading a language's file,
// and the choice of language from the user's UI languages.
#include "DictionaryInspection.h"
#include "ErrorRecorder.h"
#include "TarvexAllocation.h"
#include "TarvexLanguage.h"
#include "TemporaryResources.h"

#include <gtest/gtest.h>

namespace {

// Sets languages against dictionary files written to a temporary resource folder, then checks the
// current code, the phrases looked up and the errors reported. SetCurrentLanguage changes global
// state, so the Language fixture goes back to "--" after each test. The choice of a preferred
// language is tested apart from files: ChoosePreferredLanguage gets both of its lists as
// arguments.
const std::u16string kNotFound = u"<text not found>";
const std::u16string kLanguageErrorTitle = u"Internal error in SetCurrentLanguage()";

// This test must run before any other sets a language.
TEST(CurrentLanguage, IsNoLanguageAtFirst)
{
    EXPECT_EQ(std::u16string(GetCurrentLanguage()), u"--");
    EXPECT_EQ(GetLocalizedDictionary(), nullptr);
    EXPECT_EQ(GetLocalizedText(u"WindowTitle"), kNotFound);
}

class Language : public ::testing::Test {
protected:
    // Runs before itsResources is destroyed, so the language is reset while the temporary folder
    // is still in force.
    void TearDown() override { SetCurrentLanguage(u"--"); }

    // Built anew for each test, so no test sees another's files.
    TemporaryResources itsResources;
};

TEST_F(Language, LoadsTheFileOfTheCodeAndLooksUpByExactKey)
{
    // "Help" is defined twice on purpose: a repeated key is no error, as the empty error list
    // below shows.
    itsResources.write("Languages/Kesmor-xx.txt",
        "\"Help\" = \"first\"\n\"Help\" = \"second\"\n\"Show All\" = \"all\"\n");
    ErrorRecorder theRecorder;
    SetCurrentLanguage(u"xx");
    EXPECT_TRUE(theRecorder.errors().empty());
    EXPECT_EQ(std::u16string(GetCurrentLanguage()), u"xx");

    EXPECT_EQ(GetLocalizedText(u"Help"), std::u16string(u"second"));  // the later definition
    EXPECT_EQ(GetLocalizedText(u"Show All"), std::u16string(u"all"));
    EXPECT_EQ(GetLocalizedText(u"help"), kNotFound);  // case matters
    EXPECT_EQ(GetLocalizedText(u"Hel"), kNotFound);  // a prefix of a key
    EXPECT_EQ(GetLocalizedText(u"Help "), kNotFound);  // a key is a prefix of it
    EXPECT_EQ(GetLocalizedText(u""), kNotFound);
    // A null key has a text of its own, different from that of a key that is not found, the empty
    // key included.
    EXPECT_EQ(GetLocalizedText(nullptr), std::u16string(u"<missing key>"));
}

TEST_F(Language, OnlyTheFirstTwoUnitsNameTheLanguage)
{
    itsResources.write("Languages/Kesmor-zs.txt", "\"Help\" = \"zs\"");
    // The code is cut, not translated: "zs-Hans-CN" gives "zs" and so the file Kesmor-zs.txt.
    // Turning "zh-Hans" into "zs" is left to GetLanguageCodeOfTag.
    SetCurrentLanguage(u"zs-Hans-CN");
    EXPECT_EQ(std::u16string(GetCurrentLanguage()), u"zs");
    EXPECT_EQ(GetLocalizedText(u"Help"), std::u16string(u"zs"));
}

TEST_F(Language, ANewLanguageReplacesTheWholeDictionary)
{
    itsResources.write("Languages/Kesmor-aa.txt", "\"One\" = \"1\" \"Two\" = \"2\"");
    itsResources.write("Languages/Kesmor-bb.txt", "\"Two\" = \"II\"");
    SetCurrentLanguage(u"aa");
    SetCurrentLanguage(u"bb");
    // Comparing the whole list would also reveal a leftover "Two" of the first language, which a
    // lookup might hide.
    EXPECT_EQ(CurrentPhrases(), (PhraseList {{u"Two", u"II"}}));
    EXPECT_EQ(GetLocalizedText(u"One"), kNotFound);
}

TEST_F(Language, NoLanguageFreesTheDictionaryAndReadsNothing)
{
    itsResources.write("Languages/Kesmor-aa.txt", "\"One\" = \"1\"");
    // This is the name that the code "--" would lead to; the file exists so that reading it by
    // mistake would show up as a phrase.
    itsResources.write("Languages/Kesmor---.txt", "\"One\" = \"dashes\"");
    SetCurrentLanguage(u"aa");
    ErrorRecorder theRecorder;
    SetCurrentLanguage(u"--");
    EXPECT_EQ(GetLocalizedDictionary(), nullptr);
    EXPECT_EQ(GetLocalizedText(u"One"), kNotFound);
    EXPECT_TRUE(theRecorder.errors().empty());
    EXPECT_EQ(std::u16string(GetCurrentLanguage()), u"--");
}

TEST_F(Language, UnreadableFilesAreReportedAndLeaveNoDictionary)
{
    // An empty file and a missing one are told apart by their messages; nothing is written for
    // "qq".
    itsResources.write("Languages/Kesmor-ee.txt", "");
    struct {
        const Char16 *itsCode;
        std::u16string itsMessage;
    } theCases[] = {
        {u"qq", u"Couldn't get file contents as NSData in GetPathContents()"},
        {u"ee", u"File contains 0 bytes in GetPathContents()"},
    };
    for (auto &c : theCases) {
        // A new recorder for each case, so that exactly one error can be expected each time.
        ErrorRecorder theRecorder;
        SetCurrentLanguage(c.itsCode);
        std::vector<RecordedError> theErrors = theRecorder.errors();
        ASSERT_EQ(theErrors.size(), 1u);
        EXPECT_EQ(theErrors[0].itsMessage, c.itsMessage);
        EXPECT_EQ(theErrors[0].itsTitle, kLanguageErrorTitle);
        // The code is taken over even when its file cannot be read; lookups then find nothing.
        EXPECT_EQ(std::u16string(GetCurrentLanguage()), std::u16string(c.itsCode));
        EXPECT_EQ(GetLocalizedText(u"Help"), kNotFound);
    }
}

TEST_F(Language, SyntaxErrorKeepsThePhrasesBeforeIt)
{
    // The semicolon after "Aide" stops the parser. The entry before it is complete and stays,
    // while "Show All" is never reached.
    itsResources.write(
        "Languages/Kesmor-se.txt", "\"Help\" = \"Aide\";\n\"Show All\" = \"Tout afficher\"\n");
    ErrorRecorder theRecorder;
    SetCurrentLanguage(u"se");
    std::vector<RecordedError> theErrors = theRecorder.errors();
    ASSERT_EQ(theErrors.size(), 1u);
    EXPECT_EQ(theErrors[0].itsTitle, u"Error in SetUpLocalizedDictionary()");
    EXPECT_EQ(GetLocalizedText(u"Help"), std::u16string(u"Aide"));
    EXPECT_EQ(GetLocalizedText(u"Show All"), kNotFound);
}

TEST_F(Language, FailedFileNameAllocationGivesAnEmptyDictionarySilently)
{
    itsResources.write("Languages/Kesmor-aa.txt", "\"One\" = \"1\"");
    // Loads a phrase first, so that the null dictionary at the end shows two things: setting the
    // same code again does not keep the old phrases, and they are gone even though the new file
    // name could not be allocated.
    SetCurrentLanguage(u"aa");
    ErrorRecorder theRecorder;
    // "Kesmor-aa.txt" and its zero: 14 units.
    SetAllocationFailureHook(
        [](std::size_t aByteCount) { return aByteCount == 14 * sizeof(Char16); });
    SetCurrentLanguage(u"aa");
    // Removed before the checks and before TearDown sets the language again.
    SetAllocationFailureHook(nullptr);
    EXPECT_EQ(GetLocalizedDictionary(), nullptr);
    EXPECT_TRUE(theRecorder.errors().empty());
}

TEST_F(Language, ShortOrNullCodesAreNeverReadPastTheirEnd)
{
    SetCurrentLanguage(u"e");
    EXPECT_EQ(std::u16string(GetCurrentLanguage()), u"e");
    SetCurrentLanguage(u"");
    EXPECT_EQ(std::u16string(GetCurrentLanguage()), u"");
    // Created only now, so the check for silence covers the null code alone, which counts as "--".
    ErrorRecorder theRecorder;
    SetCurrentLanguage(nullptr);
    EXPECT_EQ(std::u16string(GetCurrentLanguage()), u"--");
    EXPECT_TRUE(theRecorder.errors().empty());
}

struct ChoiceCase {
    const char *itsName;
    std::vector<std::u16string> itsUILanguages;
    std::u16string itsChoice;
};

class PreferredLanguage : public ::testing::TestWithParam<ChoiceCase> { };

TEST_P(PreferredLanguage, IsTheFirstShippedOneElseEnglish)
{
    // A fixed list, so the result does not depend on the files in the resource folder.
    const std::vector<std::u16string> theShipped = {u"de", u"en", u"fr", u"pt", u"zs", u"zt"};
    EXPECT_EQ(ChoosePreferredLanguage(GetParam().itsUILanguages, theShipped), GetParam().itsChoice);
}

// Each tag is reduced to a code and the first shipped code wins. In ChineseRegionBeforeScript,
// "zh-CN" becomes "zh", which is not shipped, and the next tag, "zh-Hans-CN", becomes "zs". The
// tag "C" stays "C", matches nothing and falls back to "en".
INSTANTIATE_TEST_SUITE_P(Lists, PreferredLanguage,
    ::testing::Values(ChoiceCase {"SimplifiedChinese", {u"zh-Hans-CN"}, u"zs"},
        ChoiceCase {"TraditionalChinese", {u"zh-Hant-TW"}, u"zt"},
        ChoiceCase {"BrazilianPortuguese", {u"pt-BR", u"pt-Latn-BR", u"pt"}, u"pt"},
        ChoiceCase {"UnshippedThenShipped", {u"eo", u"eo-Latn-001", u"fr-FR"}, u"fr"},
        ChoiceCase {"OnlyUnshipped", {u"fy-NL", u"fy"}, u"en"}, ChoiceCase {"Empty", {}, u"en"},
        ChoiceCase {"PosixLocale", {u"C"}, u"en"},
        // Qt lists zh-CN before zh-Hans-CN; "zh" is no code of ours.
        ChoiceCase {"ChineseRegionBeforeScript", {u"zh-CN", u"zh-Hans-CN", u"zh"}, u"zs"},
        ChoiceCase {"HongKong", {u"zh-HK", u"zh-Hant-HK"}, u"zt"},
        ChoiceCase {"OrderOfPreferenceWins", {u"de-DE", u"fr-FR"}, u"de"}),
    [](const ::testing::TestParamInfo<ChoiceCase> &anInfo) { return anInfo.param.itsName; });

TEST(LanguageCodeOfTag, AppliesTheChineseRulesThenTheTwoLetterCut)
{
    // Only the script part decides between "zs" and "zt": "zh-TW" names a region alone and is
    // merely cut to "zh". Tags shorter than two units come back unchanged.
    const std::pair<std::u16string, std::u16string> theCases[] = {{u"zh-Hans", u"zs"},
        {u"zh-Hans-SG", u"zs"}, {u"zh-Hant-MO", u"zt"}, {u"zh-TW", u"zh"}, {u"pt-BR", u"pt"},
        {u"en", u"en"}, {u"e", u"e"}, {u"", u""}};
    for (auto &[theTag, theCode] : theCases)
        EXPECT_EQ(GetLanguageCodeOfTag(theTag), theCode);
}

}  // namespace
