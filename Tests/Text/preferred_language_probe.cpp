// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the preferred language, so that tests can run it under different
// LANG and LANGUAGE settings: the toolkit reads the system locale only once.
#include "TarvexLanguageQt.h"

#include <cstdio>

int main()
{
    std::printf("%s", qPrintable(GetPreferredLanguage()));
    return 0;
}
