// SPDX-License-Identifier: GPL-3.0-or-later
// Runs a piece of code in a child process and returns what it printed on
// standard output and how it ended, for checking exact reports and exit codes.
#pragma once

#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

struct ChildResult {
    bool itsExited = false;  // ended through exit(), not a signal
    int itsExitStatus = -1;
    std::string itsStdout;
};

inline ChildResult RunInChild(const std::function<void()> &aBody)
{
    ChildResult theResult;
    int thePipe[2];
    if (pipe(thePipe) != 0)
        return theResult;
    fflush(stdout);
    pid_t thePid = fork();
    if (thePid == 0) {
        close(thePipe[0]);
        dup2(thePipe[1], STDOUT_FILENO);
        aBody();
        fflush(stdout);
        _exit(0);
    }
    close(thePipe[1]);
    char theBuffer[4096];
    ssize_t theCount;
    while ((theCount = read(thePipe[0], theBuffer, sizeof theBuffer)) > 0)
        theResult.itsStdout.append(theBuffer, (size_t)theCount);
    close(thePipe[0]);
    int theStatus = 0;
    waitpid(thePid, &theStatus, 0);
    theResult.itsExited = WIFEXITED(theStatus);
    theResult.itsExitStatus = theResult.itsExited ? WEXITSTATUS(theStatus) : -1;
    return theResult;
}

// The assertion report with the line number left open: returns true when
// aReport is exactly the report for this file name, function and reason with
// some positive line number.
inline bool IsAssertionReport(const std::string &aReport, const std::string &aFileName,
    const std::string &aFunction, const std::string &aReason)
{
    const std::string theHead =
        "\n\nTarvex assertion failed\n    File:      " + aFileName + "\n    Line:      ";
    const std::string theTail =
        "\n    Function:  " + aFunction + "\n    Reason:    " + aReason + "\n\n\n";
    if (aReport.size() <= theHead.size() + theTail.size())
        return false;
    if (aReport.compare(0, theHead.size(), theHead) != 0)
        return false;
    if (aReport.compare(aReport.size() - theTail.size(), theTail.size(), theTail) != 0)
        return false;
    std::string theLine =
        aReport.substr(theHead.size(), aReport.size() - theHead.size() - theTail.size());
    if (theLine.empty() || theLine[0] == '0')
        return false;
    for (char c : theLine)
        if (c < '0' || c > '9')
            return false;
    return true;
}
