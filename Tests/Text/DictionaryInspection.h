// SPDX-License-Identifier: GPL-3.0-or-later
// The dictionary as a list of (key, value) pairs, newest first, for comparing
// with what a test expects.
#pragma once

#include "TarvexDictionary.h"

#include <string>
#include <utility>
#include <vector>

typedef std::vector<std::pair<std::u16string, std::u16string>> PhraseList;

inline PhraseList CurrentPhrases()
{
    PhraseList thePhrases;
    for (const LocalizedPhrase *p = GetLocalizedDictionary(); p != nullptr; p = p->itsNext)
        thePhrases.emplace_back(p->itsKey, p->itsValue);
    return thePhrases;
}
