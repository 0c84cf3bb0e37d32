// SPDX-License-Identifier: GPL-3.0-or-later
// The current language and the lookup of its phrases by key.
//
// Languages are named by the two-letter codes of the dictionary files; "zs"
// is simplified and "zt" traditional Chinese, and "--" means no language.
#pragma once

#include "TarvexTypes.h"

#include <string>
#include <vector>

// Makes the first two units of aLanguageCode the current language (a shorter
// string is padded with zeros, null counts as "--") and loads its dictionary;
// a file that cannot be read is reported with ErrorMessage.
void SetCurrentLanguage(const Char16 *aLanguageCode);

// The current language: two letters and a zero. "--" until the first
// SetCurrentLanguage.
const Char16 *GetCurrentLanguage();

// The text of aKey in the current language: "<missing key>" for a null key,
// "<text not found>" for a key the dictionary lacks. Valid until the next
// SetCurrentLanguage.
const Char16 *GetLocalizedText(const Char16 *aKey);

// The language code a UI language tag stands for: "zh-Hans..." gives "zs",
// "zh-Hant..." gives "zt", and anything else its first two characters.
std::u16string GetLanguageCodeOfTag(const std::u16string &aTag);

// The first of the user's UI language tags, in order of preference, whose
// code is among the shipped languages; "en" when none is.
std::u16string ChoosePreferredLanguage(
    const std::vector<std::u16string> &aUILanguages, const std::vector<std::u16string> &aShipped);
