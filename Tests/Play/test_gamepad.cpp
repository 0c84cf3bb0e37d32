// SPDX-License-Identifier: GPL-3.0-or-later
// The gamepad's mapping, without SDL or a window: which move each button and
// stick makes, the deliberate chord for a new maze, the keys' repeat while a
// ball control is held, the sticks' dead zone, several pads as one, a pad
// that goes while it holds a move; and the rumble a solved maze asks for.
#include "KesmorGamepad.h"
#include "KesmorProgress.h"
#include "KesmorSlider.h"
#include "TarvexRumble.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

bool IsBall(const PadAction &a, BallKey k)
{
    return a.itsKind == PadActionBall && a.itsBallKey == k;
}

TEST(Gamepad, EachButtonMakesTheMoveOfItsKeyAndOnlyOnThePress)
{
    const struct {
        PadButton itsButton;
        PadActionKind itsKind;
        BallKey itsBallKey;
    } theCases[] = {
        {PadButtonDpadLeft, PadActionBall, BallKeyLeft},
        {PadButtonDpadRight, PadActionBall, BallKeyRight},
        {PadButtonDpadUp, PadActionBall, BallKeyUp},
        {PadButtonDpadDown, PadActionBall, BallKeyDown},
        {PadButtonRightShoulder, PadActionBall, BallKeyUpInW},
        {PadButtonLeftShoulder, PadActionBall, BallKeyDownInW},
        {PadButtonA, PadActionSnap, BallKeyLeft},
        {PadButtonStart, PadActionHelp, BallKeyLeft},
        // Alone, the new-maze buttons do nothing: a stray press loses no game.
        {PadButtonX, PadActionNone, BallKeyLeft},
        {PadButtonY, PadActionNone, BallKeyLeft},
        {PadButtonB, PadActionNone, BallKeyLeft},
        {PadButtonBack, PadActionNone, BallKeyLeft},
        {PadButtonGuide, PadActionNone, BallKeyLeft},
    };
    for (const auto &c : theCases) {
        GamepadPlay thePlay;
        const PadAction theDown = PadButtonChanged(&thePlay, 7, c.itsButton, true, 1.0);
        EXPECT_EQ(theDown.itsKind, c.itsKind) << "button " << c.itsButton;
        if (c.itsKind == PadActionBall) {
            EXPECT_EQ(theDown.itsBallKey, c.itsBallKey) << "button " << c.itsButton;
        }
        EXPECT_EQ(PadButtonChanged(&thePlay, 7, c.itsButton, true, 1.1).itsKind, PadActionNone)
            << "a repeated report of the same press, button " << c.itsButton;
        EXPECT_EQ(PadButtonChanged(&thePlay, 7, c.itsButton, false, 1.2).itsKind, PadActionNone)
            << "release, button " << c.itsButton;
    }
}

TEST(Gamepad, BackHeldWithXYOrBAsksForANewMazeOfSize234)
{
    const struct {
        PadButton itsButton;
        unsigned int itsSize;
    } theCases[] = {{PadButtonX, 2}, {PadButtonY, 3}, {PadButtonB, 4}};
    for (const auto &c : theCases) {
        GamepadPlay thePlay;
        PadButtonChanged(&thePlay, 1, PadButtonBack, true, 0.0);
        const PadAction a = PadButtonChanged(&thePlay, 1, c.itsButton, true, 0.1);
        EXPECT_EQ(a.itsKind, PadActionNewMaze);
        EXPECT_EQ(a.itsMazeSize, c.itsSize);
        // Back let go first: the button alone again does nothing.
        PadButtonChanged(&thePlay, 1, c.itsButton, false, 0.2);
        PadButtonChanged(&thePlay, 1, PadButtonBack, false, 0.3);
        EXPECT_EQ(PadButtonChanged(&thePlay, 1, c.itsButton, true, 0.4).itsKind, PadActionNone);
    }
    // Back on one pad and X on another are one player's chord.
    GamepadPlay thePlay;
    PadButtonChanged(&thePlay, 1, PadButtonBack, true, 0.0);
    EXPECT_EQ(PadButtonChanged(&thePlay, 2, PadButtonX, true, 0.1).itsMazeSize, 2u);
}

TEST(Gamepad, AHeldBallControlRepeatsAsAHeldKeyAndStopsAtItsRelease)
{
    GamepadPlay thePlay;
    thePlay.itsRepeatDelay = 0.5;
    thePlay.itsRepeatInterval = 0.1;
    EXPECT_LT(PadNextRepeat(&thePlay), 0.0);
    EXPECT_TRUE(IsBall(PadButtonChanged(&thePlay, 1, PadButtonDpadUp, true, 10.0), BallKeyUp));
    EXPECT_DOUBLE_EQ(PadNextRepeat(&thePlay), 10.5);
    EXPECT_EQ(PadRepeat(&thePlay, 10.4).itsKind, PadActionNone) << "before the delay";
    EXPECT_TRUE(IsBall(PadRepeat(&thePlay, 10.5), BallKeyUp));
    EXPECT_DOUBLE_EQ(PadNextRepeat(&thePlay), 10.6);
    EXPECT_TRUE(IsBall(PadRepeat(&thePlay, 10.6), BallKeyUp));
    // A late timer makes one move, not the missed ones.
    EXPECT_TRUE(IsBall(PadRepeat(&thePlay, 12.0), BallKeyUp));
    EXPECT_EQ(PadRepeat(&thePlay, 12.0).itsKind, PadActionNone);
    // The later press repeats; letting the earlier one go does not stop it.
    EXPECT_TRUE(
        IsBall(PadButtonChanged(&thePlay, 1, PadButtonRightShoulder, true, 13.0), BallKeyUpInW));
    PadButtonChanged(&thePlay, 1, PadButtonDpadUp, false, 13.1);
    EXPECT_TRUE(IsBall(PadRepeat(&thePlay, 13.5), BallKeyUpInW));
    PadButtonChanged(&thePlay, 1, PadButtonRightShoulder, false, 13.6);
    EXPECT_LT(PadNextRepeat(&thePlay), 0.0);
    EXPECT_EQ(PadRepeat(&thePlay, 20.0).itsKind, PadActionNone);
    // The snap and the turn never repeat.
    PadButtonChanged(&thePlay, 1, PadButtonA, true, 21.0);
    EXPECT_LT(PadNextRepeat(&thePlay), 0.0);
    PadAxisChanged(&thePlay, 1, PadAxisRightX, 32767, 21.0);
    EXPECT_LT(PadNextRepeat(&thePlay), 0.0);
}

TEST(Gamepad, TheLeftStickPastItsDeadZoneIsAHeldArrow)
{
    const struct {
        int32_t x, y;
        int itsKey;  // −1: none
    } theCases[] = {
        {0, 0, -1},
        {kPadStickPress - 1, 0, -1},
        {0, -(kPadStickPress - 1), -1},
        {kPadStickPress, 0, BallKeyRight},
        {-32768, 0, BallKeyLeft},
        {0, -32768, BallKeyUp},  // y grows downwards
        {0, 32767, BallKeyDown},
        {20000, -25000, BallKeyUp},  // the larger axis decides
        {-25000, 20000, BallKeyLeft},
    };
    for (const auto &c : theCases) {
        GamepadPlay thePlay;
        PadAxisChanged(&thePlay, 3, PadAxisLeftX, c.x, 1.0);
        PadAction a = PadAxisChanged(&thePlay, 3, PadAxisLeftY, c.y, 1.0);
        if (c.x != 0 && a.itsKind == PadActionNone) {
            // The x alone may already have pointed the stick.
            GamepadPlay theOther;
            PadAxisChanged(&theOther, 3, PadAxisLeftY, c.y, 1.0);
            a = PadAxisChanged(&theOther, 3, PadAxisLeftX, c.x, 1.0);
        }
        if (c.itsKey < 0) {
            EXPECT_EQ(a.itsKind, PadActionNone) << c.x << "," << c.y;
            continue;
        }
        EXPECT_TRUE(IsBall(a, static_cast<BallKey>(c.itsKey))) << c.x << "," << c.y;
    }

    // Held: it repeats; back inside the release line it stops; in between it holds.
    GamepadPlay thePlay;
    ASSERT_TRUE(IsBall(PadAxisChanged(&thePlay, 3, PadAxisLeftX, 30000, 0.0), BallKeyRight));
    EXPECT_EQ(PadAxisChanged(&thePlay, 3, PadAxisLeftX, kPadStickRelease + 1, 0.1).itsKind,
        PadActionNone);
    EXPECT_GT(PadNextRepeat(&thePlay), 0.0) << "still held between the two lines";
    PadAxisChanged(&thePlay, 3, PadAxisLeftX, kPadStickRelease - 1, 0.2);
    EXPECT_LT(PadNextRepeat(&thePlay), 0.0);
    EXPECT_EQ(
        PadAxisChanged(&thePlay, 3, PadAxisLeftX, kPadStickPress - 1, 0.3).itsKind, PadActionNone)
        << "pushed out again, but not past the press line";
    // Swung round without the dead zone between: a new direction, a new move.
    ASSERT_TRUE(IsBall(PadAxisChanged(&thePlay, 3, PadAxisLeftX, 30000, 1.0), BallKeyRight));
    EXPECT_TRUE(IsBall(PadAxisChanged(&thePlay, 3, PadAxisLeftY, 32000, 1.1), BallKeyDown));
    EXPECT_EQ(PadAxisChanged(&thePlay, 3, PadAxisLeftX, 0, 1.2).itsKind, PadActionNone);
    // The triggers move nothing.
    EXPECT_EQ(PadAxisChanged(&thePlay, 3, PadAxisTriggerLeft, 32767, 2.0).itsKind, PadActionNone);
}

TEST(Gamepad, TheRightStickTurnsOnceEachPush)
{
    const struct {
        PadAxis itsAxis;
        int32_t itsValue;
        TurnKey itsTurn;
    } theCases[] = {
        {PadAxisRightX, -32768, TurnKeyLeft},
        {PadAxisRightX, 32767, TurnKeyRight},
        {PadAxisRightY, -32768, TurnKeyUp},
        {PadAxisRightY, 32767, TurnKeyDown},
    };
    for (const auto &c : theCases) {
        GamepadPlay thePlay;
        const PadAction a = PadAxisChanged(&thePlay, 1, c.itsAxis, c.itsValue, 0.0);
        EXPECT_EQ(a.itsKind, PadActionTurn);
        EXPECT_EQ(a.itsTurnKey, c.itsTurn);
        EXPECT_EQ(
            PadAxisChanged(&thePlay, 1, c.itsAxis, c.itsValue / 2 + c.itsValue / 4, 0.1).itsKind,
            PadActionNone)
            << "held, it does not turn again";
        PadAxisChanged(&thePlay, 1, c.itsAxis, 0, 0.2);
        EXPECT_EQ(PadAxisChanged(&thePlay, 1, c.itsAxis, c.itsValue, 0.3).itsTurnKey, c.itsTurn)
            << "pushed again";
        EXPECT_EQ(thePlay.itsPads[1].itsLeftDirection, -1);
    }
}

TEST(Gamepad, SeveralPadsActAsOneAndAPadThatGoesLetsGoOfWhatItHeld)
{
    GamepadPlay thePlay;
    ASSERT_TRUE(IsBall(PadButtonChanged(&thePlay, 1, PadButtonDpadLeft, true, 0.0), BallKeyLeft));
    // The same button on a second pad is the same button still held.
    EXPECT_EQ(PadButtonChanged(&thePlay, 2, PadButtonDpadLeft, true, 0.1).itsKind, PadActionNone);
    EXPECT_EQ(PadButtonChanged(&thePlay, 1, PadButtonDpadLeft, false, 0.2).itsKind, PadActionNone);
    EXPECT_GT(PadNextRepeat(&thePlay), 0.0) << "the second pad holds it";
    PadRemoved(&thePlay, 2);
    EXPECT_LT(PadNextRepeat(&thePlay), 0.0) << "gone with the pad that held it";
    EXPECT_FALSE(PadButtonIsDown(&thePlay, PadButtonDpadLeft));

    // A stick held on a pad that goes.
    ASSERT_TRUE(IsBall(PadAxisChanged(&thePlay, 4, PadAxisLeftY, -32768, 1.0), BallKeyUp));
    PadRemoved(&thePlay, 5);  // another pad: no change
    EXPECT_GT(PadNextRepeat(&thePlay), 0.0);
    PadRemoved(&thePlay, 4);
    EXPECT_LT(PadNextRepeat(&thePlay), 0.0);

    // A button the gone pad held with another pad still holding it stays held.
    PadButtonChanged(&thePlay, 1, PadButtonDpadDown, true, 2.0);
    PadButtonChanged(&thePlay, 2, PadButtonDpadDown, true, 2.0);
    PadRemoved(&thePlay, 1);
    EXPECT_GT(PadNextRepeat(&thePlay), 0.0);
    PadReleaseAll(&thePlay);
    EXPECT_LT(PadNextRepeat(&thePlay), 0.0);
    EXPECT_FALSE(PadButtonIsDown(&thePlay, PadButtonDpadDown));
}

std::vector<uint32_t> gRumbles;
void RecordRumble(uint32_t aMilliseconds)
{
    gRumbles.push_back(aMilliseconds);
}

TEST(Gamepad, ASolvedMazeAsksForOneShortRumble)
{
    SetRumblePlayer(RecordRumble);
    gRumbles.clear();
    std::unique_ptr<ModelData> md(new ModelData());
    md->itsSlider.itsPlacement = SliderAtNode;
    md->itsGoal = {1, 1, 1, 1};
    md->itsSlider.itsNode = {1, 1, 1, 0};
    SolveIfBallIsOnGoal(md.get());
    EXPECT_TRUE(gRumbles.empty()) << "not on the goal";
    md->itsSlider.itsNode = md->itsGoal;
    SolveIfBallIsOnGoal(md.get());
    SolveIfBallIsOnGoal(md.get());
    ASSERT_EQ(gRumbles.size(), 1u);
    EXPECT_EQ(gRumbles[0], kSolvedRumbleMilliseconds);
    EXPECT_GT(gRumbles[0], 0u);
    EXPECT_LE(gRumbles[0], 500u) << "short";
    SetRumblePlayer(nullptr);
}

}  // namespace
