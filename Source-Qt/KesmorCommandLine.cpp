// SPDX-License-Identifier: GPL-3.0-or-later
#include "KesmorCommandLine.h"

#include <QCommandLineParser>
#include <QStringList>

#include <cstdio>

namespace {

// The options that QGuiApplication, QApplication and the platform plugins
// take out of argv themselves. They are known here only so that they are not
// called unknown; each may also be written with two dashes.
const char *const kQtOptionsWithValue[] = {"platform", "platformpluginpath", "platformtheme",
    "plugin", "qwindowgeometry", "geometry", "qwindowtitle", "title", "qwindowicon", "icon",
    "session", "display", "name", "visual", "style", "stylesheet", "qmljsdebugger"};
const char *const kQtFlags[] = {
    "reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

QString HelpText(const QCommandLineParser &aParser)
{
    // With no application object the parser cannot know the program's name.
    QString theText = aParser.helpText();
    theText.replace(QStringLiteral("<executable_name>"), QStringLiteral("kesmor"));
    return theText;
}

}  // namespace

CommandLineOutcome ReadCommandLine(int argc, const char *const *argv)
{
    QStringList theArguments;
    for (int i = 0; i < argc; i++)
        theArguments.append(QString::fromLocal8Bit(argv[i]));

    QCommandLineParser theParser;
    // Qt's options have one dash: "-platform xcb" must not read as "-p -l -a …".
    theParser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    theParser.setApplicationDescription(QStringLiteral(KESMOR_DESCRIPTION
        ".\n\nThe options of every Qt program, such as -platform, -display and -style,"
        " are accepted as well."));
    QCommandLineOption theHelp({"h", "help"}, QStringLiteral("Displays this help and exits."));
    QCommandLineOption theVersion(
        {"v", "version"}, QStringLiteral("Displays the version and exits."));
    theParser.addOption(theHelp);
    theParser.addOption(theVersion);
    for (const char *theName : kQtOptionsWithValue) {
        QCommandLineOption theOption(QString::fromLatin1(theName), QString(), "value");
        theOption.setFlags(QCommandLineOption::HiddenFromHelp);
        theParser.addOption(theOption);
    }
    for (const char *theName : kQtFlags) {
        QCommandLineOption theOption(QString::fromLatin1(theName));
        theOption.setFlags(QCommandLineOption::HiddenFromHelp);
        theParser.addOption(theOption);
    }

    if (!theParser.parse(theArguments)) {
        fprintf(stderr, "kesmor: %s Try 'kesmor --help'.\n",
            theParser.errorText().toLocal8Bit().constData());
        return CommandLineOutcome::ExitUsageError;
    }
    if (theParser.isSet(theHelp)) {
        fputs(HelpText(theParser).toLocal8Bit().constData(), stdout);
        return CommandLineOutcome::ExitSuccess;
    }
    if (theParser.isSet(theVersion)) {
        printf("kesmor %s\n", KESMOR_VERSION);
        return CommandLineOutcome::ExitSuccess;
    }
    return CommandLineOutcome::Start;
}
