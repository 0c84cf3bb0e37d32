// SPDX-License-Identifier: GPL-3.0-or-later
// The kesmor program's command line, run with no display at all (no X
// server, no Wayland): the help and the version print and end it with
// status 0, Qt's own options pass, and an option it does not know ends it
// with status 2 and one line on standard error.
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>

#include <gtest/gtest.h>

#include <ostream>

namespace {

// The defaults are what a run that never ended reports: itsFinished false, exit code -1, both
// texts empty. The test looks at itsFinished first, because the other fields say nothing about the
// command line until the program has ended normally.
struct ProgramRun {
    bool itsFinished = false;  // ended by itself within the time allowed
    int itsExitCode = -1;
    QByteArray itsOutput;
    QByteArray itsErrors;
};

// Runs the program to its end and collects its status and both output streams. The caller must
// check itsFinished before trusting the rest.
ProgramRun RunWithoutDisplay(const QStringList &anArguments)
{
    QProcessEnvironment theEnvironment = QProcessEnvironment::systemEnvironment();
    // The test itself may run on a desktop, so whatever would lead the child to a display is taken
    // out of its copy of the environment. QT_QPA_PLATFORM goes too, since a value such as
    // "offscreen" would let a window program start with no display.
    for (const char *theName : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        theEnvironment.remove(theName);
    // A leak report at exit would print on standard error and change the exit status, and the
    // cases check both. This replaces any ASAN_OPTIONS inherited from the caller.
    theEnvironment.insert("ASAN_OPTIONS", "detect_leaks=0");
    QProcess theProcess;
    theProcess.setProcessEnvironment(theEnvironment);
    theProcess.start(KESMOR_PROGRAM, anArguments);
    ProgramRun theRun;
    // False after 20 seconds, and also when the program could not be started. The second wait lets
    // the killed child end before its QProcess is destroyed.
    if (!theProcess.waitForFinished(20000)) {
        theProcess.kill();
        theProcess.waitForFinished();
        return theRun;
    }
    // A crash counts as not finished, and its exit code means nothing. The output is still read,
    // so that the failed assertion can print the errors.
    theRun.itsFinished = theProcess.exitStatus() == QProcess::NormalExit;
    theRun.itsExitCode = theProcess.exitCode();
    theRun.itsOutput = theProcess.readAllStandardOutput();
    theRun.itsErrors = theProcess.readAllStandardError();
    return theRun;
}

enum class Expect { Help, Version, UsageError };

struct CommandLineCase {
    const char *itsName;
    QStringList itsArguments;
    Expect itsExpect;
    const char *itsNamedInError;  // what the error line quotes
};

// Must stay in the namespace of CommandLineCase, where GoogleTest finds it by the argument's type.
void PrintTo(const CommandLineCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> { };

// A run that did not finish stops here, before the switch compares a meaningless exit code.
TEST_P(CommandLine, EndsWithoutADisplay)
{
    const CommandLineCase &c = GetParam();
    ProgramRun theRun = RunWithoutDisplay(c.itsArguments);
    ASSERT_TRUE(theRun.itsFinished) << theRun.itsErrors.constData();
    switch (c.itsExpect) {
        case Expect::Help:
            EXPECT_EQ(theRun.itsExitCode, 0) << theRun.itsErrors.constData();
            EXPECT_TRUE(theRun.itsOutput.startsWith("Usage: kesmor [options]\n"))
                << theRun.itsOutput.constData();
            EXPECT_TRUE(theRun.itsOutput.contains(KESMOR_DESCRIPTION));
            EXPECT_TRUE(theRun.itsOutput.contains("-h, --help"));
            EXPECT_TRUE(theRun.itsOutput.contains("-v, --version"));
            // Qt's options are mentioned once, not listed one by one.
            EXPECT_FALSE(theRun.itsOutput.contains("--platform"));
            EXPECT_TRUE(theRun.itsErrors.isEmpty()) << theRun.itsErrors.constData();
            break;
        case Expect::Version:
            EXPECT_EQ(theRun.itsExitCode, 0) << theRun.itsErrors.constData();
            // The whole output is compared, so an extra line fails. The literals are joined at
            // compile time, which needs KESMOR_VERSION to be a string literal.
            EXPECT_EQ(theRun.itsOutput, QByteArray("kesmor " KESMOR_VERSION "\n"));
            EXPECT_TRUE(theRun.itsErrors.isEmpty()) << theRun.itsErrors.constData();
            break;
        case Expect::UsageError:
            EXPECT_EQ(theRun.itsExitCode, 2);
            EXPECT_TRUE(theRun.itsOutput.isEmpty()) << theRun.itsOutput.constData();
            // One line, naming the program and what it did not understand.
            EXPECT_TRUE(theRun.itsErrors.startsWith("kesmor: ")) << theRun.itsErrors.constData();
            EXPECT_TRUE(theRun.itsErrors.contains(c.itsNamedInError))
                << theRun.itsErrors.constData();
            // Together with the check of the last character, one newline means exactly one
            // complete line.
            EXPECT_EQ(theRun.itsErrors.count('\n'), 1) << theRun.itsErrors.constData();
            EXPECT_TRUE(theRun.itsErrors.endsWith('\n'));
            break;
    }
}

// The names become parts of test names, so they must be unique and hold only letters and digits.
// An unknown option wins over a later --version: "--bogus --version" must give status 2 and print
// no version. The quoted name has no dashes for 'bogus' and 'x', but keeps its dash for
// '-platform'.
INSTANTIATE_TEST_SUITE_P(Options, CommandLine,
    ::testing::Values(CommandLineCase {"LongHelp", {"--help"}, Expect::Help, ""},
        CommandLineCase {"ShortHelp", {"-h"}, Expect::Help, ""},
        CommandLineCase {"LongVersion", {"--version"}, Expect::Version, ""},
        CommandLineCase {"ShortVersion", {"-v"}, Expect::Version, ""},
        CommandLineCase {"QtOptionsBeforeHelp", {"-platform", "xcb", "-style", "fusion", "--help"},
            Expect::Help, ""},
        CommandLineCase {"QtOptionsWithTwoDashesBeforeVersion",
            {"--display", ":99", "-reverse", "--version"}, Expect::Version, ""},
        CommandLineCase {"UnknownLongOption", {"--bogus"}, Expect::UsageError, "'bogus'"},
        CommandLineCase {"UnknownShortOption", {"-x"}, Expect::UsageError, "'x'"},
        CommandLineCase {
            "UnknownOptionBeforeVersion", {"--bogus", "--version"}, Expect::UsageError, "'bogus'"},
        CommandLineCase {
            "QtOptionWithoutItsValue", {"-platform"}, Expect::UsageError, "'-platform'"}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

}  // namespace
