// SPDX-License-Identifier: GPL-3.0-or-later
// The quit: closing the help panel only hides it; closing the game window
// frees its controller and model and quits, after the help panel has gone;
// Quit ends at once. Both in this process's event loop and in the real
// program, whose exit status is 0.
#include "AppSupport.h"

#include "TarvexModel.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QPointer>
#include <QProcessEnvironment>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimer>

#include <csignal>
#include <cstring>

namespace {

// What the quit finds when the event loop ends.
struct QuitRecord {
    bool itsHasQuit = false;
    bool itsHelpPanelWasGone = false;
    bool itsLanguageWasCleared = false;
    size_t itsControllerCount = 0;
    unsigned int itsModelCount = 0;
};

class QuitCycle : public LaunchedGame {
protected:
    // Runs the event loop as main does, with aScript started in it; returns
    // its result, or 99 when nothing has quit within 15 s.
    int RunUntilQuit(const std::function<void()> &aScript)
    {
        QObject theContext;  // cancels whatever is still pending at the end
        QPointer<QWidget> thePanel = itsDelegate->helpWindow();
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, &theContext, [this, thePanel] {
            itsQuit.itsHasQuit = true;
            itsQuit.itsHelpPanelWasGone = thePanel.isNull() && itsDelegate->helpWindow() == nullptr;
            itsQuit.itsLanguageWasCleared = std::u16string(GetCurrentLanguage()) == u"--";
            itsQuit.itsControllerCount = itsDelegate->windowControllers().size();
            itsQuit.itsModelCount = TarvexModel::LiveModelCount();
        });
        QTimer::singleShot(0, &theContext, aScript);
        QTimer::singleShot(15000, &theContext, [] { QCoreApplication::exit(99); });
        return QApplication::exec();
    }

    QuitRecord itsQuit;
};

TEST_F(QuitCycle, ClosingTheHelpPanelHidesItAndClosingTheGameWindowQuits)
{
    itemOf("Help", "Kesmor Help")->trigger();
    QPointer<QWidget> thePanel = itsDelegate->helpWindow();
    ASSERT_TRUE(ProcessEventsUntil([thePanel] { return thePanel->isVisible(); }));

    bool thePanelOnlyHid = false, theGameGoesOn = false;
    int theStatus = RunUntilQuit([&] {
        SendCloseRequest(thePanel);
        ProcessEventsFor(500);
        thePanelOnlyHid =
            !thePanel.isNull() && !thePanel->isVisible() && itsDelegate->helpWindow() == thePanel;
        theGameGoesOn = itsDelegate->windowControllers().size() == 1 && window()->isVisible();
        SendCloseRequest(window());
    });

    EXPECT_TRUE(thePanelOnlyHid);
    EXPECT_TRUE(theGameGoesOn);
    EXPECT_EQ(theStatus, 0);
    ASSERT_TRUE(itsQuit.itsHasQuit);
    EXPECT_TRUE(itsQuit.itsHelpPanelWasGone);
    EXPECT_TRUE(itsQuit.itsLanguageWasCleared);
    EXPECT_EQ(itsQuit.itsControllerCount, 0u);
    EXPECT_EQ(itsQuit.itsModelCount, 0u);
    EXPECT_EQ(itsDelegate->audioPlayer(), nullptr);  // the audio was shut down
}

TEST_F(QuitCycle, QuitTypedInTheGameViewEndsAtOnceAndShutsTheAudioDown)
{
    ASSERT_NE(itsDelegate->audioPlayer(), nullptr);
    int theStatus = RunUntilQuit([this] {
        ASSERT_TRUE(FocusGameView());
        ASSERT_TRUE(Xdo({"key", "ctrl+q"}));
    });
    EXPECT_EQ(theStatus, 0);
    ASSERT_TRUE(itsQuit.itsHasQuit);
    // Straight from the menu: the window is still open when the loop ends.
    EXPECT_EQ(itsQuit.itsControllerCount, 1u);
    EXPECT_EQ(itsDelegate->audioPlayer(), nullptr);
}

TEST_F(LaunchedGame, OnlyAControllerOfTheListIsDropped)
{
    int theStranger = 0;
    itsDelegate->removeReferenceToWindowController(&theStranger);
    itsDelegate->removeReferenceToWindowController(nullptr);
    ProcessEventsFor(100);
    ASSERT_EQ(itsDelegate->windowControllers().size(), 1u);
    EXPECT_TRUE(window()->isVisible());
}

// The kesmor program itself, with its own settings folder.
class RealProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(itsSettings.isValid());
        QProcessEnvironment theEnvironment = QProcessEnvironment::systemEnvironment();
        theEnvironment.insert("XDG_CONFIG_HOME", itsSettings.path());
        theEnvironment.insert("SDL_AUDIODRIVER", "dummy");
        // A sanitizer build is checked for memory errors here; the display
        // libraries' own leaks at exit would change its exit status.
        theEnvironment.insert("ASAN_OPTIONS", "detect_leaks=0");
        itsProgram.setProcessEnvironment(theEnvironment);
        itsProgram.setProcessChannelMode(QProcess::ForwardedChannels);
        // A test run in the background of a shell would pass on ignored signals.
        itsProgram.setChildProcessModifier([] {
            for (int theSignal : {SIGTERM, SIGINT, SIGHUP})
                signal(theSignal, SIG_DFL);
        });
        itsProgram.start(KESMOR_PROGRAM, {});
        ASSERT_TRUE(itsProgram.waitForStarted());
        ASSERT_TRUE(ProcessEventsUntil([this] { return window("Kesmor") != 0; }, 10000));
        itsGameWindow = window("Kesmor");
    }
    void TearDown() override
    {
        if (itsProgram.state() != QProcess::NotRunning) {
            itsProgram.kill();
            itsProgram.waitForFinished();
        }
    }

    // The program's viewable top-level window of that title, or 0.
    xcb_window_t window(const QString &aTitle)
    {
        for (const TopLevelWindow &w : TopLevelWindowsOf(itsProgram.processId()))
            if (w.itsTitle == aTitle && w.itsIsViewable)
                return w.itsWindow;
        return 0;
    }

    bool EndsWithStatusZero()
    {
        bool theEnded = ProcessEventsUntil(
            [this] { return itsProgram.state() == QProcess::NotRunning; }, 30000);
        return theEnded && itsProgram.exitStatus() == QProcess::NormalExit
            && itsProgram.exitCode() == 0;
    }

    QTemporaryDir itsSettings;
    QProcess itsProgram;
    xcb_window_t itsGameWindow = 0;
};

TEST_F(RealProgram, ClosingTheHelpPanelKeepsItRunningAndClosingItsWindowEndsIt)
{
    // With no window manager the window stands where it asked to: its menu
    // bar's first title is at its top-left corner.
    auto theViewableCount = [this] {
        int theCount = 0;
        for (const TopLevelWindow &w : TopLevelWindowsOf(itsProgram.processId()))
            theCount += w.itsIsViewable;
        return theCount;
    };
    const int theCountBefore = theViewableCount();
    // A program still busy starting (software GL compiling its shaders on a
    // loaded machine) may miss a first click; a player would click again.
    bool theMenuOpened = false;
    for (int theTry = 0; theTry < 3 && !theMenuOpened; theTry++) {
        ASSERT_TRUE(ClickAt(QPoint(12, 8)));
        theMenuOpened =
            ProcessEventsUntil([&] { return theViewableCount() > theCountBefore; }, 4000);
    }
    ASSERT_TRUE(theMenuOpened);
    // Past the Game menu to the Help menu, at its first item.
    ASSERT_TRUE(Xdo({"key", "Right"}));
    ProcessEventsFor(300);
    ASSERT_TRUE(Xdo({"key", "Right"}));
    ProcessEventsFor(500);
    ASSERT_TRUE(Xdo({"key", "Return"}));
    ASSERT_TRUE(ProcessEventsUntil([this] { return window("Kesmor Help") != 0; }));

    SendCloseRequest(window("Kesmor Help"));
    EXPECT_TRUE(ProcessEventsUntil([this] { return window("Kesmor Help") == 0; }, 10000));
    ProcessEventsFor(300);  // a quit that the close started would have come by now
    EXPECT_EQ(itsProgram.state(), QProcess::Running);
    EXPECT_EQ(window("Kesmor"), itsGameWindow);

    SendCloseRequest(itsGameWindow);
    EXPECT_TRUE(EndsWithStatusZero());
    // Only a setting that is set is ever written; the program has ended, so
    // nothing more can come.
    QDir theFolder(itsSettings.path());
    QStringList theEntries;
    QDirIterator theWalk(itsSettings.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
        QDirIterator::Subdirectories);
    while (theWalk.hasNext())
        theEntries << theFolder.relativeFilePath(theWalk.next());
    EXPECT_TRUE(theEntries.isEmpty()) << qPrintable(theEntries.join(", "));
}

TEST_F(RealProgram, QuitTypedInTheGameViewEndsIt)
{
    ASSERT_TRUE(ClickAt(QPoint(40, 60)));  // into the game view, below the menu bar
    ProcessEventsFor(200);
    ASSERT_TRUE(Xdo({"key", "ctrl+q"}));
    EXPECT_TRUE(EndsWithStatusZero());
}

// The places of aWindow's child windows (the game view's own window among
// them), which the game lays out again once it has seen a resize.
std::vector<QRect> ChildPlaces(xcb_window_t aWindow)
{
    xcb_connection_t *c = XConnection();
    std::vector<QRect> thePlaces;
    if (xcb_query_tree_reply_t *theTree =
            xcb_query_tree_reply(c, xcb_query_tree(c, aWindow), nullptr)) {
        xcb_window_t *theChildren = xcb_query_tree_children(theTree);
        for (int i = 0; i < xcb_query_tree_children_length(theTree); i++)
            if (xcb_get_geometry_reply_t *g =
                    xcb_get_geometry_reply(c, xcb_get_geometry(c, theChildren[i]), nullptr)) {
                thePlaces.emplace_back(g->x, g->y, g->width, g->height);
                free(g);
            }
        free(theTree);
    }
    return thePlaces;
}

struct EndingSignalCase {
    const char *itsName;
    int itsSignal;
};

void PrintTo(const EndingSignalCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class EndingSignal : public RealProgram, public ::testing::WithParamInterface<EndingSignalCase> {
protected:
    QString settingsFile() const { return itsSettings.path() + "/kesmor/kesmor.conf"; }
};

TEST_P(EndingSignal, WritesTheSettingsAsAClosedWindowDoesAndEndsByThatSignal)
{
    // Until its window is shown and laid out, the game takes a resize for
    // its own placing: one resize whose save has come says it is past that.
    bool theGameIsReady = false;
    for (int theTry = 0; theTry < 15 && !theGameIsReady; theTry++) {
        ASSERT_TRUE(Xdo({"windowsize", QString::number(itsGameWindow),
            QString::number(760 + theTry % 2 * 10), "600"}));
        theGameIsReady =
            ProcessEventsUntil([this] { return QFileInfo::exists(settingsFile()); }, 2000);
    }
    ASSERT_TRUE(theGameIsReady);

    // A resize from outside, as a user's; the save waits 500 ms for the
    // drag to end. Should the machine be so slow that it has come, again.
    QSize theSize;
    bool theSaveIsPending = false;
    for (int theTry = 0; theTry < 5 && !theSaveIsPending; theTry++) {
        QFile::remove(settingsFile());
        theSize = QSize(700 - 20 * theTry, 560 - 10 * theTry);
        std::vector<QRect> theBefore = ChildPlaces(itsGameWindow);
        ASSERT_FALSE(theBefore.empty());
        ASSERT_TRUE(Xdo({"windowsize", QString::number(itsGameWindow),
            QString::number(theSize.width()), QString::number(theSize.height())}));
        // The game has seen the resize once it has laid its views out again,
        // in the same handler that starts the save's wait.
        ASSERT_TRUE(
            ProcessEventsUntil([&] { return ChildPlaces(itsGameWindow) != theBefore; }, 10000));
        theSaveIsPending = !QFileInfo::exists(settingsFile());
    }
    ASSERT_TRUE(theSaveIsPending);
    ASSERT_EQ(kill(pid_t(itsProgram.processId()), GetParam().itsSignal), 0);

    ASSERT_TRUE(
        ProcessEventsUntil([this] { return itsProgram.state() == QProcess::NotRunning; }, 20000));
    // QProcess's crash exit is WIFSIGNALED, its exit code then WTERMSIG.
    EXPECT_EQ(itsProgram.exitStatus(), QProcess::CrashExit);
    EXPECT_EQ(itsProgram.exitCode(), GetParam().itsSignal) << strsignal(itsProgram.exitCode());
    QVariant theSaved = QSettings(settingsFile(), QSettings::IniFormat).value("window geometry");
    ASSERT_EQ(theSaved.typeId(), QMetaType::QRect) << "nothing saved";
    EXPECT_EQ(theSaved.toRect().size(), theSize);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignal,
    ::testing::Values(EndingSignalCase {"SIGTERM", SIGTERM}, EndingSignalCase {"SIGINT", SIGINT},
        EndingSignalCase {"SIGHUP", SIGHUP}),
    [](const auto &anInfo) { return std::string(anInfo.param.itsName); });

}  // namespace
