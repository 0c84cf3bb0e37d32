// SPDX-License-Identifier: GPL-3.0-or-later
// A game's progress: moves counted as the ball passes edges (mouse and keys),
// undo and redo along the nodes it went through, restart, the hint's next
// track on a hand-made tree, and the clock on a scripted time.
#include "KesmorKeyboard.h"
#include "KesmorProgress.h"
#include "KesmorSimulation.h"
#include "PlayerSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

namespace {

// A chain on the 3⁴ grid with a side branch, the ball at its start and the
// goal at its end:
//   (0,0,0,0) -x- (1,0,0,0) -y- (1,1,0,0) -w- (1,1,0,1) = goal
//                              (1,1,0,0) -z- (1,1,1,0)   a dead end
class Progress : public ::testing::Test {
protected:
    void SetUp() override
    {
        md = MakeMazeWithoutEdges();
        AddMazeEdge(md.get(), {0, 0, 0, 0}, 0);
        AddMazeEdge(md.get(), {1, 0, 0, 0}, 1);
        AddMazeEdge(md.get(), {1, 1, 0, 0}, 3);
        AddMazeEdge(md.get(), {1, 1, 0, 0}, 2);
        md->itsGoal = {1, 1, 0, 1};
        md->itsSlider = {SliderAtNode, {0, 0, 0, 0}, 0, {}, 0.0f};
        md->itsMazeIsSolved = false;
        SimulationEnd(md.get());
        ResetProgress(md.get());
    }

    // The ball moved along one edge and released, as the mouse's drag and
    // release leave it.
    void Step(unsigned int d, bool aForward)
    {
        ASSERT_TRUE(PutSliderOnEdge(&md->itsSlider, d, aForward));
        md->itsSlider.itsDistance = aForward ? 1.0f : 0.0f;
        ReleaseSlider(md.get());
    }

    bool BallAt(MazePoint p) const
    {
        return md->itsSlider.itsPlacement == SliderAtNode && SameNode(md->itsSlider.itsNode, p);
    }

    SoundRecorder theSounds;  // before the maze, as the game's sound is set up first
    std::unique_ptr<ModelData> md;
};

TEST_F(Progress, EachEdgePassedIsAMoveAndAReturnToTheSameNodeIsNone)
{
    Step(0, true);
    EXPECT_EQ(md->itsProgress.itsMoves, 1u);
    // Onto an edge and back to the node it left: no edge passed.
    ASSERT_TRUE(PutSliderOnEdge(&md->itsSlider, 1, true));
    md->itsSlider.itsDistance = 0.05f;
    ReleaseSlider(md.get());
    EXPECT_EQ(md->itsProgress.itsMoves, 1u);
    Step(1, true);
    Step(1, false);  // back along the same edge is a move too
    EXPECT_EQ(md->itsProgress.itsMoves, 3u);
}

TEST_F(Progress, AMouseDragAndTheKeysCountTheSameMoves)
{
    Player thePlayer(md.get());
    ASSERT_TRUE(thePlayer.DragBallTo({1, 0, 0, 0}));
    EXPECT_EQ(md->itsProgress.itsMoves, 1u);

    // A ball key glides the next edge; the move counts when it lands.
    double x = 0.0, y = 0.0;
    unsigned int d = 0;
    bool theForward = false;
    for (BallKey k :
        {BallKeyLeft, BallKeyRight, BallKeyUp, BallKeyDown, BallKeyUpInW, BallKeyDownInW}) {
        GetBallKeyMotion(k, &x, &y);
        if (ChooseSliderEdge(md.get(), x, y, &d, &theForward) && d == 1) {
            HandleBallKey(md.get(), k);
            break;
        }
    }
    ASSERT_TRUE(md->itsGestures.itsKeyboardMotion.itsBallIsGliding);
    EXPECT_EQ(md->itsProgress.itsMoves, 1u);
    for (int i = 0; i < 120 && md->itsGestures.itsKeyboardMotion.itsBallIsGliding; i++)
        AdvanceKeyboardMotion(md.get(), 1.0 / 60.0);
    EXPECT_TRUE(BallAt({1, 1, 0, 0}));
    EXPECT_EQ(md->itsProgress.itsMoves, 2u);
}

TEST_F(Progress, UndoAndRedoWalkThePathAndANewMoveDropsTheRedoSteps)
{
    Step(0, true);
    Step(1, true);
    Step(2, true);  // into the dead end
    EXPECT_FALSE(CanRedoMove(md.get()));

    ASSERT_TRUE(UndoMove(md.get()));
    EXPECT_TRUE(BallAt({1, 1, 0, 0}));
    ASSERT_TRUE(UndoMove(md.get()));
    EXPECT_TRUE(BallAt({1, 0, 0, 0}));
    EXPECT_EQ(md->itsProgress.itsMoves, 1u);
    EXPECT_TRUE(md->itsProgress.itsAssisted);

    ASSERT_TRUE(RedoMove(md.get()));
    EXPECT_TRUE(BallAt({1, 1, 0, 0}));
    EXPECT_EQ(md->itsProgress.itsMoves, 2u);
    EXPECT_TRUE(CanRedoMove(md.get()));  // the dead end is still ahead

    Step(3, true);  // a new move: toward the goal instead
    EXPECT_FALSE(CanRedoMove(md.get()));
    EXPECT_FALSE(RedoMove(md.get()));
    ASSERT_TRUE(UndoMove(md.get()));
    EXPECT_TRUE(BallAt({1, 1, 0, 0})) << "the dead end was dropped from the path";

    while (UndoMove(md.get())) { }
    EXPECT_TRUE(BallAt({0, 0, 0, 0}));
    EXPECT_EQ(md->itsProgress.itsMoves, 0u);
    EXPECT_FALSE(CanUndoMove(md.get()));
}

TEST_F(Progress, OnlyUndoingTheWinningMoveUnsolvesAndItsRedoSolvesAgainWithTheSound)
{
    Step(0, true);
    Step(1, true);
    Step(3, true);
    ASSERT_TRUE(md->itsMazeIsSolved);
    ASSERT_EQ(theSounds.sounds().size(), 1u);

    ASSERT_TRUE(UndoMove(md.get()));
    EXPECT_FALSE(md->itsMazeIsSolved);
    EXPECT_TRUE(BallAt({1, 1, 0, 0}));
    ASSERT_TRUE(RedoMove(md.get()));
    EXPECT_TRUE(md->itsMazeIsSolved);
    EXPECT_EQ(theSounds.sounds().size(), 2u);

    // Undo and redo away from the goal leave a maze unsolved that was so.
    ASSERT_TRUE(UndoMove(md.get()));
    ASSERT_TRUE(UndoMove(md.get()));
    ASSERT_TRUE(RedoMove(md.get()));
    EXPECT_FALSE(md->itsMazeIsSolved);
}

TEST_F(Progress, UndoWaitsWhileTheHandOrAGlideHoldsTheBall)
{
    Step(0, true);
    md->itsGestures.itsDragInProgress = true;
    md->itsGestures.itsDragType = DragSlider;
    EXPECT_FALSE(UndoMove(md.get()));
    md->itsGestures.itsDragType = DragRotate;  // turning the maze does not hold the ball
    EXPECT_TRUE(CanUndoMove(md.get()));
    md->itsGestures.itsDragInProgress = false;
    md->itsGestures.itsKeyboardMotion.itsBallIsGliding = true;
    EXPECT_FALSE(CanUndoMove(md.get()));
    EXPECT_TRUE(BallAt({1, 0, 0, 0}));
}

TEST_F(Progress, RestartPutsTheBallBackUnsolvedWithTheMazeAndViewKept)
{
    Step(0, true);
    Step(1, true);
    Step(3, true);
    ASSERT_TRUE(md->itsMazeIsSolved);
    UpdateProgressClock(md.get(), 10.0);
    const Isometry theView = md->itsOrientation;
    const MazeNode theNode = md->itsNodes[1][1][0][0];

    RestartMaze(md.get());
    EXPECT_TRUE(BallAt({0, 0, 0, 0}));
    EXPECT_FALSE(md->itsMazeIsSolved);
    EXPECT_EQ(md->itsProgress.itsMoves, 0u);
    EXPECT_FALSE(CanUndoMove(md.get()));
    EXPECT_FALSE(md->itsProgress.itsClockStarted);
    EXPECT_EQ(GetProgressClockSeconds(md.get(), 50.0), 0.0);
    EXPECT_EQ(md->itsOrientation.a, theView.a);
    EXPECT_EQ(md->itsOrientation.d, theView.d);
    EXPECT_EQ(0, std::memcmp(&md->itsNodes[1][1][0][0], &theNode, sizeof theNode));
    EXPECT_TRUE(SameNode(md->itsGoal, {1, 1, 0, 1}));
}

TEST_F(Progress, TheNextStepTowardTheGoalFollowsTheTreeOutOfADeadEnd)
{
    struct Case {
        MazePoint itsFrom;
        unsigned int itsDirection;
        bool itsForward;
    } const theCases[] = {
        {{0, 0, 0, 0}, 0, true}, {{1, 0, 0, 0}, 1, true},
        {{1, 1, 0, 0}, 3, true},  // not into the dead end along z
        {{1, 1, 1, 0}, 2, false},  // out of it, backward in z
    };
    for (const Case &c : theCases) {
        SCOPED_TRACE(NodeText(c.itsFrom));
        unsigned int d = 9;
        bool theForward = !c.itsForward;
        ASSERT_TRUE(FindNextStepToward(md.get(), c.itsFrom, md->itsGoal, &d, &theForward));
        EXPECT_EQ(d, c.itsDirection);
        EXPECT_EQ(theForward, c.itsForward);
    }
    unsigned int d;
    bool theForward;
    EXPECT_FALSE(FindNextStepToward(md.get(), md->itsGoal, md->itsGoal, &d, &theForward));
    EXPECT_FALSE(FindNextStepToward(md.get(), {2, 2, 2, 2}, md->itsGoal, &d, &theForward))
        << "a node cut off from the goal has no way to it";
}

TEST_F(Progress, TheClockStartsAtTheFirstMoveSkipsPausesAndStopsAtTheSolve)
{
    UpdateProgressClock(md.get(), 5.0);
    EXPECT_FALSE(ProgressClockIsRunning(md.get()));  // no move yet
    EXPECT_EQ(GetProgressClockSeconds(md.get(), 9.0), 0.0);

    Step(0, true);
    UpdateProgressClock(md.get(), 10.0);
    EXPECT_TRUE(ProgressClockIsRunning(md.get()));
    EXPECT_DOUBLE_EQ(GetProgressClockSeconds(md.get(), 12.5), 2.5);

    SetProgressClockPaused(md.get(), true, 13.0);  // inactive, minimised, a panel up
    EXPECT_FALSE(ProgressClockIsRunning(md.get()));
    EXPECT_DOUBLE_EQ(GetProgressClockSeconds(md.get(), 40.0), 3.0);
    SetProgressClockPaused(md.get(), false, 40.0);
    EXPECT_DOUBLE_EQ(GetProgressClockSeconds(md.get(), 41.0), 4.0);

    Step(1, true);
    Step(3, true);
    UpdateProgressClock(md.get(), 42.0);
    EXPECT_TRUE(md->itsMazeIsSolved);
    EXPECT_FALSE(ProgressClockIsRunning(md.get()));
    EXPECT_DOUBLE_EQ(GetProgressClockSeconds(md.get(), 100.0), 5.0);

    // Unsolved by undo, the clock goes on from where it stopped.
    UndoMove(md.get());
    UpdateProgressClock(md.get(), 50.0);
    EXPECT_DOUBLE_EQ(GetProgressClockSeconds(md.get(), 51.0), 6.0);
}

TEST_F(Progress, APauseOutlivesANewMazeAndTheClockCountsOnlyOnceItEnds)
{
    SetProgressClockPaused(md.get(), true, 1.0);
    ResetMaze(md.get(), 2);
    SimulationEnd(md.get());
    EXPECT_TRUE(md->itsProgress.itsClockPaused);
    md->itsProgress.itsMoves = 1;  // as a first move would
    UpdateProgressClock(md.get(), 2.0);
    EXPECT_FALSE(ProgressClockIsRunning(md.get()));
    SetProgressClockPaused(md.get(), false, 7.0);
    EXPECT_DOUBLE_EQ(GetProgressClockSeconds(md.get(), 8.0), 1.0);
}

TEST_F(Progress, AVeryLongGameForgetsItsOldestStepsButKeepsCounting)
{
    const unsigned int theSteps = MAX_PROGRESS_PATH + 100;
    for (unsigned int i = 0; i < theSteps; i++)
        Step(0, i % 2 == 0);
    EXPECT_EQ(md->itsProgress.itsMoves, theSteps);
    EXPECT_LE(md->itsProgress.itsPathLength, (uint32_t)MAX_PROGRESS_PATH);
    unsigned int theUndone = 0;
    while (UndoMove(md.get()))
        theUndone++;
    EXPECT_GT(theUndone, (unsigned int)MAX_PROGRESS_PATH / 2);
    EXPECT_LT(theUndone, theSteps);
}

}  // namespace

namespace {

TEST_F(Progress, ADragThatPassesANodeAndComesBackBeforeTheReleaseMadeTwoMoves)
{
    Player thePlayer(md.get());
    const ScreenPoint a = PictureOfBall(md.get());
    const ScreenPoint b = PictureOfNode(md.get(), {1, 0, 0, 0});
    thePlayer.Press(a);
    bool theThere = false;
    for (int i = 1; i <= 100 && !theThere; i++) {
        thePlayer.MoveTo({a.x + (b.x - a.x) * i / 80.0, a.y + (b.y - a.y) * i / 80.0});
        theThere = BallAt({1, 0, 0, 0});
    }
    ASSERT_TRUE(theThere);
    bool theBack = false;
    for (int i = 79; i >= -20 && !theBack; i--) {
        thePlayer.MoveTo({a.x + (b.x - a.x) * i / 80.0, a.y + (b.y - a.y) * i / 80.0});
        theBack = BallAt({0, 0, 0, 0});
    }
    ASSERT_TRUE(theBack);
    thePlayer.Release();
    EXPECT_EQ(md->itsProgress.itsMoves, 2u);
}

// The shell refreshes its panel only when NoteModelChange says so: once for
// each change of what it shows, never for a change it does not show.
TEST_F(Progress, NoteModelChangeTellsEachChangeThePanelShowsOnce)
{
    double theNow = 100.0;
    NoteModelChange(md.get(), theNow);
    EXPECT_FALSE(NoteModelChange(md.get(), theNow)) << "nothing changed";
    const struct {
        const char *itsName;
        std::function<void()> itsChange;
        bool itsShown;
    } theCases[] = {
        {"a spin",
            [this] {
                md->itsAngularVelocity = {0.5, 0, 0};
            },
            false},
        {"a redraw", [this] { md->itsRedrawNeeded = true; }, false},
        {"a key's glide starting",
            [this] { md->itsGestures.itsKeyboardMotion.itsBallIsGliding = true; }, true},
        {"the glide landing",
            [this] { md->itsGestures.itsKeyboardMotion.itsBallIsGliding = false; }, true},
        {"the first move (and the clock starting)", [this] { Step(0, true); }, true},
        {"another move", [this] { Step(1, true); }, true},
        {"an undo", [this] { UndoMove(md.get()); }, true},
        {"a redo", [this] { RedoMove(md.get()); }, true},
        {"a pause (the clock stopping)", [this] { SetProgressClockPaused(md.get(), true, 101.0); },
            true},
        {"the pause again", [this] { SetProgressClockPaused(md.get(), true, 101.5); }, false},
        {"the end of the pause", [this] { SetProgressClockPaused(md.get(), false, 102.0); }, true},
        {"the winning move", [this] { Step(3, true); }, true},
        {"a restart", [this] { RestartMaze(md.get()); }, true},
        {"help used", [this] { NoteAssistance(md.get()); }, true},
        {"a maze of another size", [this] { md->itsMazeSize = 2; }, true},
    };
    for (const auto &c : theCases) {
        c.itsChange();
        theNow += 0.25;
        EXPECT_EQ(NoteModelChange(md.get(), theNow), c.itsShown) << c.itsName;
        EXPECT_FALSE(NoteModelChange(md.get(), theNow + 0.1)) << c.itsName << ", told twice";
    }
}

// The unlock hook runs the clock: it starts at the first move it sees and
// stops at the solve, with no other call.
TEST_F(Progress, NoteModelChangeRunsTheClock)
{
    NoteModelChange(md.get(), 10.0);
    EXPECT_FALSE(ProgressClockIsRunning(md.get()));
    Step(0, true);
    NoteModelChange(md.get(), 11.0);
    EXPECT_TRUE(ProgressClockIsRunning(md.get()));
    Step(1, true);
    Step(3, true);
    ASSERT_TRUE(md->itsMazeIsSolved);
    NoteModelChange(md.get(), 14.5);
    EXPECT_FALSE(ProgressClockIsRunning(md.get()));
    EXPECT_DOUBLE_EQ(GetProgressClockSeconds(md.get(), 30.0), 3.5);
}

}  // namespace
