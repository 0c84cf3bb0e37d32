// SPDX-License-Identifier: GPL-3.0-or-later
// Whole games played with the mouse: the ball is dragged along the picture of
// the path, edge by edge, until it is released on the goal.
#include "PlayerSupport.h"

#include <gtest/gtest.h>

namespace {

// Plays generated mazes to the end through a Player and checks when a maze counts as solved.
// PathToGoal supplies the nodes and the ball is dragged from one to the next, each drag ending in
// a release. The first test runs over several sizes and seeds and ends on the goal; the second
// touches the goal within a single drag and leaves it again, showing that the release decides and
// not the contact.
struct Game {
    unsigned int itsMazeSize;
    unsigned int itsSeed;
};

void PrintTo(const Game &aGame, std::ostream *anOut)
{
    *anOut << "size " << aGame.itsMazeSize << ", seed " << aGame.itsSeed;
}

class PlayThrough : public ::testing::TestWithParam<Game> { };

TEST_P(PlayThrough, DraggingAlongThePathSolvesTheMazeWithOneSound)
{
    SoundRecorder theSounds;
    std::unique_ptr<ModelData> md = MakeMaze(GetParam().itsMazeSize, GetParam().itsSeed);
    Player thePlayer(md.get());

    std::vector<MazePoint> thePath = PathToGoal(md.get());
    ASSERT_GE(thePath.size(), 2u);
    for (size_t i = 1; i < thePath.size(); i++) {
        // Checked before each drag, so a maze solved early is reported with its step rather than
        // passing at the end.
        ASSERT_FALSE(md->itsMazeIsSolved) << "solved before reaching the goal, step " << i;
        ASSERT_TRUE(thePlayer.DragBallTo(thePath[i]))
            << "the ball did not follow the mouse from " << NodeText(thePath[i - 1]) << " to "
            << NodeText(thePath[i]) << "; it is at " << NodeText(md->itsSlider.itsNode);
        EXPECT_EQ(md->itsGestures.itsDragType, DragNone);
    }

    EXPECT_TRUE(md->itsMazeIsSolved);
    ASSERT_EQ(theSounds.sounds().size(), 1u);
    EXPECT_EQ(theSounds.sounds()[0], u"MazeSolved.mid");

    // The ball of a solved maze can no longer be grabbed: the press turns the maze.
    const MazePoint theGoal = md->itsGoal;
    const Isometry theOrientation = md->itsOrientation;
    // Tries to pull the ball back one node. It must stay on the goal, and the changed orientation
    // shows that the same mouse movement turned the maze instead.
    EXPECT_FALSE(thePlayer.DragBallTo(thePath[thePath.size() - 2]));
    EXPECT_TRUE(SameNode(md->itsSlider.itsNode, theGoal));
    EXPECT_NE(md->itsOrientation.a, theOrientation.a);
    EXPECT_EQ(theSounds.sounds().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Mazes, PlayThrough,
    ::testing::Values(Game {2, 1}, Game {2, 7}, Game {3, 2}, Game {3, 11}, Game {3, 40},
        Game {4, 3}, Game {4, 19}, Game {4, 2024}),
    [](const ::testing::TestParamInfo<Game> &anInfo) {
        // Test names may hold only letters, digits and underscores, so this gives names such as
        // Size3Seed11.
        return "Size" + std::to_string(anInfo.param.itsMazeSize) + "Seed"
            + std::to_string(anInfo.param.itsSeed);
    });

TEST(PlayThroughTheGoal, PassingThroughTheGoalDuringADragDoesNotSolveTheMaze)
{
    SoundRecorder theSounds;
    std::unique_ptr<ModelData> md = MakeMaze(3, 5);
    Player thePlayer(md.get());
    std::vector<MazePoint> thePath = PathToGoal(md.get());
    ASSERT_GE(thePath.size(), 3u);
    // Stops one node short of the goal. A path of 3 nodes gets a single drag, to thePath[1].
    for (size_t i = 1; i + 1 < thePath.size(); i++)
        ASSERT_TRUE(thePlayer.DragBallTo(thePath[i]));

    // One press: onto the goal, and straight back along the same edge.
    const MazePoint theBeforeGoal = thePath[thePath.size() - 2];
    // Both pictures are taken once, before the press, so the view has to hold still for the whole
    // drag.
    const ScreenPoint a = PictureOfNode(md.get(), theBeforeGoal);
    const ScreenPoint b = PictureOfNode(md.get(), md->itsGoal);
    thePlayer.Press(a);
    bool theReachedGoal = false;
    for (int i = 1; i <= 100 && !theReachedGoal; i++) {
        // The mouse is over the goal at i = 90 and may go on to 100 / 90, about 11 percent beyond,
        // in case the ball lags behind it.
        thePlayer.MoveTo({a.x + (b.x - a.x) * i / 90.0, a.y + (b.y - a.y) * i / 90.0});
        theReachedGoal = md->itsSlider.itsPlacement == SliderAtNode
            && SameNode(md->itsSlider.itsNode, md->itsGoal);
    }
    ASSERT_TRUE(theReachedGoal);
    bool theBack = false;
    // Runs back to the starting picture at i = 0 and up to 22 percent past it, for the same
    // reason.
    for (int i = 100; i >= -20 && !theBack; i--) {
        thePlayer.MoveTo({a.x + (b.x - a.x) * i / 90.0, a.y + (b.y - a.y) * i / 90.0});
        theBack = md->itsSlider.itsPlacement == SliderAtNode
            && SameNode(md->itsSlider.itsNode, theBeforeGoal);
    }
    EXPECT_TRUE(theBack);
    thePlayer.Release();

    EXPECT_FALSE(md->itsMazeIsSolved);
    EXPECT_TRUE(theSounds.sounds().empty());
}

}  // namespace
