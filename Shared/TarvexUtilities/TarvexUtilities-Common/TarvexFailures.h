// SPDX-License-Identifier: GPL-3.0-or-later
// The three failure reporters.
//
// ErrorMessage shows a message the program survives and returns once the user
// has dismissed it; FatalError does the same and then exits with status 1;
// AssertionFailure prints a report to standard output and exits with status 1
// without any alert. The first two hand the alert to a presenter that the
// application shell installs; with none installed they write to standard error.
#pragma once

#include "TarvexTypes.h"

typedef void (*ErrorPresenter)(const Char16 *aMessage, const Char16 *aTitle);

// The shell installs its alert here at start; tests install a recorder.
// Passing null restores the standard-error fallback.
void SetErrorPresenter(ErrorPresenter aPresenter);

// How FatalError ends the process once the alert is dismissed; the shell
// installs one that ends it on the toolkit's own thread. Null: std::exit.
typedef void (*ProcessEnder)(int aStatus);
void SetProcessEnder(ProcessEnder anEnder);

// The fallback of ErrorMessage: title and message on standard error.
void WriteErrorMessageToStandardError(const Char16 *aMessage, const Char16 *aTitle);

void ErrorMessage(const Char16 *aMessage, const Char16 *aTitle);
[[noreturn]] void FatalError(const Char16 *aMessage, const Char16 *aTitle);
[[noreturn]] void AssertionFailure(
    const char *aPath, int32_t aLineNumber, const char *aFunctionName, const char *aReason);
