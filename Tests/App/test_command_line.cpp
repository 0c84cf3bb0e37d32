// SPDX-License-Identifier: GPL-3.0-or-later
// The kesmor program's command line, run with no display at all (no X
// server, no Wayland): the help and the version print and end it with
// status 0, Qt's own options pass, and an option it does not know or an
// argument that is not an option ends it with status 2 and one line on
// standard error. Without a display it can use it ends with status 1 and one
// line, never with the toolkit's abort.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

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

// Runs the program with no display in its environment, but for the
// variables given ("NAME=value").
ProgramRun RunWithoutDisplay(const QStringList &anArguments, const QStringList &aVariables = {})
{
    QProcessEnvironment theEnvironment = QProcessEnvironment::systemEnvironment();
    for (const char *theName : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        theEnvironment.remove(theName);
    theEnvironment.insert("ASAN_OPTIONS", "detect_leaks=0");
    for (const QString &theVariable : aVariables)
        theEnvironment.insert(theVariable.section('=', 0, 0), theVariable.section('=', 1));
    QProcess theProcess;
    theProcess.setProcessEnvironment(theEnvironment);
    theProcess.start(KESMOR_PROGRAM, anArguments);
    ProgramRun theRun;
    if (!theProcess.waitForFinished(20000)) {
        theProcess.kill();
        theProcess.waitForFinished();
        return theRun;
    }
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
    const char *itsError;  // the error line's text between the program's name and the hint
};

// Must stay in the namespace of CommandLineCase, where GoogleTest finds it by the argument's type.
void PrintTo(const CommandLineCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class CommandLine : public ::testing::TestWithParam<CommandLineCase> { };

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
            EXPECT_EQ(theRun.itsOutput, QByteArray("kesmor " KESMOR_VERSION "\n"));
            EXPECT_TRUE(theRun.itsErrors.isEmpty()) << theRun.itsErrors.constData();
            break;
        case Expect::UsageError:
            EXPECT_EQ(theRun.itsExitCode, 2);
            EXPECT_TRUE(theRun.itsOutput.isEmpty()) << theRun.itsOutput.constData();
            // One line, naming the program and what it did not understand.
            EXPECT_EQ(theRun.itsErrors.toStdString(),
                std::string("kesmor: ") + c.itsError + " Try 'kesmor --help'.\n");
            break;
    }
}

INSTANTIATE_TEST_SUITE_P(Options, CommandLine,
    ::testing::Values(CommandLineCase {"LongHelp", {"--help"}, Expect::Help, ""},
        CommandLineCase {"ShortHelp", {"-h"}, Expect::Help, ""},
        CommandLineCase {"LongVersion", {"--version"}, Expect::Version, ""},
        CommandLineCase {"ShortVersion", {"-v"}, Expect::Version, ""},
        CommandLineCase {"QtOptionsBeforeHelp", {"-platform", "xcb", "-style", "fusion", "--help"},
            Expect::Help, ""},
        CommandLineCase {"QtOptionsWithTwoDashesBeforeVersion",
            {"--display", ":99", "-reverse", "--version"}, Expect::Version, ""},
        // An unknown option is quoted as typed, dashes and value included.
        CommandLineCase {
            "UnknownLongOption", {"--bogus"}, Expect::UsageError, "Unknown option '--bogus'."},
        CommandLineCase {"UnknownShortOption", {"-x"}, Expect::UsageError, "Unknown option '-x'."},
        CommandLineCase {"UnknownOptionWithAValue", {"--bogus=3"}, Expect::UsageError,
            "Unknown option '--bogus=3'."},
        CommandLineCase {"UnknownOptionBeforeVersion", {"--bogus", "--version"}, Expect::UsageError,
            "Unknown option '--bogus'."},
        // "-bogus" is the value of -display; the unknown option is the next one.
        CommandLineCase {"UnknownOptionAfterAValueLikeIt", {"-display", "-bogus", "--bogus"},
            Expect::UsageError, "Unknown option '--bogus'."},
        CommandLineCase {"UnknownOptionAfterAJoinedValue", {"-style=fusion", "-bogus"},
            Expect::UsageError, "Unknown option '-bogus'."},
        CommandLineCase {"QtOptionWithoutItsValue", {"-platform"}, Expect::UsageError,
            "Missing value after '-platform'."},
        // The game takes no file or other word: each is refused like an unknown option.
        CommandLineCase {"AWord", {"maze"}, Expect::UsageError, "Unexpected argument 'maze'."},
        CommandLineCase {"AWordAfterHelp", {"--help", "maze.txt"}, Expect::UsageError,
            "Unexpected argument 'maze.txt'."},
        CommandLineCase {"AWordAfterAQtOption", {"-style", "fusion", "maze"}, Expect::UsageError,
            "Unexpected argument 'maze'."},
        CommandLineCase {"ADashAlone", {"-"}, Expect::UsageError, "Unexpected argument '-'."},
        CommandLineCase {"AnOptionAfterTheEndOfOptions", {"--", "--version"}, Expect::UsageError,
            "Unexpected argument '--version'."}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

// A display number no X server here listens on.
QString UnusedXDisplay()
{
    for (int n = 199;; n++)
        if (!QFileInfo::exists(QString("/tmp/.X11-unix/X%1").arg(n)))
            return QString(":%1").arg(n);
}

struct NoDisplayCase {
    const char *itsName;
    QStringList itsArguments;
    QStringList itsVariables;  // set in the environment, beside a fresh XDG_RUNTIME_DIR
    QString itsLine;  // what the one line says after "kesmor: "; Qt's reason, or ours
};

void PrintTo(const NoDisplayCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class NoUsableDisplay : public ::testing::TestWithParam<NoDisplayCase> { };

TEST_P(NoUsableDisplay, EndsWithStatusOneAndOneLine)
{
    const NoDisplayCase &c = GetParam();
    QTemporaryDir theRuntime;  // no compositor's socket in it
    ASSERT_TRUE(theRuntime.isValid());
    ASSERT_TRUE(QFile::setPermissions(theRuntime.path(),
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    ProgramRun theRun = RunWithoutDisplay(
        c.itsArguments, c.itsVariables + QStringList {"XDG_RUNTIME_DIR=" + theRuntime.path()});
    // Not killed by a signal: Qt's own way out is abort().
    ASSERT_TRUE(theRun.itsFinished) << theRun.itsErrors.constData();
    EXPECT_EQ(theRun.itsExitCode, 1) << theRun.itsErrors.constData();
    EXPECT_TRUE(theRun.itsOutput.isEmpty()) << theRun.itsOutput.constData();
    EXPECT_EQ(theRun.itsErrors.toStdString(), "kesmor: " + c.itsLine.toStdString() + "\n");
}

const QString kNoDisplay = "no display to open: neither DISPLAY nor WAYLAND_DISPLAY is set";

INSTANTIATE_TEST_SUITE_P(Starts, NoUsableDisplay,
    ::testing::Values(NoDisplayCase {"NoDisplayAtAll", {}, {}, kNoDisplay},
        NoDisplayCase {"NoDisplayForTheX11AskedFor", {}, {"QT_QPA_PLATFORM=xcb"}, kNoDisplay},
        NoDisplayCase {
            "NoDisplayForTheX11AskedForOnTheCommandLine", {"-platform", "xcb"}, {}, kNoDisplay},
        NoDisplayCase {"AnXDisplayWithNoServer", {"-display", UnusedXDisplay()}, {},
            "could not connect to display " + UnusedXDisplay()},
        NoDisplayCase {"AnXDisplayWithNoServerInTheEnvironment", {},
            {"DISPLAY=" + UnusedXDisplay()}, "could not connect to display " + UnusedXDisplay()},
        NoDisplayCase {"AnUnknownPlatform", {"-platform", "nosuch"}, {},
            "Could not find the Qt platform plugin \"nosuch\" in \"\""},
        NoDisplayCase {"AWaylandDisplayWithNoCompositor", {},
            {"WAYLAND_DISPLAY=kesmor-no-compositor"},
            "Failed to create wl_display (No such file or directory)"},
        NoDisplayCase {"AWaylandDisplayWithNoCompositorAndWaylandAskedFor", {},
            {"WAYLAND_DISPLAY=kesmor-no-compositor", "QT_QPA_PLATFORM=wayland"},
            "Failed to create wl_display (No such file or directory)"}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

}  // namespace
