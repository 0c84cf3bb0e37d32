// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and parsing dictionary files into the process-wide phrase list.
#include "TarvexDictionary.h"

#include "TarvexAllocation.h"
#include "TarvexFailures.h"
#include "TarvexResources.h"
#include "TarvexUTF16.h"

#include <cstring>

namespace {

// Changed only on the main thread, at launch and at termination.
LocalizedPhrase *gLocalizedDictionary = nullptr;

constexpr uint32_t kMaxTextBytes = 2048;  // 2047 bytes and a terminating zero

const Char16 kDictionaryErrorTitle[] = u"Error in SetUpLocalizedDictionary()";

bool IsWhitespace(uint8_t aByte)
{
    return aByte == ' ' || aByte == '\t' || aByte == '\n' || aByte == '\r';
}

bool IsLineBreak(uint8_t aByte)
{
    return aByte == '\n' || aByte == '\r';
}

uint8_t UnescapedByte(uint8_t aByte)
{
    switch (aByte) {
        case 'n':
            return '\n';
        case 'r':
            return '\r';
        case 't':
            return '\t';
        default:
            return aByte;
    }
}

// A key or value being read, as UTF-8 bytes.
struct TextBuffer {
    uint8_t itsBytes[kMaxTextBytes];
    uint32_t itsCount;
};

// The terminating zero is stored through here too, so it counts against the limit: a text of 2048
// bytes fills the buffer, and the zero at its closing quote is then refused.
bool StoreByte(TextBuffer &aBuffer, uint8_t aByte)
{
    if (aBuffer.itsCount > kMaxTextBytes - 1)
        return false;
    aBuffer.itsBytes[aBuffer.itsCount++] = aByte;
    return true;
}

// Works on a half-built phrase, since freeing a null key or value does nothing. It does not follow
// itsNext, so a caller walking the list must read that first.
void FreePhrase(LocalizedPhrase *aPhrase)
{
    TarvexFree(aPhrase->itsKey);
    TarvexFree(aPhrase->itsValue);
    TarvexFree(aPhrase);
}

// A copy of exactly the string's size, or null.
Char16 *CopyOfString(const Char16 *aString)
{
    uint32_t theSize = Strlen16(aString) + 1;
    Char16 *theCopy = static_cast<Char16 *>(TarvexAllocate(theSize * sizeof(Char16)));
    if (theCopy != nullptr)
        std::memcpy(theCopy, aString, theSize * sizeof(Char16));
    return theCopy;
}

// Both buffers hold zero-terminated UTF-8. Returns null or the error.
ErrorText AddPhrase(const TextBuffer &aKey, const TextBuffer &aValue)
{
    // Builds the phrase completely before linking it, so a failure at any step leaves the list as
    // it was.
    LocalizedPhrase *theNewPhrase =
        static_cast<LocalizedPhrase *>(TarvexAllocate(sizeof(LocalizedPhrase)));
    if (theNewPhrase == nullptr)
        return u"Memory allocation failed (theNewPhrase).";
    // Fresh memory holds garbage; these must be null before the first step that can fail, because
    // FreePhrase frees both strings.
    theNewPhrase->itsKey = nullptr;
    theNewPhrase->itsValue = nullptr;
    theNewPhrase->itsNext = nullptr;

    // 2047 bytes never give more than 2047 units, so these always have room.
    Char16 theText[kMaxTextBytes];
    ErrorText theError = nullptr;
    // The chain stops at the first failure. Its order matters: theText serves both strings, so the
    // key must be copied out before the value is converted over it.
    if (!UTF8toUTF16(reinterpret_cast<const char *>(aKey.itsBytes), theText, kMaxTextBytes))
        theError = u"Key contains invalid UTF-8.";
    else if ((theNewPhrase->itsKey = CopyOfString(theText)) == nullptr)
        theError = u"Memory allocation failed (theNewPhrase->itsKey).";
    else if (!UTF8toUTF16(reinterpret_cast<const char *>(aValue.itsBytes), theText, kMaxTextBytes))
        theError = u"Value contains invalid UTF-8.";
    else if ((theNewPhrase->itsValue = CopyOfString(theText)) == nullptr)
        theError = u"Memory allocation failed (theNewPhrase->itsValue).";

    if (theError != nullptr) {
        FreePhrase(theNewPhrase);
        return theError;
    }
    // Linked at the front, without a search for an equal key. If a file defines "a" twice, both
    // phrases stay in the list and the later one comes first.
    theNewPhrase->itsNext = gLocalizedDictionary;
    gLocalizedDictionary = theNewPhrase;
    return nullptr;
}

// Where the parser stands within an entry "key" = "value". Whitespace and a
// comment ("//" to the end of the line) may come before each of the three
// tokens; inside the quotes a backslash takes the next byte.
enum class ParseState {
    BeforeKey,
    SlashBeforeKey,  // a comment's first '/'
    CommentBeforeKey,
    InKey,
    EscapeInKey,  // after a backslash
    BeforeEquals,
    SlashBeforeEquals,
    CommentBeforeEquals,
    BeforeValue,
    SlashBeforeValue,
    CommentBeforeValue,
    InValue,
    EscapeInValue,
};

// Runs a state machine over the bytes in one pass and adds each entry as soon as its value closes.
// An error stops the pass, but entries added before it stay in the list.
ErrorText ParseBytes(const uint8_t *aBytes, uint32_t aByteCount)
{
    static const Char16 kTooLongKey[] = u"One of the dictionary's keys is too long.";
    static const Char16 kTooLongValue[] = u"One of the dictionary's values is too long.";
    static const Char16 kHalfComment[] =
        u"Found first '/' beginning a comment, but not second '/'.";

    // Both live outside the loop because the key has to survive until its value has been read.
    TextBuffer theKey, theValue;
    theKey.itsCount = 0;
    theValue.itsCount = 0;

    uint32_t i = 0;
    // Skips a UTF-8 byte order mark, whose first byte would otherwise be rejected as an extraneous
    // character before the first key.
    if (aByteCount >= 3 && aBytes[0] == 0xEF && aBytes[1] == 0xBB && aBytes[2] == 0xBF)
        i = 3;

    using enum ParseState;
    ParseState theState = BeforeKey;
    for (; i < aByteCount; i++) {
        const uint8_t c = aBytes[i];
        switch (theState) {
            case BeforeKey:
                // Whitespace is consumed with no change of state, hence the empty branch.
                if (IsWhitespace(c)) {
                } else if (c == '"') {
                    // The buffer still holds the previous entry's key, so its count starts again
                    // from zero.
                    theKey.itsCount = 0;
                    theState = InKey;
                } else if (c == '/') {
                    theState = SlashBeforeKey;
                } else if (c == ';') {
                    return u"Encountered an unnecessary semicolon ';' .  This program's dictionary "
                           u"format does not require them (unlike Macintosh .strings files).";
                } else if (c == '=') {
                    return u"Encountered '=' while expecting a key.";
                } else {
                    return u"Encountered extraneous non-commented character while expecting a key.";
                }
                break;
            case SlashBeforeKey:
                if (c != '/')
                    return kHalfComment;
                theState = CommentBeforeKey;
                break;
            case CommentBeforeKey:
                // Either line break ends the comment. With "\r\n" the '\r' does so, and the '\n'
                // is then skipped as whitespace.
                if (IsLineBreak(c))
                    theState = BeforeKey;
                break;
            case InKey:
                // Only a backslash and a quote are special here; a raw line break or "//" within
                // the quotes is stored as text.
                if (c == '\\') {
                    theState = EscapeInKey;
                } else if (c == '"') {
                    // AddPhrase expects terminated text. A count left by a shorter or longer
                    // earlier key plays no part, as the zero marks the end.
                    if (!StoreByte(theKey, 0))
                        return kTooLongKey;
                    theState = BeforeEquals;
                } else if (!StoreByte(theKey, c)) {
                    return kTooLongKey;
                }
                break;
            case EscapeInKey:
                // The byte is stored without the tests made in InKey, so an escaped quote does not
                // end the key: a\"b is stored as the three bytes a"b.
                if (!StoreByte(theKey, UnescapedByte(c)))
                    return kTooLongKey;
                theState = InKey;
                break;
            case BeforeEquals:
                if (IsWhitespace(c)) {
                } else if (c == '/') {
                    theState = SlashBeforeEquals;
                } else if (c == '=') {
                    theState = BeforeValue;
                } else {
                    return u"Encountered extraneous non-commented character while expecting an "
                           u"equals sign '=' .";
                }
                break;
            case SlashBeforeEquals:
                if (c != '/')
                    return kHalfComment;
                theState = CommentBeforeEquals;
                break;
            case CommentBeforeEquals:
                if (IsLineBreak(c))
                    theState = BeforeEquals;
                break;
            case BeforeValue:
                if (IsWhitespace(c)) {
                } else if (c == '"') {
                    theValue.itsCount = 0;
                    theState = InValue;
                } else if (c == '/') {
                    theState = SlashBeforeValue;
                } else if (c == '=') {
                    return u"Encountered '=' while expecting a value.";
                } else {
                    return u"Encountered extraneous non-commented character while expecting a "
                           u"value.";
                }
                break;
            case SlashBeforeValue:
                if (c != '/')
                    return kHalfComment;
                theState = CommentBeforeValue;
                break;
            case CommentBeforeValue:
                if (IsLineBreak(c))
                    theState = BeforeValue;
                break;
            case InValue:
                if (c == '\\') {
                    theState = EscapeInValue;
                } else if (c == '"') {
                    if (!StoreByte(theValue, 0))
                        return kTooLongValue;
                    // The closing quote completes the entry, with no separator needed, so another
                    // key may follow on the same line.
                    if (ErrorText theError = AddPhrase(theKey, theValue))
                        return theError;
                    theState = BeforeKey;
                } else if (!StoreByte(theValue, c)) {
                    return kTooLongValue;
                }
                break;
            case EscapeInValue:
                if (!StoreByte(theValue, UnescapedByte(c)))
                    return kTooLongValue;
                theState = InValue;
                break;
        }
    }
    // The bytes may end between entries, also within a comment's last line.
    if (theState != BeforeKey && theState != CommentBeforeKey)
        return u"Syntax error:  unexpected end-of-file.";
    // An input with no bytes, or with only whitespace and comments, also gets here and adds
    // nothing.
    return nullptr;
}

}  // namespace

// Null when no phrases are loaded. The list still belongs to this module, and pointers into it die
// at the next FreeLocalizedDictionary, which every SetUpLocalizedDictionary call begins with.
const LocalizedPhrase *GetLocalizedDictionary()
{
    return gLocalizedDictionary;
}

void FreeLocalizedDictionary()
{
    // The next pointer is read before its phrase is freed. The loop leaves the head null, so a
    // second call does nothing.
    while (gLocalizedDictionary != nullptr) {
        LocalizedPhrase *theNext = gLocalizedDictionary->itsNext;
        FreePhrase(gLocalizedDictionary);
        gLocalizedDictionary = theNext;
    }
}

// Adds to whatever list exists, without clearing it. A syntax error is shown to the user here
// instead of being returned.
void ParseLocalizedDictionary(const uint8_t *aBytes, uint32_t aByteCount)
{
    if (aBytes == nullptr)
        aByteCount = 0;
    if (ErrorText theError = ParseBytes(aBytes, aByteCount))
        ErrorMessage(theError, kDictionaryErrorTitle);
}

// The result tells only of reading the file; parse errors are reported by ParseLocalizedDictionary
// and do not appear in it.
ErrorText SetUpLocalizedDictionary(const Char16 *aLanguageCode)
{
    // Comes before every early return, so no phrases of the previous language remain, even when no
    // new file is loaded.
    FreeLocalizedDictionary();

    const Char16 *theLanguage = aLanguageCode;
    // The code "--" asks for no dictionary: the list stays empty, and that counts as success.
    if (theLanguage[0] == u'-' && theLanguage[1] == u'-')
        return nullptr;

    // "Kesmor" + "-xx.txt"
    Char16 theSuffix[] = u"-??.txt";
    // The two question marks are overwritten, so "fr" gives "-fr.txt". The language code must have
    // at least two units; later ones are ignored.
    theSuffix[1] = theLanguage[0];
    theSuffix[2] = theLanguage[1];
    // Room for the stem, the seven units of the suffix and a terminating zero: a six-unit stem
    // needs 14.
    const uint32_t theNameSize = Strlen16(kProgramFileNameStem) + Strlen16(u"-??.txt") + 1;
    Char16 *theFileName = static_cast<Char16 *>(TarvexAllocate(theNameSize * sizeof(Char16)));
    if (theFileName == nullptr)
        return nullptr;
    Strcpy16(theFileName, theNameSize, kProgramFileNameStem);
    Strcat16(theFileName, theNameSize, theSuffix);

    uint32_t theByteCount = 0;
    uint8_t *theBytes = nullptr;
    ErrorText theError = GetPathContents(u"Languages", theFileName, &theByteCount, &theBytes);
    TarvexFree(theFileName);
    if (theError == nullptr)
        ParseLocalizedDictionary(theBytes, theByteCount);
    // Runs after a failed read as well, which is why both variables start at zero and null. The
    // phrases hold their own copies, so the file's bytes can go.
    FreePathContents(&theByteCount, &theBytes);
    return theError;
}
