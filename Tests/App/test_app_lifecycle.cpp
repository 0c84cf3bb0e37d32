// SPDX-License-Identifier: GPL-3.0-or-later
// The quit: closing the help panel only hides it; closing the game window
// frees its controller and model and quits, after the help panel has gone;
// Quit ends at once. Both in this process's event loop and in the real
// program, whose exit status is 0.
#include "AppSupport.h"

#include "TarvexModel.h"

#include <QDir>
#include <QPointer>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTimer>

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
    itsDelegate->commandHelp(itemOf("Help", "Kesmor Help"));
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
    EXPECT_EQ(GetSoundKeeper(), nullptr);  // the audio was shut down
}

TEST_F(QuitCycle, QuitTypedInTheGameViewEndsAtOnceAndShutsTheAudioDown)
{
    ASSERT_NE(GetSoundKeeper(), nullptr);
    int theStatus = RunUntilQuit([this] {
        ASSERT_TRUE(FocusGameView());
        ASSERT_TRUE(Xdo({"key", "ctrl+q"}));
    });
    EXPECT_EQ(theStatus, 0);
    ASSERT_TRUE(itsQuit.itsHasQuit);
    // Straight from the menu: the window is still open when the loop ends.
    EXPECT_EQ(itsQuit.itsControllerCount, 1u);
    EXPECT_EQ(GetSoundKeeper(), nullptr);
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
            [this] { return itsProgram.state() == QProcess::NotRunning; }, 10000);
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
    ProcessEventsFor(800);
    EXPECT_EQ(itsProgram.state(), QProcess::Running);
    EXPECT_EQ(window("Kesmor Help"), 0u);
    EXPECT_EQ(window("Kesmor"), itsGameWindow);

    SendCloseRequest(itsGameWindow);
    EXPECT_TRUE(EndsWithStatusZero());
    // Only a setting that is set is ever written.
    EXPECT_TRUE(QDir(itsSettings.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot));
}

TEST_F(RealProgram, QuitTypedInTheGameViewEndsIt)
{
    ASSERT_TRUE(ClickAt(QPoint(40, 60)));  // into the game view, below the menu bar
    ProcessEventsFor(200);
    ASSERT_TRUE(Xdo({"key", "ctrl+q"}));
    EXPECT_TRUE(EndsWithStatusZero());
}

}  // namespace
