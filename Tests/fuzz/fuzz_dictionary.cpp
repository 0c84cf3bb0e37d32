// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the dictionary parser. Beyond no crash, no leak and no read past the
// bytes, it checks that every phrase is a terminated string within the limits,
// and that a fault never loses the phrases read before it: parsing the first
// half of the bytes gives exactly the oldest phrases of parsing them all.
#include "TarvexDictionary.h"
#include "TarvexFailures.h"
#include "TarvexUTF16.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void CheckMessage(const Char16 *aMessage, const Char16 *aTitle)
{
    if (aMessage == nullptr || aTitle == nullptr || Strlen16(aMessage) == 0)
        std::abort();
}

// Oldest first.
std::vector<std::u16string> Phrases()
{
    std::vector<std::u16string> thePhrases;
    for (const LocalizedPhrase *p = GetLocalizedDictionary(); p != nullptr; p = p->itsNext) {
        if (Strlen16(p->itsKey) > 2047 || Strlen16(p->itsValue) > 2047)
            std::abort();
        thePhrases.insert(thePhrases.begin(), std::u16string(p->itsKey) + u'\0' + p->itsValue);
    }
    return thePhrases;
}

// An exact-size copy, so that AddressSanitizer sees any read past the end.
std::vector<std::u16string> PhrasesOf(const uint8_t *aData, size_t aSize)
{
    uint8_t *theCopy = static_cast<uint8_t *>(std::malloc(aSize > 0 ? aSize : 1));
    if (aSize > 0)
        std::memcpy(theCopy, aData, aSize);
    ParseLocalizedDictionary(theCopy, uint32_t(aSize));
    std::free(theCopy);
    std::vector<std::u16string> thePhrases = Phrases();
    FreeLocalizedDictionary();
    return thePhrases;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
    SetErrorPresenter(&CheckMessage);
    std::vector<std::u16string> theAll = PhrasesOf(aData, aSize);
    std::vector<std::u16string> theHalf = PhrasesOf(aData, aSize / 2);
    if (theHalf.size() > theAll.size()
        || !std::equal(theHalf.begin(), theHalf.end(), theAll.begin()))
        std::abort();
    return 0;
}
