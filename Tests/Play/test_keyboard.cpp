// SPDX-License-Identifier: GPL-3.0-or-later
// The game from the keyboard, without a window: which edge each ball key
// takes (the one a mouse drag the same way takes), the glide and its landing,
// the goal, the quarter turns and the snap, and how the keys and the mouse
// share the game.
#include "KesmorKeyboard.h"
#include "KesmorSimulation.h"
#include "KesmorWindowFrame.h"
#include "KeyPlanner.h"
#include "PlayerSupport.h"
#include "TarvexRotations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The time step in seconds that the tests hand to SimulationUpdate. No real clock is read here, so
// a glide or turn takes the same number of frames on each run; the usual limit of 600 frames
// stands for ten seconds of animation.
const double kFrame = 1.0 / 60.0;
const double kQuarterSin = 0.7071067811865476;  // sin and cos of an eighth of a turn

// Compares the components with ==, with no tolerance. A quaternion and its negative are the same
// rotation but count as different here, so this suits views that are copied from a known value,
// not ones that are merely computed close to it.
bool SameIsometry(const Isometry &p, const Isometry &q)
{
    return p.a == q.a && p.b == q.b && p.c == q.c && p.d == q.d;
}

// Holds only for an exact entry of AxisAlignedOrientations. A turn that stopped within a rounding
// error of a square-on view would fail, so the tests that call this also require the motion to end
// on the table's own numbers.
bool IsSquareOn(const Isometry &q)
{
    for (const Isometry &theEntry : AxisAlignedOrientations)
        if (SameIsometry(q, theEntry))
            return true;
    return false;
}

// Where the orientation takes a point of maze space, in view space.
Vector4 Turned(const Isometry &q, Vector4 aPoint)
{
    // The point is a row vector to the left of the matrix, and its fourth component is 1 in the
    // calls below, as for a point rather than a direction.
    Matrix4 R;
    MakeMatrixFromIsometry(GeometrySpherical, &q, R);
    Vector4 v;
    RowVectorTimesMatrix(&aPoint, R, &v);
    return v;
}

// Frames of the animation loop until the keys' motion is over; how many.
int RunFrames(ModelData *md, int aLimit = 600)
{
    int theFrames = 0;
    // The limit keeps a motion that never ends from hanging the test. The loop then just returns
    // aLimit, so callers must check the ball or the view afterwards to notice it. A key kept
    // during a glide is run to its end here too.
    while (KeyboardMotionIsRunning(md) && theFrames < aLimit) {
        SimulationUpdate(md, kFrame);
        theFrames++;
    }
    return theFrames;
}

// A 3 × 3 × 3 × 3 maze whose edges the test lays itself, at rest, with the
// ball's first grab already past.
class Keys : public ::testing::Test {
protected:
    void SetUp() override
    {
        md = MakeMazeWithoutEdges();
        SimulationEnd(md.get());
        // Cleared last, after the maze is made and its simulation ended, so that a test which
        // finds the flag set knows that its own key press did it.
        md->itsRedrawNeeded = false;
    }

    // An edge is named by its lower node and its axis: ({1, 1, 1, 0}, 3) joins {1, 1, 1, 0} to {1,
    // 1, 1, 1}. Passing the upper node would lay the next edge along instead.
    void AddEdge(MazePoint aLower, int d) { AddMazeEdge(md.get(), aLower, d); }
    // The centre node with all eight of its edges.
    void AddAllEdgesOfTheCentre()
    {
        // Each axis gives two edges: one from the node below up to the centre, and one from the
        // centre to the node above. The decrement is in range because the centre's coordinates are
        // all 1.
        for (int d = 0; d < 4; d++) {
            MazePoint theLower = kCentre;
            NodeCoordinate(theLower, d)--;
            AddEdge(theLower, d);
            AddEdge(kCentre, d);
        }
    }
    // Replaces the whole slider but leaves the keyboard's motion alone. Call it only when no glide
    // is running, or the glide would carry on with a ball that has been moved under it.
    void PutBallAt(MazePoint p) { md->itsSlider = {SliderAtNode, p, 0, {}, 0.0f}; }
    // Asks for the full resting form, with distance and direction both zero, and not just for the
    // right node. A ball that stops at distance 0.999 of an edge, or keeps its old direction after
    // landing, does not pass.
    bool BallAtNode(MazePoint p) const
    {
        return md->itsSlider.itsPlacement == SliderAtNode && SameNode(md->itsSlider.itsNode, p)
            && md->itsSlider.itsDistance == 0.0f && md->itsSlider.itsDirection == 0;
    }

    static constexpr MazePoint kCentre = {1, 1, 1, 1};
    std::unique_ptr<ModelData> md;
};

// The direction has length 1 and y points up, so its dot product with a screen offset, divided by
// that offset's length, is the cosine of the angle between them.
struct ArrowCase {
    BallKey itsKey;
    double itsX, itsY;  // its direction on the screen
};
const ArrowCase kArrows[] = {
    {BallKeyLeft, -1, 0}, {BallKeyRight, 1, 0}, {BallKeyUp, 0, 1}, {BallKeyDown, 0, -1}};

// Slanted views (normalised where used), in each of which every arrow has a clear best edge.
const Isometry kViews[] = {
    {0.93, 0.17, 0.29, -0.14},  // the players' usual one
    {0.9, 0.3, -0.2, 0.1},
    {0.96, 0.05, 0.15, -0.2},
};

TEST_F(Keys, EachArrowTakesTheEdgeWhosePictureBestFollowsIt)
{
    AddAllEdgesOfTheCentre();
    for (Isometry theView : kViews) {
        // The views are written as rounded numbers and are not quite unit quaternions: the first
        // has a squared length of 0.9975. Dividing by n makes each a pure rotation.
        const double n = std::sqrt(theView.a * theView.a + theView.b * theView.b
            + theView.c * theView.c + theView.d * theView.d);
        md->itsOrientation = {theView.a / n, theView.b / n, theView.c / n, theView.d / n};
        for (const ArrowCase &c : kArrows) {
            // The best of the eight neighbours by the picture the renderer draws.
            PutBallAt(kCentre);
            const ScreenPoint theFrom = PictureOfNode(md.get(), kCentre);
            // Starting from zero leaves out neighbours seen at a right angle to the arrow or
            // behind it. If none lay ahead, both values would stay zero and the margin check below
            // would stop the test.
            double theBest = 0.0, theSecond = 0.0;
            MazePoint theExpected = kCentre;
            for (int d = 0; d < 4; d++)
                for (int theStep : {1, -1}) {
                    MazePoint q = kCentre;
                    // For a step of -1 the cast gives 255, and adding that to a coordinate of 1
                    // wraps round to 0 in eight bits, which is the neighbour below.
                    NodeCoordinate(q, d) += (uint8_t)theStep;
                    const ScreenPoint theTo = PictureOfNode(md.get(), q);
                    const double ex = theTo.x - theFrom.x, ey = theTo.y - theFrom.y;
                    // A neighbour drawn exactly over the centre would give 0 / 0, which is not a
                    // number. Both comparisons below are then false, so it is passed over.
                    const double theCosine = (ex * c.itsX + ey * c.itsY) / std::hypot(ex, ey);
                    if (theCosine > theBest) {
                        // The old best must move down to second place before it is overwritten, or
                        // the margin checked below would be measured against the wrong runner-up.
                        theSecond = theBest;
                        theBest = theCosine;
                        theExpected = q;
                    } else if (theCosine > theSecond) {
                        theSecond = theCosine;
                    }
                }
            // Where two edges follow the arrow almost equally well, a rounding error could decide
            // between them. The margin makes such a view fail here, as a bad test case, rather
            // than below as a wrong move.
            ASSERT_GT(theBest - theSecond, 0.03) << "a view with a clear choice";

            HandleBallKey(md.get(), c.itsKey);
            EXPECT_TRUE(md->itsGestures.itsKeyboardMotion.itsBallIsGliding);
            RunFrames(md.get());
            EXPECT_TRUE(BallAtNode(theExpected))
                << "key " << c.itsKey << ": at " << NodeText(md->itsSlider.itsNode) << ", not "
                << NodeText(theExpected);
        }
    }
}

TEST_F(Keys, AnArrowTakesTheEdgeThatAMouseDragTheSameWayTakes)
{
    AddAllEdgesOfTheCentre();
    for (Isometry theView : kViews) {
        const double n = std::sqrt(theView.a * theView.a + theView.b * theView.b
            + theView.c * theView.c + theView.d * theView.d);
        md->itsOrientation = {theView.a / n, theView.b / n, theView.c / n, theView.d / n};
        for (const ArrowCase &c : kArrows) {
            PutBallAt(kCentre);
            Player thePlayer(md.get());
            const ScreenPoint theBall = PictureOfBall(md.get());
            // The press is on the ball's own picture, so the drag grabs the ball and not the view.
            // The pointer then moves 30 units along the arrow's direction, the same way that the
            // key names.
            thePlayer.Press(theBall);
            thePlayer.MoveTo({theBall.x + 30.0 * c.itsX, theBall.y + 30.0 * c.itsY});
            // The edge the drag took, though it may have run to its end.
            SliderPosition theDragged = md->itsSlider;
            // A ball at a node no longer says which edge it came along, so the edge is worked out
            // from the one coordinate that changed. From the centre to {2, 1, 1, 1} is axis 0 with
            // the centre as lower node; to {0, 1, 1, 1} is axis 0 with {0, 1, 1, 1} itself as
            // lower node.
            if (theDragged.itsPlacement == SliderAtNode) {
                ASSERT_FALSE(SameNode(theDragged.itsNode, kCentre)) << "the drag moved the ball";
                MazePoint theCentre = kCentre;
                for (int d = 0; d < 4; d++)
                    if (NodeCoordinate(theDragged.itsNode, d) != NodeCoordinate(theCentre, d)) {
                        theDragged.itsDirection = (uint8_t)d;
                        // The edge must be named by its lower node, as the slider does while on an
                        // edge. Once the node is set to the centre, the remaining axes compare
                        // equal, so the loop can run on without changing the answer.
                        if (NodeCoordinate(theDragged.itsNode, d) > NodeCoordinate(theCentre, d))
                            theDragged.itsNode = kCentre;
                    }
            }
            // The button must be up before the key is pressed, since the keys do nothing during a
            // drag.
            thePlayer.Release();

            PutBallAt(kCentre);
            HandleBallKey(md.get(), c.itsKey);
            // The key puts the ball on its edge at once, before a frame has run, so the choice can
            // be read straight from the slider.
            EXPECT_EQ(md->itsSlider.itsPlacement, SliderOnEdge);
            EXPECT_EQ(md->itsSlider.itsDirection, theDragged.itsDirection) << c.itsKey;
            EXPECT_TRUE(SameNode(md->itsSlider.itsNode, theDragged.itsNode)) << c.itsKey;
            // Ends the glide without running its frames, so that it is not still under way when
            // the next round places the ball and starts a drag.
            FinishKeyboardMotion(md.get());
        }
    }
}

TEST_F(Keys, PageUpAndPageDownGlideAlongWOnly)
{
    const MazePoint theLower = {1, 1, 1, 0}, theUpper = {1, 1, 1, 1};
    // The only track along w joins w = 0 to w = 1. That gives each w key one node where it works
    // and one where it has nothing to follow.
    AddEdge(theLower, 3);
    AddEdge(theLower, 0);  // a track elsewhere, which the w keys never take
    struct {
        MazePoint itsFrom;
        BallKey itsKey;
        MazePoint itsTo;
    } const theCases[] = {
        {theLower, BallKeyUpInW, theUpper},
        {theUpper, BallKeyDownInW, theLower},
        {theLower, BallKeyDownInW, theLower},  // no track down in w
        {theUpper, BallKeyUpInW, theUpper},
    };
    for (const auto &c : theCases) {
        PutBallAt(c.itsFrom);
        HandleBallKey(md.get(), c.itsKey);
        // A glide is expected exactly when the two nodes of the case differ. In the last two cases
        // they are the same, and the key must not start a motion at all.
        EXPECT_EQ(
            md->itsGestures.itsKeyboardMotion.itsBallIsGliding, !SameNode(c.itsFrom, c.itsTo));
        RunFrames(md.get());
        EXPECT_TRUE(BallAtNode(c.itsTo)) << NodeText(md->itsSlider.itsNode);
    }
}

TEST_F(Keys, AKeyWithNoTrackThatWayDoesNothing)
{
    // In this view, with no rotation, +x is seen to the right and +y upwards, so the tests that
    // set it can name the edge an arrow takes without computing a picture.
    md->itsOrientation = {1.0, 0.0, 0.0, 0.0};
    AddEdge(kCentre, 0);  // only +x, seen to the right
    PutBallAt(kCentre);
    // The pulse shows whether the ball has been grabbed: a key that takes a track replaces it with
    // SimulationFlashGoal, and a key that finds none must leave it running. The redraw flag is
    // cleared after this call so that only a key could set it again.
    SimulationBegin(md.get(), SimulationPulseSlider);
    md->itsRedrawNeeded = false;
    for (BallKey theKey : {BallKeyLeft, BallKeyUpInW, BallKeyDownInW}) {
        HandleBallKey(md.get(), theKey);
        EXPECT_TRUE(BallAtNode(kCentre));
        EXPECT_FALSE(KeyboardMotionIsRunning(md.get()));
        EXPECT_FALSE(md->itsRedrawNeeded);
        EXPECT_EQ(md->itsSimulation, SimulationPulseSlider) << "the ball was not grabbed";
    }
    // The one track is still there to take; taking it counts as the first grab.
    HandleBallKey(md.get(), BallKeyRight);
    EXPECT_TRUE(md->itsGestures.itsKeyboardMotion.itsBallIsGliding);
    EXPECT_EQ(md->itsSimulation, SimulationFlashGoal);
}

TEST_F(Keys, TheGlideMovesAtItsSpeedAndLandsExactlyOnTheNode)
{
    md->itsOrientation = {1.0, 0.0, 0.0, 0.0};
    // With no spin, the glide is the only thing here that needs frames. The check after landing
    // that no more updates are wanted depends on this.
    md->itsAngularVelocity = {0.0, 0.0, 0.0};
    AddEdge(kCentre, 0);
    AddEdge({0, 1, 1, 1}, 0);
    const struct {
        BallKey itsKey;
        MazePoint itsTo;
        // Distance is counted from the edge's lower node, so a glide to the right raises it and
        // one to the left, which starts at the upper end of its edge, lowers it.
        float itsStep;  // the change of the ball's distance along the edge each frame
    } theCases[] = {
        {BallKeyRight, {2, 1, 1, 1}, (float)(kBallKeyGlideSpeed * kFrame)},
        {BallKeyLeft, {0, 1, 1, 1}, (float)(-kBallKeyGlideSpeed * kFrame)},
    };
    for (const auto &c : theCases) {
        PutBallAt(kCentre);
        md->itsRedrawNeeded = false;
        HandleBallKey(md.get(), c.itsKey);
        EXPECT_TRUE(md->itsRedrawNeeded);
        // Read after the key press but before the first frame, so the first step is measured from
        // where the glide really starts.
        float theLast = md->itsSlider.itsDistance;
        int theFrames = 0;
        while (md->itsSlider.itsPlacement == SliderOnEdge && theFrames < 600) {
            EXPECT_TRUE(SimulationWantsUpdates(md.get())) << "nothing else asks for frames";
            SimulationUpdate(md.get(), kFrame);
            theFrames++;
            // The landing frame is left out, because the slider then goes back to the resting form
            // with distance 0, and the difference from the last frame would no longer be a step.
            if (md->itsSlider.itsPlacement == SliderOnEdge) {
                EXPECT_NEAR(md->itsSlider.itsDistance - theLast, c.itsStep, 1e-5)
                    << c.itsKey << ", frame " << theFrames;
                EXPECT_GT(md->itsSlider.itsDistance, 0.0f);
                EXPECT_LT(md->itsSlider.itsDistance, 1.0f);
                theLast = md->itsSlider.itsDistance;
            }
        }
        EXPECT_TRUE(BallAtNode(c.itsTo)) << c.itsKey;
        // An edge takes 1 / speed seconds, give or take the frame it lands in.
        EXPECT_NEAR(theFrames, 1.0 / (kBallKeyGlideSpeed * kFrame), 1.0) << c.itsKey;
        EXPECT_FALSE(SimulationWantsUpdates(md.get()));
    }
}

TEST_F(Keys, AKeyPressedDuringAGlideIsTakenAtItsEnd)
{
    md->itsOrientation = {1.0, 0.0, 0.0, 0.0};
    AddEdge(kCentre, 0);
    AddEdge({2, 1, 1, 1}, 1);  // then up
    PutBallAt(kCentre);
    HandleBallKey(md.get(), BallKeyRight);
    SimulationUpdate(md.get(), kFrame);
    // Only one key is kept, the latest. If this one were taken instead of Up, the ball would go
    // back to the centre; if both were kept, it would not end at {2, 2, 1, 1}.
    HandleBallKey(md.get(), BallKeyLeft);  // replaced by the next one
    HandleBallKey(md.get(), BallKeyUp);
    // The kept key does not disturb the glide in progress, which is still on its x-edge.
    EXPECT_EQ(md->itsSlider.itsDirection, 0);
    RunFrames(md.get());
    EXPECT_TRUE(BallAtNode({2, 2, 1, 1})) << NodeText(md->itsSlider.itsNode);
}

TEST_F(Keys, AKeyKeptDuringTheGlideThatSolvesTheMazeLeavesTheBallOnTheGoal)
{
    md->itsOrientation = {1.0, 0.0, 0.0, 0.0};
    AddEdge(kCentre, 0);
    AddEdge({2, 1, 1, 1}, 1);  // a track on from the goal
    md->itsGoal = {2, 1, 1, 1};
    SoundRecorder theSounds;
    for (BallKey theKept : {BallKeyUp, BallKeyLeft}) {  // on along a track, or back
        // The first round leaves the maze solved, and the ball of a solved maze cannot be moved,
        // so the second round would not start without this.
        md->itsMazeIsSolved = false;
        PutBallAt(kCentre);
        HandleBallKey(md.get(), BallKeyRight);
        SimulationUpdate(md.get(), kFrame);
        HandleBallKey(md.get(), theKept);
        RunFrames(md.get());
        EXPECT_TRUE(md->itsMazeIsSolved);
        EXPECT_TRUE(BallAtNode({2, 1, 1, 1}))
            << theKept << ": at " << NodeText(md->itsSlider.itsNode);
        EXPECT_FALSE(KeyboardMotionIsRunning(md.get())) << theKept;
        // Half a second more of frames shows that the kept key was dropped at the goal and not
        // merely delayed.
        for (int i = 0; i < 30; i++)
            SimulationUpdate(md.get(), kFrame);
        EXPECT_TRUE(BallAtNode({2, 1, 1, 1})) << theKept;
    }
    // The recorder lives through both rounds, and each round solves the maze once.
    EXPECT_EQ(theSounds.sounds().size(), 2u);
}

TEST_F(Keys, ABallLeftOnAnEdgeByTheMouseGoesOnToTheEndTheKeyNames)
{
    md->itsOrientation = {1.0, 0.0, 0.0, 0.0};
    AddEdge(kCentre, 0);
    AddEdge(kCentre, 3);
    struct {
        int itsDirection;
        BallKey itsKey;
        MazePoint itsTo;
    } const theCases[] = {
        {0, BallKeyRight, {2, 1, 1, 1}},
        {0, BallKeyLeft, kCentre},
        {3, BallKeyUpInW, {1, 1, 1, 2}},
        {3, BallKeyDownInW, kCentre},
    };
    for (const auto &c : theCases) {
        // The ball is halfway along the edge, so neither end is nearer and only the key can
        // decide. At distance 0.5 on the x-edge, Right goes on to {2, 1, 1, 1} and Left goes back
        // to the centre.
        md->itsSlider = {SliderOnEdge, kCentre, (uint8_t)c.itsDirection, {}, 0.5f};
        HandleBallKey(md.get(), c.itsKey);
        RunFrames(md.get());
        EXPECT_TRUE(BallAtNode(c.itsTo)) << c.itsKey;
    }
    md->itsSlider = {SliderOnEdge, kCentre, 0, {}, 0.5f};
    HandleBallKey(md.get(), BallKeyUpInW);  // not a w-edge
    EXPECT_FALSE(KeyboardMotionIsRunning(md.get()));
}

TEST(KeyboardGame, PlayedToTheGoalItSolvesTheMazeOnceWithOneSound)
{
    for (unsigned int theSize : {2u, 3u, 4u}) {
        // A new recorder for each size keeps the count of sounds to that one maze.
        SoundRecorder theSounds;
        std::unique_ptr<ModelData> md = MakeMaze(theSize, 100 + theSize);
        const std::vector<PlannedKey> theKeys = PlanKeysToGoal(*md);
        ASSERT_FALSE(theKeys.empty()) << "size " << theSize;
        for (size_t i = 0; i < theKeys.size(); i++) {
            // Checked before each key, so only the last key of the plan can be the one that solves
            // the maze.
            ASSERT_FALSE(md->itsMazeIsSolved) << "solved before the goal, key " << i;
            const PlannedKey &k = theKeys[i];
            if (k.itsIsTurn)
                HandleTurnKey(md.get(), k.itsTurnKey);
            else
                HandleBallKey(md.get(), k.itsBallKey);
            RunFrames(md.get());
            // This stops the test at the first wrong node, as the rest of the plan assumes that
            // the ball is where the planner put it.
            ASSERT_TRUE(SameNode(md->itsSlider.itsNode, k.itsBallAfter)) << "key " << i;
            ASSERT_EQ(md->itsSlider.itsPlacement, SliderAtNode);
        }
        EXPECT_TRUE(md->itsMazeIsSolved);
        ASSERT_EQ(theSounds.sounds().size(), 1u);
        EXPECT_EQ(theSounds.sounds()[0], u"MazeSolved.mid");

        // A solved maze's ball stays put, as it can no longer be grabbed.
        for (BallKey theKey :
            {BallKeyLeft, BallKeyRight, BallKeyUp, BallKeyDown, BallKeyUpInW, BallKeyDownInW})
            HandleBallKey(md.get(), theKey);
        EXPECT_FALSE(KeyboardMotionIsRunning(md.get()));
        EXPECT_EQ(theSounds.sounds().size(), 1u);
    }
}

TEST_F(Keys, PassingThroughTheGoalOnTheWayDoesNotSolveTheMaze)
{
    md->itsOrientation = {1.0, 0.0, 0.0, 0.0};
    SoundRecorder theSounds;
    AddEdge(kCentre, 0);
    md->itsGoal = {2, 1, 1, 1};
    PutBallAt(kCentre);
    HandleBallKey(md.get(), BallKeyRight);
    // The mouse's release rule at the end of each glide, and only there.
    SimulationUpdate(md.get(), kFrame);
    EXPECT_FALSE(md->itsMazeIsSolved);
    RunFrames(md.get());
    EXPECT_TRUE(md->itsMazeIsSolved);
    EXPECT_EQ(theSounds.sounds().size(), 1u);
}

struct TurnCase {
    TurnKey itsKey;
    Vector4 itsFrontGoesTo;  // the front of the unturned maze, in view space
};

TEST(KeyboardTurns, AQuarterTurnCarriesTheFrontTheWayOfTheArrow)
{
    const TurnCase theCases[] = {
        {TurnKeyRight, {1, 0, 0, 1}},
        {TurnKeyLeft, {-1, 0, 0, 1}},
        {TurnKeyUp, {0, 1, 0, 1}},
        {TurnKeyDown, {0, -1, 0, 1}},
    };
    for (const TurnCase &c : theCases) {
        std::unique_ptr<ModelData> md = MakeMaze(3, 4);
        md->itsOrientation = {1.0, 0.0, 0.0, 0.0};
        // A spin about two axes is under way when the key is pressed. If it went on, it would add
        // to the turn and the view would not end square-on.
        md->itsAngularVelocity = {0.1, 0.2, 0.0};
        HandleTurnKey(md.get(), c.itsKey);
        EXPECT_EQ(md->itsAngularVelocity.x, 0.0) << "the spin stops";
        EXPECT_EQ(md->itsAngularVelocity.y, 0.0);

        // Eased: it moves at once, but reaches the view only after some frames.
        SimulationUpdate(md.get(), kFrame);
        EXPECT_FALSE(SameIsometry(md->itsOrientation, {1.0, 0.0, 0.0, 0.0}));
        EXPECT_FALSE(IsSquareOn(md->itsOrientation));
        const int theFrames = RunFrames(md.get());
        // One frame has already run above, so the whole turn takes at least six, the same lower
        // bound as in the test of the easing below.
        EXPECT_GE(theFrames, 5);
        EXPECT_TRUE(IsSquareOn(md->itsOrientation));

        const Vector4 theFront = Turned(md->itsOrientation, {0, 0, -1, 1});
        // The view is compared exactly, but this point has been through matrix arithmetic, so it
        // needs a small tolerance.
        EXPECT_NEAR(theFront.x, c.itsFrontGoesTo.x, 1e-12) << c.itsKey;
        EXPECT_NEAR(theFront.y, c.itsFrontGoesTo.y, 1e-12) << c.itsKey;
        EXPECT_NEAR(theFront.z, 0.0, 1e-12) << c.itsKey;
    }
}

// The angle of the turn that takes the maze from p to q, in degrees.
double DegreesBetween(const Isometry &p, const Isometry &q)
{
    // For unit quaternions the dot product is the cosine of half the angle, hence the doubling
    // below: 0.7071 gives 45 degrees, so a turn of 90. The absolute value treats a quaternion and
    // its negative as the same rotation.
    const double theDot = std::fabs(p.a * q.a + p.b * q.b + p.c * q.c + p.d * q.d);
    // Rounding can push the dot product just over 1 for two equal views, and acos would then
    // return not-a-number.
    return 2.0 * std::acos(std::min(1.0, theDot)) * 180.0 / M_PI;
}

TEST(KeyboardTurns, AQuarterTurnGoesNoFurtherThanItsViewAndEasesInAndOut)
{
    std::unique_ptr<ModelData> md = MakeMaze(3, 4);
    for (const Isometry &theStart : AxisAlignedOrientations)
        for (TurnKey theKey : {TurnKeyLeft, TurnKeyRight, TurnKeyUp, TurnKeyDown}) {
            md->itsOrientation = theStart;
            HandleTurnKey(md.get(), theKey);
            // Entry 0 is the view before the first frame, so entry i is the angle after frame i,
            // and the number of frames is one less than the size.
            std::vector<double> theAngles = {0.0};
            while (KeyboardMotionIsRunning(md.get()) && theAngles.size() < 600) {
                SimulationUpdate(md.get(), kFrame);
                theAngles.push_back(DegreesBetween(theStart, md->itsOrientation));
            }
            const size_t n = theAngles.size() - 1;  // frames
            ASSERT_GE(n, 6u);
            EXPECT_NEAR(theAngles[n], 90.0, 1e-6);
            for (size_t i = 1; i <= n; i++) {
                EXPECT_LE(theAngles[i], 90.0 + 1e-6) << "frame " << i << " of " << n;
                EXPECT_GE(theAngles[i], theAngles[i - 1] - 1e-9) << "frame " << i;
            }
            // Slow at both ends: a sixth of the time at each end covers
            // under a tenth of the way.
            for (size_t i = 1; i <= n; i++) {
                // Multiplying instead of dividing keeps this in whole numbers. For a turn of 30
                // frames, frames 1 to 5 must stay under 9 degrees, a tenth of the way, and frames
                // 25 to 30 must be past 81.
                if (6 * i <= n) {
                    EXPECT_LT(theAngles[i], 9.0) << "frame " << i << " of " << n;
                }
                if (6 * i >= 5 * n) {
                    EXPECT_GT(theAngles[i], 81.0) << "frame " << i << " of " << n;
                }
            }
        }
}

// The turn's path itself, also between quaternions whose signs differ: the
// same rotation as its negative, which is the shorter way round.
TEST(KeyboardTurns, TheTurnsPathTakesTheShorterWayAtAnEvenPace)
{
    const Isometry theRight = {kQuarterSin, 0.0, 0.0, kQuarterSin};
    // The pairs are each a quarter turn apart. In the last three the dot product is -0.7071, so
    // blending the numbers as they stand would go the long way round, through 270 degrees.
    const struct {
        Isometry itsStart, itsEnd;
    } theCases[] = {
        {{1.0, 0.0, 0.0, 0.0}, theRight},
        {{1.0, 0.0, 0.0, 0.0}, {-theRight.a, 0.0, 0.0, -theRight.d}},
        {{-1.0, 0.0, 0.0, 0.0}, theRight},
        {{0.5, -0.5, -0.5, -0.5}, {-kQuarterSin, kQuarterSin, 0.0, 0.0}},
    };
    for (const auto &c : theCases) {
        const double theWhole = DegreesBetween(c.itsStart, c.itsEnd);
        EXPECT_NEAR(theWhole, 90.0, 1e-9);
        for (int i = 0; i <= 20; i++) {
            const double a = i / 20.0;
            const Isometry q = InterpolateIsometries(c.itsStart, c.itsEnd, a);
            EXPECT_NEAR(q.a * q.a + q.b * q.b + q.c * q.c + q.d * q.d, 1.0, 1e-12);
            // Measuring from both ends fixes the path as well as the pace. At a = 0.25 the view
            // must be 22.5 degrees from the start and 67.5 from the end; a detour would make the
            // two add up to more than 90.
            EXPECT_NEAR(DegreesBetween(c.itsStart, q), a * theWhole, 1e-6) << "at " << a;
            EXPECT_NEAR(DegreesBetween(q, c.itsEnd), (1.0 - a) * theWhole, 1e-6) << "at " << a;
        }
    }
}

TEST(KeyboardTurns, FourQuarterTurnsComeBackAndQuickPressesAddUp)
{
    std::unique_ptr<ModelData> md = MakeMaze(3, 4);
    md->itsOrientation = AxisAlignedOrientations[9];
    for (int i = 0; i < 4; i++) {
        HandleTurnKey(md.get(), TurnKeyUp);
        RunFrames(md.get());
    }
    // Points are compared, not quaternions, since a full turn may come back as the negative of the
    // starting quaternion. The point's three coordinates differ in size, so no other square-on
    // view takes it to the same place.
    Vector4 p = Turned(md->itsOrientation, {0.3, -0.2, 0.7, 1});
    Vector4 q = Turned(AxisAlignedOrientations[9], {0.3, -0.2, 0.7, 1});
    EXPECT_NEAR(p.x, q.x, 1e-12);
    EXPECT_NEAR(p.y, q.y, 1e-12);
    EXPECT_NEAR(p.z, q.z, 1e-12);

    // Two presses before the first turn is over: a half turn, the front to the back.
    md->itsOrientation = {1.0, 0.0, 0.0, 0.0};
    HandleTurnKey(md.get(), TurnKeyRight);
    SimulationUpdate(md.get(), kFrame);
    // The second press comes one frame into the first turn and must count from where that turn was
    // going, not from the view at that moment. The front then goes from z = -1 to z = 1.
    HandleTurnKey(md.get(), TurnKeyRight);
    RunFrames(md.get());
    const Vector4 theFront = Turned(md->itsOrientation, {0, 0, -1, 1});
    EXPECT_NEAR(theFront.z, 1.0, 1e-12);
    EXPECT_TRUE(IsSquareOn(md->itsOrientation));
}

TEST(KeyboardTurns, FromAnySlantedViewTurnsAndTheSnapEndSquareOn)
{
    std::unique_ptr<ModelData> md = MakeMaze(3, 4);
    SimulationEnd(md.get());  // the first maze's pulse
    const Isometry theSlanted = md->itsOrientation;  // far from every square-on view
    Isometry theNearest;
    // The call also fills in theNearest, which the snap must reach at the end of the test. The
    // bound makes sure that the view is not already nearly square-on, where the checks would prove
    // little.
    ASSERT_LT(FindNearestAxisAlignedOrientation(theSlanted, &theNearest), 0.99);
    for (TurnKey theKey : {TurnKeyLeft, TurnKeyRight, TurnKeyUp, TurnKeyDown}) {
        // Each turn leaves the view square-on, so the slanted one has to be put back before the
        // next key.
        md->itsOrientation = theSlanted;
        HandleTurnKey(md.get(), theKey);
        RunFrames(md.get());
        EXPECT_TRUE(IsSquareOn(md->itsOrientation)) << theKey;
    }

    md->itsOrientation = theSlanted;
    md->itsAngularVelocity = {0.3, 0.0, -0.1};
    HandleSnapKey(md.get());
    EXPECT_EQ(md->itsAngularVelocity.x, 0.0) << "the spin stops at once";
    EXPECT_EQ(md->itsAngularVelocity.z, 0.0);
    EXPECT_TRUE(SimulationWantsUpdates(md.get()));
    RunFrames(md.get());
    EXPECT_TRUE(SameIsometry(md->itsOrientation, theNearest));
    EXPECT_FALSE(SimulationWantsUpdates(md.get()));
}

TEST(KeyboardAndMouse, DuringADragTheKeysDoNothing)
{
    std::unique_ptr<ModelData> md = MakeMaze(3, 4);
    Player thePlayer(md.get());
    thePlayer.Press({5.0, 5.0});  // empty space: a turning drag
    // If the press had hit the ball, the test would be about another kind of drag, so it goes no
    // further.
    ASSERT_EQ(md->itsGestures.itsDragType, DragRotate);
    const SliderPosition theSlider = md->itsSlider;
    const Isometry theOrientation = md->itsOrientation;
    for (BallKey theKey :
        {BallKeyLeft, BallKeyRight, BallKeyUp, BallKeyDown, BallKeyUpInW, BallKeyDownInW})
        HandleBallKey(md.get(), theKey);
    HandleTurnKey(md.get(), TurnKeyRight);
    HandleSnapKey(md.get());
    EXPECT_FALSE(KeyboardMotionIsRunning(md.get()));
    EXPECT_TRUE(SameNode(md->itsSlider.itsNode, theSlider.itsNode));
    EXPECT_TRUE(SameIsometry(md->itsOrientation, theOrientation));
    thePlayer.Release();

    // The same key works once the button is up, which shows that it was the drag that held it
    // back.
    HandleTurnKey(md.get(), TurnKeyRight);
    EXPECT_TRUE(KeyboardMotionIsRunning(md.get()));
}

TEST_F(Keys, AMousePressLandsAGlideAndStopsATurnWhereItIs)
{
    md->itsOrientation = {1.0, 0.0, 0.0, 0.0};
    AddEdge(kCentre, 0);
    AddEdge({2, 1, 1, 1}, 1);
    md->itsGoal = {2, 1, 1, 1};
    SoundRecorder theSounds;
    PutBallAt(kCentre);
    HandleBallKey(md.get(), BallKeyRight);
    HandleBallKey(md.get(), BallKeyUp);  // kept, and dropped by the press
    // The glide and the turn run side by side, so the one press below has to deal with both, and
    // with the kept key.
    HandleTurnKey(md.get(), TurnKeyDown);
    SimulationUpdate(md.get(), kFrame);
    // Recorded before the press, part of the way through the turn, to show that the press neither
    // finishes the turn nor takes it back.
    const Isometry theMidTurn = md->itsOrientation;

    Player thePlayer(md.get());
    thePlayer.Press({5.0, 5.0});
    EXPECT_FALSE(KeyboardMotionIsRunning(md.get()));
    EXPECT_TRUE(BallAtNode({2, 1, 1, 1}));
    EXPECT_TRUE(md->itsMazeIsSolved) << "landed on the goal, as a release there";
    EXPECT_EQ(theSounds.sounds().size(), 1u);
    EXPECT_TRUE(SameIsometry(md->itsOrientation, theMidTurn));
    thePlayer.Release();
    // The kept key has a track to follow from here, so if it had outlived the press these frames
    // would show the ball leaving for {2, 2, 1, 1}.
    for (int i = 0; i < 30; i++)
        SimulationUpdate(md.get(), kFrame);
    EXPECT_TRUE(BallAtNode({2, 1, 1, 1}));
}

TEST(KeyboardWithoutMaze, BallKeysDoNothingAndTurnsStillTurnTheBox)
{
    // The model is set up but no maze is made in it, so there is no track for a ball key to take,
    // while the view can still be turned.
    std::unique_ptr<ModelData> md(new ModelData);
    SetUpModelData(md.get());
    HandleBallKey(md.get(), BallKeyRight);
    EXPECT_FALSE(KeyboardMotionIsRunning(md.get()));
    HandleTurnKey(md.get(), TurnKeyLeft);
    EXPECT_TRUE(KeyboardMotionIsRunning(md.get()));
    RunFrames(md.get());
    EXPECT_TRUE(IsSquareOn(md->itsOrientation));
}

// A slow renderer draws lighter while the picture moves: a glide and a turn
// move it as a drag does, and it is still again once they end.
TEST_F(Keys, AGlideAndATurnCountAsMotionForTheWindowsDetail)
{
    AddAllEdgesOfTheCentre();
    PutBallAt(kCentre);
    // The picture must be at rest to begin with, or the checks after the key presses would pass
    // without the keys having done anything.
    ASSERT_FALSE(IsPictureMoving(md.get()));
    HandleBallKey(md.get(), BallKeyUpInW);
    EXPECT_TRUE(IsPictureMoving(md.get()));
    RunFrames(md.get());
    EXPECT_FALSE(IsPictureMoving(md.get()));
    HandleTurnKey(md.get(), TurnKeyLeft);
    EXPECT_TRUE(IsPictureMoving(md.get()));
    RunFrames(md.get());
    EXPECT_FALSE(IsPictureMoving(md.get()));
}

TEST(KeyboardNewMaze, ANewMazeEndsTheOldBallsGlide)
{
    std::unique_ptr<ModelData> md = MakeMaze(3, 8);
    const std::vector<PlannedKey> theKeys = PlanKeysToGoal(*md);
    ASSERT_FALSE(theKeys.empty());
    // The plan may open with turns. They are applied without animation, and the loop ends at the
    // first ball key, which leaves its glide just begun.
    for (const PlannedKey &k : theKeys)
        if (k.itsIsTurn)
            TurnAtOnce(md.get(), k.itsTurnKey);
        else {
            HandleBallKey(md.get(), k.itsBallKey);
            break;
        }
    ASSERT_TRUE(md->itsGestures.itsKeyboardMotion.itsBallIsGliding);
    // A second key is kept as well, so the new maze has both a running glide and a waiting key to
    // get rid of.
    HandleBallKey(md.get(), BallKeyUp);
    ResetMaze(md.get(), 2);
    // Read after the reset, so this is where the new maze puts its ball. The frames below would
    // carry it off if the old glide or the kept key were still alive.
    const SliderPosition theStart = md->itsSlider;
    EXPECT_FALSE(md->itsGestures.itsKeyboardMotion.itsBallIsGliding);
    for (int i = 0; i < 30; i++)
        SimulationUpdate(md.get(), kFrame);
    EXPECT_TRUE(SameNode(md->itsSlider.itsNode, theStart.itsNode));
    EXPECT_EQ(md->itsSlider.itsPlacement, SliderAtNode);
}

}  // namespace
