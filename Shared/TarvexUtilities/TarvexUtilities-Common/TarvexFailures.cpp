// SPDX-License-Identifier: GPL-3.0-or-later
// The failure reporters' platform-independent part.
#include "TarvexFailures.h"

#include "TarvexUTF8.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Both hooks are atomic, so one thread can install or clear a hook while another is reporting a
// failure.
std::atomic<ErrorPresenter> gErrorPresenter {nullptr};
std::atomic<ProcessEnder> gProcessEnder {nullptr};

}  // namespace

void SetErrorPresenter(ErrorPresenter aPresenter)
{
    gErrorPresenter.store(aPresenter);
}

void SetProcessEnder(ProcessEnder anEnder)
{
    gProcessEnder.store(anEnder);
}

void WriteErrorMessageToStandardError(const Char16 *aMessage, const Char16 *aTitle)
{
    std::fprintf(stderr, "%s\n%s\n", UTF16toUTF8(aTitle).c_str(), UTF16toUTF8(aMessage).c_str());
    std::fflush(stderr);
}

void ErrorMessage(const Char16 *aMessage, const Char16 *aTitle)
{
    // Loaded once into a local, so the pointer tested for null is the one called even if
    // SetErrorPresenter runs in between.
    ErrorPresenter thePresenter = gErrorPresenter.load();
    if (thePresenter != nullptr)
        thePresenter(aMessage, aTitle);
    else
        WriteErrorMessageToStandardError(aMessage, aTitle);
}

void FatalError(const Char16 *aMessage, const Char16 *aTitle)
{
    // The alert comes first because the ender may never return.
    ErrorMessage(aMessage, aTitle);
    if (ProcessEnder theEnder = gProcessEnder.load())
        theEnder(1);
    std::exit(1);  // an ender that returns still ends the process
}

void AssertionFailure(
    const char *aPath, int32_t aLineNumber, const char *aFunctionName, const char *aReason)
{
    const char *theFileName = aPath != nullptr ? aPath : "";
    // Keeps what follows the last '/', so "a/b/c.cpp" prints as "c.cpp"; a path without a slash is
    // printed whole.
    const char *theLastSlash = std::strrchr(theFileName, '/');
    if (theLastSlash != nullptr)
        theFileName = theLastSlash + 1;

    // Null strings become empty ones, since passing null for %s is undefined.
    std::printf("\n\nTarvex assertion failed\n    File:      %s\n    Line:      %d\n"
                "    Function:  %s\n    Reason:    %s\n\n\n",
        theFileName, (int)aLineNumber, aFunctionName != nullptr ? aFunctionName : "",
        aReason != nullptr ? aReason : "");
    // std::exit flushes standard output, so the report needs no fflush. The installed ProcessEnder
    // is not consulted here.
    std::exit(1);
}
