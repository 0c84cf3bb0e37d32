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

bool TakesValue(const QString &aName)
{
    for (const char *theName : kQtOptionsWithValue)
        if (aName == QLatin1String(theName))
            return true;
    return false;
}

// The parser names an unknown option without its dashes; the user is shown
// the argument as typed. Arguments are walked as the parser does: a value
// given apart is the next argument.
QString TypedOption(const QStringList &anArguments, const QString &aName)
{
    for (qsizetype i = 1; i < anArguments.size(); i++) {
        const QString &theArgument = anArguments[i];
        if (theArgument.size() < 2 || !theArgument.startsWith(QLatin1Char('-')))
            continue;
        const QString theBody =
            theArgument.mid(theArgument.startsWith(QLatin1String("--")) ? 2 : 1);
        const QString theName = theBody.section(QLatin1Char('='), 0, 0);
        if (theName == aName)
            return theArgument;
        if (!theBody.contains(QLatin1Char('=')) && TakesValue(theName))
            i++;
    }
    return aName;
}

CommandLineOutcome UsageError(const QString &aText)
{
    fprintf(stderr, "kesmor: %s Try 'kesmor --help'.\n", aText.toLocal8Bit().constData());
    return CommandLineOutcome::ExitUsageError;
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
        const QStringList theUnknown = theParser.unknownOptionNames();
        if (theUnknown.isEmpty())
            return UsageError(theParser.errorText());
        return UsageError(QStringLiteral("Unknown option '%1'.")
                              .arg(TypedOption(theArguments, theUnknown.first())));
    }
    // The game opens no files: a word that is not an option is a mistake.
    if (!theParser.positionalArguments().isEmpty())
        return UsageError(QStringLiteral("Unexpected argument '%1'.")
                              .arg(theParser.positionalArguments().first()));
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
