// SPDX-License-Identifier: GPL-3.0-or-later
// The game's progress in the launched game, through the real window and the
// X server's keys: the moves, the clock and the best time in the control
// panel, the solved message, the best time written to the settings file (in
// milliseconds, only when better, never after a hint or an undo), Restart,
// Undo and Redo from the Game menu and their keys, Clear Best Times… after
// its question, and the clock standing still while the application is
// inactive, the window minimised or the save panel up.
#include "AppSupport.h"
#include "KeyPlanner.h"

#include "KesmorProgress.h"
#include "KesmorProgressPanel.h"
#include "TarvexLanguageQt.h"

#include <QAccessible>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>

#include <cmath>
#include <cstdlib>
#include <string>

namespace {

QString SettingsPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + "/kesmor/kesmor.conf";
}

QVariant StoredValue(const QString &aKey)
{
    return QSettings(SettingsPath(), QSettings::IniFormat).value(aKey);
}

// What another X client's focus change does: the application goes inactive
// (no window manager here), or back to our window.
bool SetInputFocus(WId aWindow)
{
    std::string theTarget = aWindow == 0
        ? std::string("X.PointerRoot")
        : "d.create_resource_object(\"window\", " + std::to_string(aWindow) + ")";
    std::string theCommand = "/usr/bin/python3 -c 'from Xlib import X, display; "
                             "d = display.Display(); d.set_input_focus("
        + theTarget + ", X.RevertToPointerRoot, X.CurrentTime); d.sync()'";
    return std::system(theCommand.c_str()) == 0;
}

class PanelProgress : public LaunchedGame {
protected:
    // The settings file as the test wants it before the launch.
    void SetUp() override
    {
        QFile::remove(SettingsPath());
        LaunchedGame::SetUp();
    }
    void Relaunch()
    {
        itsDelegate.reset();
        ProcessEventsFor(50);
        LaunchedGame::SetUp();
    }

    bool Key(const QString &aKey) { return Xdo({"key", "--clearmodifiers", aKey}); }
    QString Text(QLabel *aLabel) const { return aLabel->isVisible() ? aLabel->text() : QString(); }
    unsigned int Moves()
    {
        return WithModel([](ModelData *md) { return md->itsProgress.itsMoves; });
    }
    bool Solved()
    {
        return WithModel([](ModelData *md) { return md->itsMazeIsSolved; });
    }
    bool ClockRuns()
    {
        return WithModel([](ModelData *md) { return ProgressClockIsRunning(md); });
    }
    double ClockSeconds()
    {
        return WithModel(
            [](ModelData *md) { return GetProgressClockSeconds(md, TarvexViewQt::CurrentTime()); });
    }
    // The panel shows the model's moves (it follows the model, queued).
    bool PanelShowsMoves(unsigned int aMoves)
    {
        return ProcessEventsUntil([&] {
            return Moves() == aMoves
                && Text(controller()->progressPanel()->movesLabel())
                == Localized(u"MovesLine").arg(aMoves);
        });
    }

    bool NewMaze(unsigned int aSize, unsigned int aSeed)
    {
        srandom(aSeed);
        if (!Key("ctrl+" + QString::number(aSize)))
            return false;
        return ProcessEventsUntil(
            [&] { return WithModel([](ModelData *md) { return md->itsMazeSize; }) == aSize; });
    }
    // The keyboard in the view, a maze with its spin stopped.
    void StartMaze(unsigned int aSize, unsigned int aSeed)
    {
        ASSERT_TRUE(FocusGameView());
        ASSERT_TRUE(NewMaze(aSize, aSeed));
        WithModel([](ModelData *md) {
            md->itsAngularVelocity = {0, 0, 0};
            return 0;
        });
    }

    static QString KeyName(const PlannedKey &k) { return QString(XdotoolKeyName(k)); }
    // Plays the planned keys to the goal; the ball keys among them, the moves.
    void PlayToTheGoal(unsigned int *aMoves)
    {
        std::vector<PlannedKey> theKeys =
            WithModel([](ModelData *md) { return PlanKeysToGoal(*md); });
        ASSERT_FALSE(theKeys.empty());
        *aMoves = 0;
        for (size_t i = 0; i < theKeys.size(); i++) {
            const PlannedKey &k = theKeys[i];
            *aMoves += k.itsIsTurn ? 0 : 1;
            ASSERT_TRUE(Key(KeyName(k)));
            ASSERT_TRUE(ProcessEventsUntil([&] {
                return WithModel([&](ModelData *md) {
                    return !KeyboardMotionIsRunning(md)
                        && md->itsSlider.itsPlacement == SliderAtNode
                        && SameNode(md->itsSlider.itsNode, k.itsBallAfter);
                });
            })) << "key "
                << i;
        }
        ASSERT_TRUE(ProcessEventsUntil(
            [this] { return controller()->progressPanel()->solvedLabel()->isVisible(); }));
    }
    long long SolvedMilliseconds() { return std::llround(ClockSeconds() * 1000.0); }

    bool Choose(const char *anItem) { return OpenMenu("Game") && ChooseItem("Game", anItem); }
};

// The best time as the file holds it before the solve, and whether the solve's
// time replaces it: none, a damaged and a negative one are no best time.
const struct {
    const char *itsName;
    const char *itsStored;  // null: no key
    bool itsIsBeaten;
} kStoredBestTimes[] = {
    {"none", nullptr, true},
    {"unbeatable", "1", false},
    {"slow", "99999999", true},
    {"damaged", "1:05", true},
    {"negative", "-5", true},
};

TEST_F(PanelProgress, SolvingByKeysShowsTheMovesTimeAndMessageAndKeepsOnlyABetterTime)
{
    for (const auto &c : kStoredBestTimes) {
        SCOPED_TRACE(c.itsName);
        QFile::remove(SettingsPath());
        if (c.itsStored != nullptr) {
            QSettings theSettings(SettingsPath(), QSettings::IniFormat);
            theSettings.setValue("best time 2", c.itsStored);
            theSettings.sync();
        }
        Relaunch();
        const long long theStored = c.itsStored != nullptr ? atoll(c.itsStored) : -1;
        StartMaze(2, 5);
        if (HasFatalFailure())
            break;

        // Before the first move: nothing counts, nothing ticks.
        EXPECT_TRUE(PanelShowsMoves(0));
        EXPECT_EQ(
            Text(controller()->progressPanel()->clockLabel()), Localized(u"ClockLine").arg("0:00"));
        EXPECT_EQ(Text(controller()->progressPanel()->bestTimeLabel()),
            theStored > 0 && std::string(c.itsName) != "damaged"
                ? Localized(u"BestTimeLine").arg(KesmorProgressPanel::TimeText(theStored))
                : Localized(u"NoBestTimeLine"));
        EXPECT_FALSE(controller()->progressPanel()->clockTimer().isActive());
        EXPECT_FALSE(controller()->progressPanel()->solvedLabel()->isVisible());
        // The lines lie in the panel, below the hint's place, apart from each other.
        const QRect thePanel = controller()->controlPanel()->rect();
        QRect theAbove = controller()->emptyViewHint()->geometry();
        for (QLabel *theLabel : {controller()->progressPanel()->movesLabel(),
                 controller()->progressPanel()->clockLabel(),
                 controller()->progressPanel()->bestTimeLabel(),
                 controller()->progressPanel()->solvedLabel()}) {
            EXPECT_TRUE(thePanel.contains(theLabel->geometry()))
                << qPrintable(theLabel->objectName());
            EXPECT_GT(theLabel->geometry().top(), theAbove.bottom())
                << qPrintable(theLabel->objectName());
            theAbove = theLabel->geometry();
        }

        unsigned int theMoves = 0;
        PlayToTheGoal(&theMoves);
        if (HasFatalFailure())
            break;
        EXPECT_TRUE(Solved());
        EXPECT_EQ(Moves(), theMoves);
        EXPECT_TRUE(PanelShowsMoves(theMoves));
        EXPECT_FALSE(ClockRuns());
        EXPECT_TRUE(ProcessEventsUntil(
            [this] { return !controller()->progressPanel()->clockTimer().isActive(); }));
        const long long theTime = SolvedMilliseconds();
        EXPECT_GT(theTime, 0);
        QString theMessage =
            Localized(u"SolvedMessage").arg(KesmorProgressPanel::TimeText(theTime)).arg(theMoves);
        if (c.itsIsBeaten)
            theMessage += "\n" + Localized(u"SolvedNewBest");
        EXPECT_EQ(Text(controller()->progressPanel()->solvedLabel()), theMessage);
        QAccessibleInterface *theAccessible =
            QAccessible::queryAccessibleInterface(controller()->progressPanel()->solvedLabel());
        ASSERT_NE(theAccessible, nullptr);
        EXPECT_EQ(theAccessible->text(QAccessible::Name), theMessage);

        // Integer milliseconds, and only a better time replaces the old one.
        const QVariant theValue = StoredValue("best time 2");
        if (c.itsIsBeaten) {
            EXPECT_EQ(theValue.toString(), QString::number(theTime));
            EXPECT_EQ(Text(controller()->progressPanel()->bestTimeLabel()),
                Localized(u"BestTimeLine").arg(KesmorProgressPanel::TimeText(theTime)));
        } else {
            EXPECT_EQ(theValue.toString(), c.itsStored);
        }
        EXPECT_FALSE(StoredValue("best time 3").isValid());

        // The message stays while the maze rests solved; a restart takes it away.
        ProcessEventsFor(300);
        EXPECT_EQ(Text(controller()->progressPanel()->solvedLabel()), theMessage);
        ASSERT_TRUE(Key("ctrl+r"));
        EXPECT_TRUE(ProcessEventsUntil(
            [this] { return !controller()->progressPanel()->solvedLabel()->isVisible(); }));
        EXPECT_TRUE(PanelShowsMoves(0));
        EXPECT_FALSE(Solved());
    }
}

TEST_F(PanelProgress, UndoAndRedoFromTheMenuAndTheirKeysStepOnceAndMakeNoBestTime)
{
    StartMaze(2, 5);
    unsigned int theMoves = 0;
    PlayToTheGoal(&theMoves);
    if (HasFatalFailure())
        return;
    ASSERT_GE(theMoves, 1u);
    QFile::remove(SettingsPath());  // the solve's best time; the next must not write one

    // Undo from the menu takes the winning move back: unsolved, the message gone.
    ASSERT_TRUE(ProcessEventsUntil([this] { return itemOf("Game", "Undo")->isEnabled(); }));
    EXPECT_FALSE(itemOf("Game", "Redo")->isEnabled());
    ASSERT_TRUE(Choose("Undo"));
    EXPECT_TRUE(PanelShowsMoves(theMoves - 1));
    EXPECT_FALSE(Solved());
    EXPECT_TRUE(ProcessEventsUntil(
        [this] { return !controller()->progressPanel()->solvedLabel()->isVisible(); }));
    EXPECT_TRUE(ProcessEventsUntil([this] { return itemOf("Game", "Redo")->isEnabled(); }));
    // The clock goes on from where the solve stopped it.
    EXPECT_TRUE(ProcessEventsUntil([this] { return ClockRuns(); }));

    // Redo from the menu solves it again; the message says it is no best time.
    ASSERT_TRUE(Choose("Redo"));
    EXPECT_TRUE(PanelShowsMoves(theMoves));
    EXPECT_TRUE(ProcessEventsUntil(
        [this] { return controller()->progressPanel()->solvedLabel()->isVisible(); }));
    EXPECT_TRUE(Solved());
    EXPECT_EQ(Text(controller()->progressPanel()->solvedLabel()),
        Localized(u"SolvedMessage")
                .arg(KesmorProgressPanel::TimeText(SolvedMilliseconds()))
                .arg(theMoves)
            + "\n" + Localized(u"SolvedAssisted"));
    EXPECT_FALSE(StoredValue("best time 2").isValid());

    // Each key acts once: Ctrl+Z one step back, Ctrl+Shift+Z and Ctrl+Y one forth.
    ASSERT_TRUE(FocusGameView());
    const struct {
        const char *itsKey, *itsItem;
        unsigned int itsMovesAfter;
    } theKeys[] = {{"ctrl+z", "Undo", theMoves - 1}, {"ctrl+shift+z", "Redo", theMoves},
        {"ctrl+z", "Undo", theMoves - 1}, {"ctrl+y", "Redo", theMoves}};
    for (const auto &k : theKeys) {
        int theChoices = 0;
        QMetaObject::Connection theCounter = QObject::connect(
            itemOf("Game", k.itsItem), &QAction::triggered, [&theChoices] { theChoices++; });
        ASSERT_TRUE(ProcessEventsUntil([&] { return itemOf("Game", k.itsItem)->isEnabled(); }))
            << k.itsKey;
        ASSERT_TRUE(Key(k.itsKey));
        EXPECT_TRUE(PanelShowsMoves(k.itsMovesAfter)) << k.itsKey;
        ProcessEventsFor(200);
        QObject::disconnect(theCounter);
        EXPECT_EQ(theChoices, 1) << k.itsKey;
        EXPECT_EQ(Moves(), k.itsMovesAfter) << k.itsKey;
    }

    // Restart from the menu: the ball on its first node, no moves, no redo.
    const MazePoint theStart =
        WithModel([](ModelData *md) { return md->itsProgress.itsStartNode; });
    ASSERT_TRUE(Choose("Restart"));
    EXPECT_TRUE(PanelShowsMoves(0));
    EXPECT_TRUE(WithModel([&](ModelData *md) {
        return SameNode(md->itsSlider.itsNode, theStart) && !md->itsMazeIsSolved;
    }));
    EXPECT_TRUE(ProcessEventsUntil([this] {
        return !itemOf("Game", "Undo")->isEnabled() && !itemOf("Game", "Redo")->isEnabled()
            && !itemOf("Game", "Restart")->isEnabled();
    }));
    EXPECT_FALSE(ClockRuns());
    EXPECT_FALSE(controller()->progressPanel()->clockTimer().isActive());
    EXPECT_EQ(
        Text(controller()->progressPanel()->clockLabel()), Localized(u"ClockLine").arg("0:00"));
}

TEST_F(PanelProgress, AHintCountsTheSolveButKeepsNoBestTime)
{
    StartMaze(3, 6);
    EXPECT_TRUE(itemOf("Game", "Hint")->isEnabled());
    EXPECT_TRUE(itemOf("Game", "Show Ball and Goal")->isEnabled());
    ASSERT_TRUE(Key("h"));
    ASSERT_TRUE(ProcessEventsUntil(
        [this] { return WithModel([](ModelData *md) { return md->itsProgress.itsAssisted; }); }));
    // The ball and the goal blink at Ctrl+L.
    ASSERT_TRUE(Key("ctrl+l"));
    EXPECT_TRUE(ProcessEventsUntil(
        [this] {
            return WithModel([](ModelData *md) { return md->itsHighlights.itsBlinkIsShown; });
        },
        3000));
    unsigned int theMoves = 0;
    PlayToTheGoal(&theMoves);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(Text(controller()->progressPanel()->solvedLabel()),
        Localized(u"SolvedMessage")
                .arg(KesmorProgressPanel::TimeText(SolvedMilliseconds()))
                .arg(theMoves)
            + "\n" + Localized(u"SolvedAssisted"));
    EXPECT_FALSE(StoredValue("best time 3").isValid());
    EXPECT_EQ(Text(controller()->progressPanel()->bestTimeLabel()), Localized(u"NoBestTimeLine"));
    // On the goal there is no next track to hint at.
    EXPECT_TRUE(ProcessEventsUntil([this] { return !itemOf("Game", "Hint")->isEnabled(); }));
}

TEST_F(PanelProgress, ClearBestTimesAsksFirstAndClearsOnlyWhenTold)
{
    EXPECT_FALSE(itemOf("Game", "Clear Best Times…")->isEnabled());
    {
        QSettings theSettings(SettingsPath(), QSettings::IniFormat);
        theSettings.setValue("best time 3", 65300);
        theSettings.setValue("sound effects", false);
        theSettings.sync();
    }
    Relaunch();
    controller()->resetButton(1)->click();
    ASSERT_TRUE(ProcessEventsUntil([this] {
        return Text(controller()->progressPanel()->bestTimeLabel())
            == Localized(u"BestTimeLine").arg(QString("1:05.3"));
    }));
    ASSERT_TRUE(itemOf("Game", "Clear Best Times…")->isEnabled());
    for (const char *theAnswer : {"cancel", "clear"}) {
        ASSERT_TRUE(Choose("Clear Best Times…"));
        QMessageBox *theQuestion = nullptr;
        ASSERT_TRUE(ProcessEventsUntil([&] {
            theQuestion = window()->findChild<QMessageBox *>("clear best times");
            return theQuestion != nullptr && theQuestion->isVisible();
        }));
        EXPECT_EQ(theQuestion->text(), Localized(u"ClearBestTimesQuestion"));
        QPushButton *theButton = theQuestion->findChild<QPushButton *>(theAnswer);
        ASSERT_NE(theButton, nullptr);
        ASSERT_TRUE(ClickAt(CenterOf(theButton)));
        ASSERT_TRUE(ProcessEventsUntil(
            [this] { return window()->findChild<QMessageBox *>("clear best times") == nullptr; }));
        if (std::string(theAnswer) == "cancel") {
            EXPECT_EQ(StoredValue("best time 3").toInt(), 65300);
        }
    }
    EXPECT_FALSE(StoredValue("best time 3").isValid());
    EXPECT_TRUE(StoredValue("sound effects").isValid()) << "the other settings stay";
    EXPECT_EQ(Text(controller()->progressPanel()->bestTimeLabel()), Localized(u"NoBestTimeLine"));
    EXPECT_TRUE(
        ProcessEventsUntil([this] { return !itemOf("Game", "Clear Best Times…")->isEnabled(); }));
}

// The clock counts only while the game is played: not while another
// program has the keyboard, the window is minimised or the save panel is up.
TEST_F(PanelProgress, TheClockStandsStillWhileInactiveMinimisedOrTheSavePanelIsUp)
{
    StartMaze(3, 6);
    std::vector<PlannedKey> theKeys = WithModel([](ModelData *md) { return PlanKeysToGoal(*md); });
    ASSERT_GE(theKeys.size(), 2u);
    size_t theFirstMove = 0;
    while (theKeys[theFirstMove].itsIsTurn)
        ASSERT_TRUE(Key(KeyName(theKeys[theFirstMove++])));
    ASSERT_TRUE(Key(KeyName(theKeys[theFirstMove])));
    ASSERT_TRUE(ProcessEventsUntil([this] { return ClockRuns(); }));
    EXPECT_TRUE(ProcessEventsUntil(
        [this] { return controller()->progressPanel()->clockTimer().isActive(); }));

    auto StandsStill = [this](const char *aWhy) {
        EXPECT_TRUE(ProcessEventsUntil([this] { return !ClockRuns(); })) << aWhy;
        EXPECT_TRUE(ProcessEventsUntil([this] {
            return !controller()->progressPanel()->clockTimer().isActive();
        })) << aWhy;
        const double theSeconds = ClockSeconds();
        ProcessEventsFor(1200);
        EXPECT_EQ(ClockSeconds(), theSeconds) << aWhy;
    };
    auto RunsAgain = [this](const char *aWhy) {
        EXPECT_TRUE(ProcessEventsUntil([this] { return ClockRuns(); })) << aWhy;
        EXPECT_TRUE(ProcessEventsUntil([this] {
            return controller()->progressPanel()->clockTimer().isActive();
        })) << aWhy;
        const double theSeconds = ClockSeconds();
        EXPECT_TRUE(ProcessEventsUntil([&] { return ClockSeconds() > theSeconds; })) << aWhy;
    };

    ASSERT_TRUE(SetInputFocus(0));
    StandsStill("inactive");
    ASSERT_TRUE(SetInputFocus(window()->winId()));
    RunsAgain("active again");

    window()->showMinimized();
    StandsStill("minimised");
    window()->showNormal();
    window()->activateWindow();
    RunsAgain("restored");

    ASSERT_TRUE(FocusGameView());
    ASSERT_TRUE(Key("ctrl+s"));
    QFileDialog *thePanel = nullptr;
    ASSERT_TRUE(ProcessEventsUntil([&] {
        thePanel = window()->findChild<QFileDialog *>();
        return thePanel != nullptr && thePanel->isVisible();
    }));
    StandsStill("save panel");
    thePanel->reject();
    RunsAgain("save panel closed");
}

// Undo pressed while the ball glides: the glide lands first, and the undo
// takes that move back (an undo that waited for the glide would do nothing).
TEST_F(PanelProgress, UndoDuringAGlideLandsItAndTakesItBack)
{
    StartMaze(3, 6);
    std::vector<PlannedKey> theKeys = WithModel([](ModelData *md) { return PlanKeysToGoal(*md); });
    ASSERT_FALSE(theKeys.empty());
    size_t theFirstMove = 0;
    while (theKeys[theFirstMove].itsIsTurn) {
        ASSERT_TRUE(Key(KeyName(theKeys[theFirstMove++])));
        ASSERT_TRUE(ProcessEventsUntil([this] {
            return WithModel([](ModelData *md) { return !KeyboardMotionIsRunning(md); });
        }));
    }
    const MazePoint theStart = WithModel([](ModelData *md) { return md->itsSlider.itsNode; });
    // Both keys in one go: the undo arrives within the glide's fifth of a second.
    ASSERT_TRUE(Xdo({"key", "--clearmodifiers", KeyName(theKeys[theFirstMove]), "ctrl+z"}));
    ASSERT_TRUE(ProcessEventsUntil([this] {
        return WithModel([](ModelData *md) {
            return !KeyboardMotionIsRunning(md) && md->itsProgress.itsPathLength == 2;
        });
    }));
    ProcessEventsFor(400);
    EXPECT_TRUE(PanelShowsMoves(0));
    EXPECT_TRUE(WithModel([&](ModelData *md) {
        return md->itsSlider.itsPlacement == SliderAtNode
            && SameNode(md->itsSlider.itsNode, theStart) && md->itsProgress.itsPathCursor == 0;
    }));
    EXPECT_TRUE(ProcessEventsUntil([this] { return itemOf("Game", "Redo")->isEnabled(); }));
}

// In every language each line fits the narrowest panel with long numbers,
// and the solved message with its longer second line fits its four lines.
TEST_F(PanelProgress, TheLinesFitTheNarrowestPanelInEveryLanguage)
{
    const int theNarrowing = 352 - window()->minimumSize().width() / 2;
    ASSERT_GT(theNarrowing, 0);
    KesmorProgressPanel *thePanel = controller()->progressPanel();
    const int theWidth = thePanel->movesLabel()->width() - theNarrowing;
    for (const QString &theLanguage : GetShippedLanguages()) {
        SCOPED_TRACE(qPrintable(theLanguage));
        SetCurrentLanguage(theLanguage.toStdU16String().c_str());
        const struct {
            QLabel *itsLabel;
            QString itsText;
        } theLines[] = {
            {thePanel->movesLabel(), Localized(u"MovesLine").arg(4096)},
            {thePanel->clockLabel(), Localized(u"ClockLine").arg("59:59")},
            {thePanel->bestTimeLabel(), Localized(u"BestTimeLine").arg("59:59.9")},
            {thePanel->bestTimeLabel(), Localized(u"NoBestTimeLine")},
        };
        for (const auto &theLine : theLines) {
            EXPECT_LE(theLine.itsLabel->fontMetrics().horizontalAdvance(theLine.itsText), theWidth)
                << qPrintable(theLine.itsText);
            EXPECT_LE(theLine.itsLabel->fontMetrics().height(), theLine.itsLabel->height());
        }
        QLabel *theSolved = thePanel->solvedLabel();
        for (const Char16 *theVerdict : {u"SolvedNewBest", u"SolvedAssisted"}) {
            theSolved->setText(Localized(u"SolvedMessage").arg("59:59.9").arg(4096) + "\n"
                + Localized(theVerdict));
            EXPECT_LE(theSolved->heightForWidth(theWidth), theSolved->height())
                << qPrintable(theSolved->text());
        }
    }
    SetCurrentLanguage(u"en");
    controller()->languageDidChange();
}

}  // namespace
