// SPDX-License-Identifier: GPL-3.0-or-later
// The routing of the launched game's commands: every menu item reaches a
// slot, each Game menu item the window controller's own command for it, and
// which items can act follows the game's state, from before the first maze
// through a glide, a drag of the ball, an undo and a solve. The state a
// player cannot see until the menu opens (a drag) is asked again when a key
// arrives, so the key does nothing.
#include "AppSupport.h"
#include "KeyPlanner.h"

#include <QFile>
#include <QStandardPaths>

#include <array>
#include <functional>

namespace {

// The Game menu's items in order, and the command of the window's controller
// each one reaches.
const struct {
    const char *itsItem;
    TarvexCommand *(*itsCommand)(const KesmorWindowController *aController);
} kGameRoutes[] = {
    {"NewMaze-Size2", [](const KesmorWindowController *c) { return c->newMazeCommand(2); }},
    {"NewMaze-Size3", [](const KesmorWindowController *c) { return c->newMazeCommand(3); }},
    {"NewMaze-Size4", [](const KesmorWindowController *c) { return c->newMazeCommand(4); }},
    {"Restart", [](const KesmorWindowController *c) { return c->restartCommand(); }},
    {"Undo", [](const KesmorWindowController *c) { return c->undoCommand(); }},
    {"Redo", [](const KesmorWindowController *c) { return c->redoCommand(); }},
    {"Hint", [](const KesmorWindowController *c) { return c->hintCommand(); }},
    {"Show Ball and Goal",
        [](const KesmorWindowController *c) { return c->showBallAndGoalCommand(); }},
    {"Copy", [](const KesmorWindowController *c) { return c->copyImageCommand(); }},
    {"Save Image…", [](const KesmorWindowController *c) { return c->saveImageCommand(); }},
    {"Full Screen", [](const KesmorWindowController *c) { return c->fullScreenCommand(); }},
    {"Clear Best Times…",
        [](const KesmorWindowController *c) { return c->clearBestTimesCommand(); }},
};

TEST_F(LaunchedGame, EveryMenuItemActsThroughAConnectedSlot)
{
    int theItems = 0;
    for (QMenu *theMenu : itsDelegate->mainMenu()->findChildren<QMenu *>())
        for (QAction *theAction : theMenu->actions()) {
            if (theAction->isSeparator())
                continue;
            theItems++;
            TarvexCommand *theItem = qobject_cast<TarvexCommand *>(theAction);
            ASSERT_NE(theItem, nullptr) << qPrintable(theAction->objectName());
            EXPECT_TRUE(theItem->isConnected()) << qPrintable(theAction->objectName());
            if (auto *theWindowItem = qobject_cast<TarvexWindowCommandItem *>(theItem)) {
                TarvexCommand *theCommand = theWindowItem->commandOf(controller());
                ASSERT_NE(theCommand, nullptr) << qPrintable(theAction->objectName());
                EXPECT_TRUE(theCommand->isConnected()) << qPrintable(theAction->objectName());
                EXPECT_EQ(theCommand->parent(), controller());
            }
        }
    EXPECT_GT(theItems, 0);

    // Each Game menu item, in order, reaches its own command of the window.
    QList<QAction *> theGameItems;
    for (QAction *theAction : menuOf("Game")->actions())
        if (!theAction->isSeparator())
            theGameItems.append(theAction);
    ASSERT_EQ(theGameItems.size(), (qsizetype)std::size(kGameRoutes));
    for (size_t i = 0; i < std::size(kGameRoutes); i++) {
        const auto &r = kGameRoutes[i];
        EXPECT_EQ(theGameItems[(qsizetype)i]->objectName(), r.itsItem);
        auto *theItem = qobject_cast<TarvexWindowCommandItem *>(theGameItems[(qsizetype)i]);
        ASSERT_NE(theItem, nullptr) << r.itsItem;
        EXPECT_EQ(theItem->commandOf(controller()), r.itsCommand(controller())) << r.itsItem;
        EXPECT_NE(r.itsCommand(controller()), nullptr) << r.itsItem;
        // A controller of another kind has none of the game's commands.
        EXPECT_EQ(theItem->commandOf(nullptr), nullptr) << r.itsItem;
    }
}

// The Game menu items whose state follows the game, in this order.
const char *const kStatefulItems[] = {
    "Restart", "Undo", "Redo", "Hint", "Show Ball and Goal", "Clear Best Times…"};
// These can always act while the window is there.
const char *const kSteadyItems[] = {
    "NewMaze-Size2", "NewMaze-Size3", "NewMaze-Size4", "Copy", "Save Image…", "Full Screen"};
using Enabled = std::array<bool, std::size(kStatefulItems)>;

class CommandStates : public LaunchedGame {
protected:
    void SetUp() override
    {
        // No best times from another test.
        QFile::remove(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            + "/kesmor/kesmor.conf");
        LaunchedGame::SetUp();
    }
    bool Key(const QString &aKey) { return Xdo({"key", "--clearmodifiers", aKey}); }
    Enabled ItemsEnabled()
    {
        Enabled theState;
        for (size_t i = 0; i < theState.size(); i++)
            theState[i] = itemOf("Game", kStatefulItems[i])->isEnabled();
        return theState;
    }
    bool SteadyItemsEnabled()
    {
        for (const char *theItem : kSteadyItems)
            if (!itemOf("Game", theItem)->isEnabled())
                return false;
        return true;
    }
    // The items as the opened Game menu shows them; the menu is closed again.
    bool ItemsInTheOpenedMenu(Enabled *aState)
    {
        if (!OpenMenu("Game"))
            return false;
        *aState = ItemsEnabled();
        bool theSteady = SteadyItemsEnabled();
        return Xdo({"key", "Escape"})
            && ProcessEventsUntil([] { return QApplication::activePopupWidget() == nullptr; })
            && theSteady;
    }
    bool Settled()
    {
        return WithModel([](ModelData *md) {
            return !KeyboardMotionIsRunning(md) && md->itsSlider.itsPlacement == SliderAtNode;
        });
    }
    // A new maze with its spin stopped, the keyboard in the view.
    bool NewMaze(unsigned int aSize, unsigned int aSeed)
    {
        srandom(aSeed);
        if (!FocusGameView() || !Key("ctrl+" + QString::number(aSize)) || !ProcessEventsUntil([&] {
                return WithModel([](ModelData *md) { return md->itsMazeSize; }) == aSize;
            }))
            return false;
        WithModel([](ModelData *md) {
            md->itsAngularVelocity = {0, 0, 0};
            return 0;
        });
        return true;
    }
    std::vector<PlannedKey> Plan()
    {
        return WithModel([](ModelData *md) { return PlanKeysToGoal(*md); });
    }
    // Each planned key, waiting for its motion to end; the first ball key
    // only, with aFirstMoveOnly.
    bool PlayKeys(bool aFirstMoveOnly)
    {
        for (const PlannedKey &k : Plan()) {
            if (!Key(XdotoolKeyName(k)) || !ProcessEventsUntil([this] { return Settled(); }))
                return false;
            if (aFirstMoveOnly && !k.itsIsTurn)
                return true;
        }
        return true;
    }
    // The turns before the first ball key, then that key pressed with the
    // animation held, so the ball stays on its glide.
    bool StartAHeldGlide()
    {
        std::vector<PlannedKey> theKeys = Plan();
        size_t i = 0;
        for (; i < theKeys.size() && theKeys[i].itsIsTurn; i++)
            if (!Key(XdotoolKeyName(theKeys[i]))
                || !ProcessEventsUntil([this] { return Settled(); }))
                return false;
        if (i == theKeys.size())
            return false;
        view()->pauseAnimation();
        const BallKey theKey = theKeys[i].itsBallKey;
        return WithModel([theKey](ModelData *md) {
            HandleBallKey(md, theKey);
            return md->itsGestures.itsKeyboardMotion.itsBallIsGliding;
        });
    }
    uint32_t Cursor()
    {
        return WithModel([](ModelData *md) { return md->itsProgress.itsPathCursor; });
    }
    bool WaitForCursor(uint32_t aCursor)
    {
        return ProcessEventsUntil([&] { return Cursor() == aCursor; });
    }
    bool SetSliderDrag(bool aFlag)
    {
        return WithModel([aFlag](ModelData *md) {
            md->itsGestures.itsDragInProgress = aFlag;
            md->itsGestures.itsDragType = DragSlider;
            return true;
        });
    }
};

TEST_F(CommandStates, WhichItemsCanActFollowsTheGame)
{
    const struct {
        const char *itsName;
        std::function<bool()> itsStep;
        Enabled itsEnabled;  // in the order of kStatefulItems
        // The game tells of the change, so the closed menu's items (which
        // decide whether a key acts) follow it too, not only the opened menu.
        bool itsIsTold;
    } theStates[] = {
        {"before the first maze", [] { return true; }, {false, false, false, false, false, false},
            true},
        {"a new maze", [this] { return NewMaze(3, 6); }, {false, false, false, true, true, false},
            true},
        {"a glide from the first node", [this] { return StartAHeldGlide(); },
            {false, true, false, true, true, false}, true},
        {"the glide landed",
            [this] {
                view()->resumeAnimation();
                return ProcessEventsUntil([this] { return Settled(); });
            },
            {true, true, false, true, true, false}, true},
        {"that move undone", [this] { return Key("ctrl+z") && WaitForCursor(0); },
            {true, false, true, true, true, false}, true},
        {"the ball dragged with the mouse", [this] { return SetSliderDrag(true); },
            {true, false, false, false, true, false}, false},
        {"the drag over", [this] { return SetSliderDrag(false); },
            {true, false, true, true, true, false}, false},
        {"a new maze solved without help", [this] { return NewMaze(2, 5) && PlayKeys(false); },
            {true, true, false, false, true, true}, true},
    };
    for (const auto &s : theStates) {
        SCOPED_TRACE(s.itsName);
        ASSERT_TRUE(s.itsStep());
        if (s.itsIsTold) {
            EXPECT_TRUE(ProcessEventsUntil([&] { return ItemsEnabled() == s.itsEnabled; }));
        }
        Enabled theShown {};
        ASSERT_TRUE(ItemsInTheOpenedMenu(&theShown));
        EXPECT_EQ(theShown, s.itsEnabled);
        EXPECT_TRUE(SteadyItemsEnabled());
    }
}

// A drag of the ball starts without a word to the menus: the Redo item still
// looks ready, but its key, asked again as it arrives, does nothing.
TEST_F(CommandStates, AKeyArrivingDuringADragOfTheBallDoesNothing)
{
    ASSERT_TRUE(NewMaze(3, 6));
    ASSERT_TRUE(PlayKeys(true));
    ASSERT_TRUE(Key("ctrl+z"));
    ASSERT_TRUE(ProcessEventsUntil([this] { return itemOf("Game", "Redo")->isEnabled(); }));
    const uint32_t theCursor = Cursor();

    ASSERT_TRUE(SetSliderDrag(true));
    ProcessEventsFor(100);
    ASSERT_TRUE(itemOf("Game", "Redo")->isEnabled());
    ASSERT_TRUE(Key("ctrl+shift+z"));
    // Refused, the item shows what it found.
    ASSERT_TRUE(ProcessEventsUntil([this] { return !itemOf("Game", "Redo")->isEnabled(); }));
    EXPECT_EQ(Cursor(), theCursor);

    ASSERT_TRUE(SetSliderDrag(false));
    ASSERT_TRUE(OpenMenu("Game"));
    EXPECT_TRUE(itemOf("Game", "Redo")->isEnabled());
    ASSERT_TRUE(ChooseItem("Game", "Redo"));
    EXPECT_TRUE(WaitForCursor(theCursor + 1));
}

// The Help menu is the help pages' table: one item per row in its order,
// a separator where a row starts a group, each showing its row's page.
TEST_F(LaunchedGame, TheHelpMenuIsThePagesTable)
{
    std::span<const HelpPageInfo> thePages = itsDelegate->helpPages();
    ASSERT_FALSE(thePages.empty());
    QList<QAction *> theActions = menuOf("Help")->actions();
    qsizetype a = 0;
    for (size_t i = 0; i < thePages.size(); i++) {
        SCOPED_TRACE(i);
        if (thePages[i].itsStartsGroup) {
            ASSERT_LT(a, theActions.size());
            EXPECT_TRUE(theActions[a++]->isSeparator());
        }
        ASSERT_LT(a, theActions.size());
        QAction *theItem = theActions[a++];
        EXPECT_EQ(theItem->objectName(), QString::fromUtf16(thePages[i].itsTitleKey));
        EXPECT_EQ(theItem->shortcuts().isEmpty(), i != 0) << "the help key is the first page's";
        theItem->trigger();
        EXPECT_EQ(itsDelegate->helpPage(), &thePages[i]);
        EXPECT_TRUE(itsDelegate->helpView()->source().toLocalFile().contains(
            QString::fromUtf16(thePages[i].itsFileStem)));
    }
    EXPECT_EQ(a, theActions.size()) << "no item without its row";
}

}  // namespace
