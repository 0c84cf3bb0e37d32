// The failure reporters' platform-independent part.
#include "TarvexFailures.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

std::atomic<ErrorPresenter> gErrorPresenter {nullptr};

// Enough UTF-8 for the standard-error fallback; lone surrogates become U+FFFD.
std::string UTF16toUTF8ForLog(const Char16 *aText)
{
    std::string theResult;
    if (aText == nullptr)
        return theResult;
    for (const Char16 *p = aText; *p != 0; p++) {
        uint32_t c = *p;
        if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            p++;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        if (c < 0x80) {
            theResult += char(c);
        } else if (c < 0x800) {
            theResult += char(0xC0 | (c >> 6));
            theResult += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            theResult += char(0xE0 | (c >> 12));
            theResult += char(0x80 | ((c >> 6) & 0x3F));
            theResult += char(0x80 | (c & 0x3F));
        } else {
            theResult += char(0xF0 | (c >> 18));
            theResult += char(0x80 | ((c >> 12) & 0x3F));
            theResult += char(0x80 | ((c >> 6) & 0x3F));
            theResult += char(0x80 | (c & 0x3F));
        }
    }
    return theResult;
}

}  // namespace

void SetErrorPresenter(ErrorPresenter aPresenter)
{
    gErrorPresenter.store(aPresenter);
}

void ErrorMessage(const Char16 *aMessage, const Char16 *aTitle)
{
    ErrorPresenter thePresenter = gErrorPresenter.load();
    if (thePresenter != nullptr) {
        thePresenter(aMessage, aTitle);
        return;
    }
    std::fprintf(
        stderr, "%s\n%s\n", UTF16toUTF8ForLog(aTitle).c_str(), UTF16toUTF8ForLog(aMessage).c_str());
    std::fflush(stderr);
}

void FatalError(const Char16 *aMessage, const Char16 *aTitle)
{
    ErrorMessage(aMessage, aTitle);
    std::exit(1);
}

void AssertionFailure(
    const char *aPath, int32_t aLineNumber, const char *aFunctionName, const char *aReason)
{
    const char *theFileName = aPath != nullptr ? aPath : "";
    const char *theLastSlash = std::strrchr(theFileName, '/');
    if (theLastSlash != nullptr)
        theFileName = theLastSlash + 1;

    std::printf("\n\nTarvex assertion failed\n    File:      %s\n    Line:      %d\n"
                "    Function:  %s\n    Reason:    %s\n\n\n",
        theFileName, (int)aLineNumber, aFunctionName != nullptr ? aFunctionName : "",
        aReason != nullptr ? aReason : "");
    std::exit(1);
}
