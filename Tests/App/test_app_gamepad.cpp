// SPDX-License-Identifier: GPL-3.0-or-later
// The game with a gamepad alone, through the real window: SDL's virtual
// pad, seen by the game as any pad SDL knows. Back with X, Y or B for a new
// maze, A to square it up, the d-pad, the left stick and the shoulders
// walk the ball to the goal, the right stick turns; a rumble when it is
// solved, with its own setting; Start shows and hides the help; a pad
// unplugged during a glide and plugged in again.
#include "AppSupport.h"
#include "KeyPlanner.h"
#include "VirtualPad.h"

#include "KesmorGamepadPlay.h"
#include "KesmorMouse.h"
#include "TarvexAudio.h"
#include "TarvexUserDefaults.h"

#include <memory>

namespace {

// Plays the launched game through a virtual gamepad and checks the outcome in the game's model,
// windows and settings. A test plugs the pad in, starts a maze of a known size and seed, squares
// it up and then gives it planned moves. Input goes in two steps: the helpers set a button or axis
// on the virtual pad, then pump the game's gamepads so that the game reads it. A key plan is made
// from the squared-up maze, so NewMaze(), SquareUp() and the planning must run in that order.
class GamepadGame : public LaunchedGame {
protected:
    void SetUp() override
    {
        LaunchedGame::SetUp();
        // Pad play is ignored while the game window is not active, so a test that began earlier
        // could lose its first buttons.
        ASSERT_TRUE(ProcessEventsUntil([this] { return window()->isActiveWindow(); }));
        ASSERT_TRUE(pads().isStarted());
    }
    void TearDown() override
    {
        // The pad goes first, while the game that may still have it open is running.
        itsPad.reset();
        LaunchedGame::TearDown();
    }

    TarvexGamepads &pads() { return itsDelegate->gamepadPlay()->gamepads(); }

    // Plugs a virtual pad in and waits until the game has it.
    bool Plug(bool aHasRumble = true)
    {
        // The new pad is built before reset() destroys the one held from an earlier plugging, so
        // its ID is read afresh below.
        itsPad.reset(new VirtualPad(aHasRumble));
        if (!itsPad->isPlugged())
            return false;
        const SDL_JoystickID thePad = itsPad->instanceID();
        return ProcessEventsUntil([&] {
            pads().pumpEvents();
            for (int32_t p : pads().pads())
                if (p == thePad)
                    return true;
            return false;
        });
    }
    bool Unplug()
    {
        // The ID is taken before the pad goes, because the wait has to know which pad must leave
        // the game's list. The object itself stays in itsPad. Needs an earlier Plug().
        const SDL_JoystickID thePad = itsPad->instanceID();
        itsPad->unplug();
        return ProcessEventsUntil([&] {
            pads().pumpEvents();
            for (int32_t p : pads().pads())
                if (p == thePad)
                    return false;
            return true;
        });
    }
    // The state is read at the next pump, as a device node's event would start it.
    bool Press(SDL_GameControllerButton aButton, bool aDown)
    {
        if (!itsPad->press(aButton, aDown))
            return false;
        pads().pumpEvents();
        ProcessEventsFor(10);
        return true;
    }
    bool Tap(SDL_GameControllerButton aButton)
    {
        // Down and up are pumped separately, so the game sees the button held and then released;
        // set together before one pump, the press could go unseen.
        return Press(aButton, true) && Press(aButton, false);
    }
    bool Push(SDL_GameControllerAxis anAxis, int16_t aValue)
    {
        if (!itsPad->move(anAxis, aValue) || !itsPad->move(anAxis, aValue))
            return false;
        pads().pumpEvents();
        ProcessEventsFor(10);
        // Back to the centre within the same call: a stick left pushed would still count as held
        // when the next move is given.
        if (!itsPad->move(anAxis, 0))
            return false;
        pads().pumpEvents();
        ProcessEventsFor(10);
        return true;
    }

    bool AtRest()
    {
        // Both conditions count: a ball between two nodes is not at rest even when no keyboard
        // motion is running.
        return WithModel([](ModelData *md) {
            return !KeyboardMotionIsRunning(md) && md->itsSlider.itsPlacement == SliderAtNode;
        });
    }
    bool NewMaze(unsigned int aSize, unsigned int aSeed)
    {
        // Seeded just before the buttons, so that what the new maze draws from random() is the
        // same in each run.
        srandom(aSeed);
        const SDL_GameControllerButton theButtons[] = {
            SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_B};
        // Back is held around the tap. Size 2 picks X, 3 picks Y and 4 picks B; another size would
        // index outside the table.
        if (!Press(SDL_CONTROLLER_BUTTON_BACK, true) || !Tap(theButtons[aSize - 2])
            || !Press(SDL_CONTROLLER_BUTTON_BACK, false))
            return false;
        // The wait sees the size alone, so a caller asks for a size the game does not have yet.
        return ProcessEventsUntil(
            [&] { return WithModel([](ModelData *md) { return md->itsMazeSize; }) == aSize; });
    }
    bool SquareUp()
    {
        // Waits for the turn to end, since a plan made in the middle of it would start from a
        // passing orientation.
        return Tap(SDL_CONTROLLER_BUTTON_A) && ProcessEventsUntil([this] {
            return WithModel([](ModelData *md) { return !KeyboardMotionIsRunning(md); });
        });
    }

    // One planned key as the pad gives it: the turns by the right stick, the
    // arrows by the d-pad or (every other one) the left stick, w by the shoulders.
    bool Give(const PlannedKey &k, size_t anIndex)
    {
        if (k.itsIsTurn) {
            // Both tables are indexed by the turn key, two keys to an axis: turn key 1 is the
            // right stick's X at 32767, turn key 2 its Y at -32768.
            const SDL_GameControllerAxis theAxes[] = {SDL_CONTROLLER_AXIS_RIGHTX,
                SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_RIGHTY};
            const int16_t theValues[] = {-32768, 32767, -32768, 32767};
            return Push(theAxes[k.itsTurnKey], theValues[k.itsTurnKey]);
        }
        // The stick serves just the four arrow keys, at odd indexes: ball key 0 as move 3 pushes
        // left X to -30000, as move 2 it taps the d-pad's left. An index of 0 therefore forces the
        // buttons.
        if (k.itsBallKey <= BallKeyDown && anIndex % 2 == 1) {
            const SDL_GameControllerAxis theAxes[] = {SDL_CONTROLLER_AXIS_LEFTX,
                SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_AXIS_LEFTY};
            const int16_t theValues[] = {-30000, 30000, -30000, 30000};
            return Push(theAxes[k.itsBallKey], theValues[k.itsBallKey]);
        }
        // Indexed by the ball key: 0 to 3 are the d-pad, 4 and 5 the shoulders.
        const SDL_GameControllerButton theButtons[] = {SDL_CONTROLLER_BUTTON_DPAD_LEFT,
            SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_UP,
            SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
            SDL_CONTROLLER_BUTTON_LEFTSHOULDER};
        return Tap(theButtons[k.itsBallKey]);
    }

    void PlayToTheGoal()
    {
        // Planned once, then checked move by move against the node the plan expects, so a wrong
        // step fails where it happens. A failed ASSERT leaves just this method; callers must test
        // HasFatalFailure() before going on.
        std::vector<PlannedKey> theKeys =
            WithModel([](ModelData *md) { return PlanKeysToGoal(*md); });
        ASSERT_FALSE(theKeys.empty());
        for (size_t i = 0; i < theKeys.size(); i++) {
            const PlannedKey &k = theKeys[i];
            ASSERT_FALSE(WithModel([](ModelData *md) { return md->itsMazeIsSolved; }))
                << "solved before the goal, move " << i;
            ASSERT_TRUE(Give(k, i));
            // The next key waits for the glide or turn to end on the planned node. Turns are
            // checked too, against the node their plan entry gives.
            ASSERT_TRUE(ProcessEventsUntil([&] {
                return WithModel([&](ModelData *md) {
                    return !KeyboardMotionIsRunning(md)
                        && md->itsSlider.itsPlacement == SliderAtNode
                        && SameNode(md->itsSlider.itsNode, k.itsBallAfter);
                });
            })) << "move "
                << i << " of " << theKeys.size();
        }
    }
    QAction *rumbleItem() const { return itemOf("Kesmor", "Gamepad Rumble"); }
    // The application menu shown and closed again, its items updated as for
    // the player; without a click, so that no helper process is started
    // (ThreadSanitizer stops a forked child that starts threads).
    bool ShowApplicationMenu()
    {
        QMenu *theMenu = menuOf("Kesmor");
        theMenu->popup(window()->mapToGlobal(QPoint(10, 10)));
        if (!ProcessEventsUntil([theMenu] { return QApplication::activePopupWidget() == theMenu; }))
            return false;
        theMenu->close();
        return ProcessEventsUntil([] { return QApplication::activePopupWidget() == nullptr; });
    }

    // Null until the first Plug(), and kept after Unplug().
    std::unique_ptr<VirtualPad> itsPad;
};

TEST_F(GamepadGame, EachSizeIsSolvedWithThePadAloneAndTheSolveRumbles)
{
    ASSERT_TRUE(Plug());
    // Sound effects off: the rumble has its own setting.
    itsDelegate->commandSoundEffects(false);
    const struct {
        unsigned int itsSize, itsSeed;
    } theGames[] = {{2, 5}, {3, 6}, {4, 7}};
    int theRumbles = itsPad->rumbles();
    for (const auto &theGame : theGames) {
        ASSERT_TRUE(NewMaze(theGame.itsSize, theGame.itsSeed)) << "size " << theGame.itsSize;
        ASSERT_TRUE(SquareUp());
        PlayToTheGoal();
        if (HasFatalFailure())
            return;
        EXPECT_TRUE(WithModel([](ModelData *md) { return md->itsMazeIsSolved; }));
        // The rumble may come a little after the model says solved, hence the wait for exactly one
        // more than before.
        EXPECT_TRUE(ProcessEventsUntil([&] { return itsPad->rumbles() == theRumbles + 1; }))
            << "size " << theGame.itsSize;
        theRumbles = itsPad->rumbles();
    }
    // Time for a late second rumble to show itself.
    ProcessEventsFor(400);
    EXPECT_EQ(itsPad->rumbles(), theRumbles) << "one rumble a solve";
    itsDelegate->commandSoundEffects(true);
}

TEST_F(GamepadGame, ALoneNewMazeButtonDoesNotEndTheGame)
{
    ASSERT_TRUE(Plug());
    ASSERT_TRUE(NewMaze(3, 11));
    // If these acted without Back, the last of them, B, would leave a maze of size 4 instead of 3.
    for (SDL_GameControllerButton b :
        {SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_B})
        ASSERT_TRUE(Tap(b));
    ProcessEventsFor(200);
    EXPECT_EQ(WithModel([](ModelData *md) { return md->itsMazeSize; }), 3u);
}

TEST_F(GamepadGame, TheRumbleSettingSilencesItAndWaitsForAPadThatCanRumble)
{
    ASSERT_NE(rumbleItem(), nullptr);
    // The item's state is brought up to date as the menu opens, so the menu is shown again after a
    // change of pad and before the state is read.
    ASSERT_TRUE(ShowApplicationMenu());
    EXPECT_FALSE(rumbleItem()->isEnabled()) << "no pad";

    ASSERT_TRUE(Plug(false));
    ASSERT_TRUE(ShowApplicationMenu());
    EXPECT_FALSE(rumbleItem()->isEnabled()) << "a pad without rumble";
    // Out before the next pad goes in, so that the item's state depends on one pad at a time.
    ASSERT_TRUE(Unplug());

    ASSERT_TRUE(Plug(true));
    ASSERT_TRUE(ShowApplicationMenu());
    ASSERT_TRUE(rumbleItem()->isEnabled());
    EXPECT_TRUE(rumbleItem()->isChecked());
    rumbleItem()->trigger();
    EXPECT_FALSE(itsDelegate->gamepadPlay()->rumbleIsOn());
    EXPECT_FALSE(GetUserPrefBool(u"gamepad rumble")) << "kept for the next start";
    ASSERT_TRUE(ShowApplicationMenu());
    EXPECT_FALSE(rumbleItem()->isChecked());

    ASSERT_TRUE(NewMaze(2, 5));
    ASSERT_TRUE(SquareUp());
    PlayToTheGoal();
    if (HasFatalFailure())
        return;
    ProcessEventsFor(500);
    // This pad was plugged in during this test, so its count starts at none and any rumble at the
    // solve would show.
    EXPECT_EQ(itsPad->rumbles(), 0);
    // The choice is a stored preference, so it is turned back on.
    itsDelegate->commandGamepadRumble(true);
}

TEST_F(GamepadGame, StartShowsAndHidesTheHelp)
{
    ASSERT_TRUE(Plug());
    ASSERT_TRUE(Tap(SDL_CONTROLLER_BUTTON_START));
    ASSERT_TRUE(ProcessEventsUntil([this] {
        return itsDelegate->helpWindow() != nullptr && itsDelegate->helpWindow()->isVisible();
    }));
    EXPECT_EQ(itsDelegate->helpPage(), &itsDelegate->helpPages()[0]);
    ASSERT_TRUE(Tap(SDL_CONTROLLER_BUTTON_START));
    EXPECT_TRUE(ProcessEventsUntil([this] { return !itsDelegate->helpWindow()->isVisible(); }));
}

TEST_F(GamepadGame, APadUnpluggedDuringAGlideLeavesTheBallOnANodeAndCanComeBack)
{
    ASSERT_TRUE(Plug());
    ASSERT_TRUE(NewMaze(4, 7));
    ASSERT_TRUE(SquareUp());
    std::vector<PlannedKey> theKeys = WithModel([](ModelData *md) { return PlanKeysToGoal(*md); });
    // The test needs the first ball key and the key after it.
    ASSERT_GT(theKeys.size(), 2u);
    size_t theFirstBall = 0;
    // The leading turns are played out first, so that the next key is one that moves the ball.
    while (theKeys[theFirstBall].itsIsTurn)
        ASSERT_TRUE(Give(theKeys[theFirstBall++], 0));
    ASSERT_TRUE(ProcessEventsUntil([this] { return AtRest(); }));

    // Held: the glide starts, and the pad goes before the button comes up.
    const SDL_GameControllerButton theButtons[] = {SDL_CONTROLLER_BUTTON_DPAD_LEFT,
        SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_CONTROLLER_BUTTON_DPAD_UP,
        SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
        SDL_CONTROLLER_BUTTON_LEFTSHOULDER};
    ASSERT_TRUE(Press(theButtons[theKeys[theFirstBall].itsBallKey], true));
    // Checked right after the press, while the glide is still under way; otherwise the unplugging
    // would prove nothing about it.
    ASSERT_TRUE(WithModel(
        [](ModelData *md) { return md->itsGestures.itsKeyboardMotion.itsBallIsGliding; }));
    ASSERT_TRUE(Unplug());
    // A negative time means that no repeat is due.
    EXPECT_LT(PadNextRepeat(&itsDelegate->gamepadPlay()->play()), 0.0) << "nothing held";
    ASSERT_TRUE(ProcessEventsUntil([this] { return AtRest(); }));
    const MazePoint theNode = WithModel([](ModelData *md) { return md->itsSlider.itsNode; });
    // The glide already begun runs to its end without the pad, on the node planned for that key.
    EXPECT_TRUE(SameNode(theNode, theKeys[theFirstBall].itsBallAfter));
    // No repeat walks on after the pad has gone.
    ProcessEventsFor(1000);
    EXPECT_TRUE(AtRest());
    EXPECT_TRUE(SameNode(WithModel([](ModelData *md) { return md->itsSlider.itsNode; }), theNode));

    // Plugged in again, the pad plays on.
    ASSERT_TRUE(Plug());
    // The ball stands where the plan left it, so the plan's next key is still valid.
    ASSERT_TRUE(Give(theKeys[theFirstBall + 1], 0));
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return AtRest()
            && SameNode(WithModel([](ModelData *md) { return md->itsSlider.itsNode; }),
                theKeys[theFirstBall + 1].itsBallAfter);
    }));
}

TEST_F(GamepadGame, APadMovesNothingWhileTheGameWindowIsNotActive)
{
    ASSERT_TRUE(Plug());
    ASSERT_TRUE(NewMaze(3, 9));
    ASSERT_TRUE(SquareUp());
    QWidget theOther;
    theOther.setGeometry(50, 50, 200, 100);
    theOther.show();
    theOther.activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([&] { return theOther.isActiveWindow(); }));
    // Taken once the other window is active, and compared exactly below, since the stick must not
    // turn the view at all.
    const Isometry theBefore = WithModel([](ModelData *md) { return md->itsOrientation; });
    ASSERT_TRUE(Push(SDL_CONTROLLER_AXIS_RIGHTX, 32767));
    ASSERT_TRUE(Tap(SDL_CONTROLLER_BUTTON_DPAD_UP));
    ProcessEventsFor(300);
    EXPECT_FALSE(WithModel([](ModelData *md) { return KeyboardMotionIsRunning(md); }));
    const Isometry theAfter = WithModel([](ModelData *md) { return md->itsOrientation; });
    EXPECT_EQ(theBefore.a, theAfter.a);
    EXPECT_EQ(theBefore.b, theAfter.b);
    // Back in the game window, the same push turns the maze.
    window()->activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([this] { return window()->isActiveWindow(); }));
    ASSERT_TRUE(Push(SDL_CONTROLLER_AXIS_RIGHTX, 32767));
    // Shows that the push was strong enough to turn the view, so its lack of effect before came
    // from the inactive window.
    EXPECT_TRUE(WithModel(
        [](ModelData *md) { return md->itsGestures.itsKeyboardMotion.itsViewIsTurning; }));
}

}  // namespace
