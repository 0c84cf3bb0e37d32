// SPDX-License-Identifier: GPL-3.0-or-later
#include "ErrorReporter.h"

#include "TarvexFailures.h"

ErrorReporter::ErrorReporter(const Char16 *aMessage, const Char16 *aTitle)
    : itsMessage(aMessage)
    , itsTitle(aTitle)
{
}

void ErrorReporter::displayMessage()
{
    // Run on the main thread, this reaches PresentAlert's message box branch instead of queueing
    // another reporter.
    ErrorMessage(itsMessage, itsTitle);
}
