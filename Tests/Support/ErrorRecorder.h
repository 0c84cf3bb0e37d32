// SPDX-License-Identifier: GPL-3.0-or-later
// Installs a recorder in place of the alert for as long as it lives, so a
// test can see each message and title the code reported.
#pragma once

#include "TarvexFailures.h"

#include <mutex>
#include <string>
#include <vector>

struct RecordedError {
    std::u16string itsMessage;
    std::u16string itsTitle;
    bool itsMessageWasNull;
    bool itsTitleWasNull;
};

class ErrorRecorder {
public:
    ErrorRecorder()
    {
        Errors().clear();
        SetErrorPresenter(&Record);
    }
    ~ErrorRecorder() { SetErrorPresenter(nullptr); }

    std::vector<RecordedError> errors() const
    {
        std::lock_guard<std::mutex> theGuard(Mutex());
        return Errors();
    }

private:
    static std::vector<RecordedError> &Errors()
    {
        static std::vector<RecordedError> theErrors;
        return theErrors;
    }
    static std::mutex &Mutex()
    {
        static std::mutex theMutex;
        return theMutex;
    }
    static void Record(const Char16 *aMessage, const Char16 *aTitle)
    {
        std::lock_guard<std::mutex> theGuard(Mutex());
        Errors().push_back({aMessage ? aMessage : u"", aTitle ? aTitle : u"", aMessage == nullptr,
            aTitle == nullptr});
    }
};
