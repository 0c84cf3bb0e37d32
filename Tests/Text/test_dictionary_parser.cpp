// SPDX-License-Identifier: GPL-3.0-or-later
// The dictionary parser: every error of its state table reached by a small
// input, the phrases read before an error kept, the 2047-byte limits, escapes,
// comments, the byte-order mark, and failed allocations.
#include "DictionaryInspection.h"
#include "ErrorRecorder.h"
#include "TarvexAllocation.h"

#include <gtest/gtest.h>

namespace {

// Feeds small byte strings to ParseLocalizedDictionary and checks two results of a run: the
// messages caught by an ErrorRecorder and the phrases left in the global dictionary, read through
// CurrentPhrases. Parse frees the old dictionary first and leaves the new one for its caller to
// inspect and free. The allocation tests also install a global failure hook and take it out again
// before they check anything, so that a failed assertion cannot leave it in force for later tests.
const std::u16string kTitle = u"Error in SetUpLocalizedDictionary()";
// Messages are compared whole, so the double spaces and the blank before a full stop are part of
// what is expected.
const std::u16string kSemicolon =
    u"Encountered an unnecessary semicolon ';' .  This program's dictionary format does not "
    u"require them (unlike Macintosh .strings files).";
const std::u16string kEqualsForKey = u"Encountered '=' while expecting a key.";
const std::u16string kExtraForKey =
    u"Encountered extraneous non-commented character while expecting a key.";
const std::u16string kHalfComment = u"Found first '/' beginning a comment, but not second '/'.";
const std::u16string kExtraForEquals =
    u"Encountered extraneous non-commented character while expecting an equals sign '=' .";
const std::u16string kEqualsForValue = u"Encountered '=' while expecting a value.";
const std::u16string kExtraForValue =
    u"Encountered extraneous non-commented character while expecting a value.";
const std::u16string kEndOfFile = u"Syntax error:  unexpected end-of-file.";
const std::u16string kKeyTooLong = u"One of the dictionary's keys is too long.";
const std::u16string kValueTooLong = u"One of the dictionary's values is too long.";
const std::u16string kBadKey = u"Key contains invalid UTF-8.";
const std::u16string kBadValue = u"Value contains invalid UTF-8.";

// The name becomes part of the test's name, so it must be unique within its suite and hold only
// letters, digits and underscores. The bytes come from a string literal and therefore end at its
// first zero byte.
struct ParseCase {
    const char *itsName;
    std::string itsBytes;
    std::u16string itsError;  // empty: none
    PhraseList itsPhrases;  // newest first
};

// Parses aBytes into an empty dictionary; returns the messages reported.
std::vector<RecordedError> Parse(const std::string &aBytes)
{
    ErrorRecorder theRecorder;
    // Without this, phrases of an earlier input would still be in the list that the caller
    // compares.
    FreeLocalizedDictionary();
    ParseLocalizedDictionary(
        reinterpret_cast<const uint8_t *>(aBytes.data()), uint32_t(aBytes.size()));
    return theRecorder.errors();
}

class Parser : public ::testing::TestWithParam<ParseCase> {
protected:
    // Runs even when an ASSERT has ended the test early, so the phrases are freed in that case
    // too.
    void TearDown() override { FreeLocalizedDictionary(); }
};

TEST_P(Parser, GivesThePhrasesAndTheFirstError)
{
    const ParseCase &c = GetParam();
    std::vector<RecordedError> theErrors = Parse(c.itsBytes);
    if (c.itsError.empty()) {
        EXPECT_TRUE(theErrors.empty()) << "unexpected error";
    } else {
        // Must stop the test on failure, because the next lines read element 0.
        ASSERT_EQ(theErrors.size(), 1u);
        EXPECT_EQ(theErrors[0].itsMessage, c.itsError);
        EXPECT_EQ(theErrors[0].itsTitle, kTitle);
    }
    // Checked for refused inputs as well: the entries completed before the error have to survive
    // it.
    EXPECT_EQ(CurrentPhrases(), c.itsPhrases);
}

const PhraseList kAB = {{u"a", u"b"}};

// A backslash before a character with no special meaning gives that character, so \x and \/ in the
// Escapes case read as x and /. A comment ends at a line feed or at a lone carriage return;
// CommentsInAllThreeStates has both.
INSTANTIATE_TEST_SUITE_P(Accepted, Parser,
    ::testing::Values(ParseCase {"NoBytes", "", u"", {}},
        ParseCase {"OnlyByteOrderMark", "\xEF\xBB\xBF", u"", {}},
        ParseCase {"ByteOrderMarkThenEntry", "\xEF\xBB\xBF\"a\"=\"b\"", u"", kAB},
        ParseCase {"NewestFirst", "\"one\" = \"1\"\n\"two\" = \"2\"\n", u"",
            {{u"two", u"2"}, {u"one", u"1"}}},
        ParseCase {
            "AllWhitespaceBetweenTokens", " \t\r\n\"a\" \t\r\n= \t\r\n\"b\" \t\r\n", u"", kAB},
        ParseCase {"NoSpacesAtAll", "\"a\"=\"b\"\"c\"=\"d\"", u"", {{u"c", u"d"}, {u"a", u"b"}}},
        ParseCase {"CommentsInAllThreeStates",
            "// before the key\n\"a\" // before =\n= // before "
            "the value\r\"b\"",
            u"", kAB},
        ParseCase {"OnlyCommentsEndingWithoutLineBreak", "// one\n\n  // two", u"", {}},
        ParseCase {
            "SlashesInsideQuotesAreText", "\"a//b\" = \"http://x\"", u"", {{u"a//b", u"http://x"}}},
        ParseCase {"Escapes", "\"k\\\"\\n\" = \"q\\\"uote \\\\ \\n\\r\\t \\x\\/\"", u"",
            {{u"k\"\n", u"q\"uote \\ \n\r\t x/"}}},
        ParseCase {
            "LineBreaksInsideQuotes", "\"a\" = \"line\none\r\n\"", u"", {{u"a", u"line\none\r\n"}}},
        ParseCase {"EmptyKeyAndValue", "\"\" = \"\"", u"", {{u"", u""}}},
        ParseCase {"BasicMultilingualPlane", "\"\xC3\xA9\" = \"\xE8\xBF\xB7\xE5\xAE\xAB\"", u"",
            {{u"\u00E9", u"\u8FF7\u5BAB"}}}),
    [](const ::testing::TestParamInfo<ParseCase> &anInfo) { return anInfo.param.itsName; });

// The end of the input is an error only inside an unfinished entry or after a single slash. A
// comment cut off by the end is accepted while a key is expected, but refused between a key and
// its value. An entry that fails halfway leaves nothing: EndInValue has read the whole key "c" and
// still expects an empty list. Well-formed four-byte UTF-8 is refused like broken UTF-8.
INSTANTIATE_TEST_SUITE_P(Refused, Parser,
    ::testing::Values(ParseCase {"SemicolonAfterValue", "\"a\"=\"b\";\"c\"=\"d\"", kSemicolon, kAB},
        ParseCase {"EqualsForKey", "\"a\"=\"b\" = \"c\"", kEqualsForKey, kAB},
        ParseCase {"ExtraForKey", "\"a\"=\"b\"\nx", kExtraForKey, kAB},
        ParseCase {"ByteOrderMarkNotAtStart", " \xEF\xBB\xBF", kExtraForKey, {}},
        ParseCase {"HalfCommentBeforeKey", "\"a\"=\"b\" /x", kHalfComment, kAB},
        ParseCase {"HalfCommentBeforeEquals", "\"a\" /=\"b\"", kHalfComment, {}},
        ParseCase {"HalfCommentBeforeValue", "\"a\" = / \"b\"", kHalfComment, {}},
        ParseCase {"ExtraForEquals", "\"a\" : \"b\"", kExtraForEquals, {}},
        ParseCase {"EqualsForValue", "\"a\" == \"b\"", kEqualsForValue, {}},
        ParseCase {"ExtraForValue", "\"a\" = b", kExtraForValue, {}},
        ParseCase {"EndInHalfCommentBeforeKey", "\"a\"=\"b\"/", kEndOfFile, kAB},
        ParseCase {"EndInKey", "\"a\"=\"b\"\"c", kEndOfFile, kAB},
        ParseCase {"EndAfterBackslashInKey", "\"c\\", kEndOfFile, {}},
        ParseCase {"EndBeforeEquals", "\"c\"", kEndOfFile, {}},
        ParseCase {"EndInHalfCommentBeforeEquals", "\"c\" /", kEndOfFile, {}},
        ParseCase {"EndInCommentBeforeEquals", "\"c\" // =", kEndOfFile, {}},
        ParseCase {"EndAfterEquals", "\"a\"=\"b\"\n\"c\" =", kEndOfFile, kAB},
        ParseCase {"EndInHalfCommentBeforeValue", "\"c\" = /", kEndOfFile, {}},
        ParseCase {"EndInCommentBeforeValue", "\"c\" = // \"d\"", kEndOfFile, {}},
        ParseCase {"EndInValue", "\"c\" = \"d", kEndOfFile, {}},
        ParseCase {"EndAfterBackslashInValue", "\"c\" = \"d\\", kEndOfFile, {}},
        ParseCase {"FourByteCharacterInKey", "\"\xF0\x9F\x98\x80\" = \"v\"", kBadKey, {}},
        ParseCase {
            "FourByteCharacterInValue", "\"a\"=\"b\" \"k\" = \"\xF0\x9F\x98\x80\"", kBadValue, kAB},
        ParseCase {"LoneContinuationInValue", "\"k\" = \"\x80\"", kBadValue, {}},
        ParseCase {"CutCharacterInKey", "\"\xE8\xBF\" = \"v\"", kBadKey, {}},
        // Parsing stops at the first error: nothing after it is read.
        ParseCase {"NothingAfterTheError", "\"a\"=\"b\" ; \"c\"=\"d\" =", kSemicolon, kAB}),
    [](const ::testing::TestParamInfo<ParseCase> &anInfo) { return anInfo.param.itsName; });

// Inserts both texts as they are, so escapes must already be in file form: "\\n" in a C++ literal
// is the two bytes backslash and n. Entries may be joined without a separator, since the parser
// needs none.
std::string Entry(const std::string &aKey, const std::string &aValue)
{
    return "\"" + aKey + "\" = \"" + aValue + "\"";
}

// Each character takes three bytes in the file but a single UTF-16 unit once parsed, which tells a
// limit in bytes from one in units: 682 of them are 2046 bytes and 682 units.
std::string ThreeByteCharacters(int aCount)
{
    std::string theText;
    for (int i = 0; i < aCount; i++)
        theText += "\xE8\xBF\xB7";
    return theText;
}

TEST(ParserLimits, KeysAndValuesHoldAtMost2047Bytes)
{
    // Cases come in pairs, one exactly at the limit and one a single byte over it. With an escape,
    // 2046 letters plus \n fill 2048 bytes of the file but count as 2047, and pass.
    const std::string the2047(2047, 'k'), the2048(2048, 'k');
    struct {
        std::string itsBytes;
        std::u16string itsError;
    } theCases[] = {
        {Entry(the2047, "v"), u""},
        {Entry(the2048, "v"), kKeyTooLong},
        {Entry("k", the2047), u""},
        {Entry("k", the2048), kValueTooLong},
        // The limit counts bytes after the escapes are resolved.
        {Entry(std::string(2046, 'k') + "\\n", "v"), u""},
        {Entry(std::string(2047, 'k') + "\\n", "v"), kKeyTooLong},
        {Entry("k", std::string(2046, 'v') + "\\\""), u""},
        {Entry("k", std::string(2047, 'v') + "\\\""), kValueTooLong},
        // 682 three-byte characters and one byte more: 2047 bytes, 683 units.
        {Entry("k", ThreeByteCharacters(682) + "x"), u""},
        {Entry("k", ThreeByteCharacters(682) + "xy"), kValueTooLong},
    };
    for (auto &c : theCases) {
        std::vector<RecordedError> theErrors = Parse(c.itsBytes);
        if (c.itsError.empty()) {
            EXPECT_TRUE(theErrors.empty());
            EXPECT_EQ(CurrentPhrases().size(), 1u);
        } else {
            ASSERT_EQ(theErrors.size(), 1u);
            EXPECT_EQ(theErrors[0].itsMessage, c.itsError);
            // An entry with one part too long is dropped whole, even if its other part was fine.
            EXPECT_TRUE(CurrentPhrases().empty());
        }
    }
    // The loop only counted phrases; this compares the longest accepted key and value in full, to
    // show that nothing is cut off.
    Parse(Entry(the2047, ThreeByteCharacters(682) + "x"));
    ASSERT_EQ(CurrentPhrases().size(), 1u);
    EXPECT_EQ(CurrentPhrases()[0].first, std::u16string(2047, u'k'));
    EXPECT_EQ(CurrentPhrases()[0].second, std::u16string(682, u'\u8FF7') + u"x");
    FreeLocalizedDictionary();
}

TEST(ParserStrings, AreAllocatedAtExactlyTheirSize)
{
    // 24-byte phrase record, 2 + 1 units for the key, 4 + 1 for the value.
    static std::vector<std::size_t> theSizes;
    // The vector is static so that the lambda can reach it without a capture; it therefore keeps
    // its contents if the test is repeated in one process.
    theSizes.clear();
    // Returning false lets the allocation go ahead, so this hook only notes sizes.
    SetAllocationFailureHook([](std::size_t aByteCount) {
        theSizes.push_back(aByteCount);
        return false;
    });
    // The literal is split because a hexadecimal escape takes in all hex digits that follow:
    // "\xA9abc" would be read as one oversized character.
    Parse(Entry("kk",
        "\xC3\xA9"
        "abc"));
    SetAllocationFailureHook(nullptr);
    // Also fixes the order: record, then key, then value. The value has four characters, so (4 +
    // 1) * 2 = 10 bytes, although it takes five bytes in the file.
    EXPECT_EQ(theSizes, (std::vector<std::size_t> {sizeof(LocalizedPhrase), 6, 10}));
    FreeLocalizedDictionary();
}

struct AllocationCase {
    std::size_t itsFailingSize;
    std::u16string itsError;
};

class ParserAllocation : public ::testing::TestWithParam<AllocationCase> {
protected:
    // Static, so that the hook's lambda can read it without capturing anything.
    static inline std::size_t theFailingSize = 0;
};

// The failing step is picked by its byte count alone, so the texts are chosen to give each step of
// the second entry a size of its own. The third entry would allocate without trouble; its absence
// from the result shows that parsing stops at the failure.
TEST_P(ParserAllocation, FailureIsReportedAndKeepsEarlierPhrases)
{
    theFailingSize = GetParam().itsFailingSize;
    SetAllocationFailureHook([](std::size_t aByteCount) { return aByteCount == theFailingSize; });
    // "a"/"b" allocate 4-byte strings; the second entry 6 bytes for "kk" and 10 for "vvvv".
    std::vector<RecordedError> theErrors =
        Parse(Entry("a", "b") + Entry("kk", "vvvv") + Entry("c", "d"));
    SetAllocationFailureHook(nullptr);
    ASSERT_EQ(theErrors.size(), 1u);
    EXPECT_EQ(theErrors[0].itsMessage, GetParam().itsError);
    EXPECT_EQ(theErrors[0].itsTitle, kTitle);
    EXPECT_EQ(CurrentPhrases(), kAB);
    FreeLocalizedDictionary();
}

INSTANTIATE_TEST_SUITE_P(Steps, ParserAllocation,
    ::testing::Values(AllocationCase {6, u"Memory allocation failed (theNewPhrase->itsKey)."},
        AllocationCase {10, u"Memory allocation failed (theNewPhrase->itsValue)."}));

TEST(ParserAllocationRecord, FailureOfThePhraseRecordIsReported)
{
    // The strings of this entry take 4 bytes each, so only the record has the failing size.
    SetAllocationFailureHook(
        [](std::size_t aByteCount) { return aByteCount == sizeof(LocalizedPhrase); });
    std::vector<RecordedError> theErrors = Parse(Entry("a", "b"));
    SetAllocationFailureHook(nullptr);
    ASSERT_EQ(theErrors.size(), 1u);
    EXPECT_EQ(theErrors[0].itsMessage, u"Memory allocation failed (theNewPhrase).");
    EXPECT_TRUE(CurrentPhrases().empty());
}

}  // namespace
