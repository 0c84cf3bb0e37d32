// SPDX-License-Identifier: GPL-3.0-or-later
// The ball on the maze's edges, driven by the mouse: the dead zone at a node,
// the choice of edge, the ends of an edge, the snap at release, the goal, the
// 4D shear setting and the edge seen end-on.
#include "ChildProcess.h"
#include "PlayerSupport.h"
#include "TarvexRotations.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// A 3 × 3 × 3 × 3 maze whose edges the test lays itself, seen from the
// players' usual slanted view.
class SliderOnHandMadeMaze : public ::testing::Test {
protected:
    // Makes a new maze without edges for the test. Tests that loop over cases call it again to
    // start each case afresh. That frees the old ModelData, so a Player or pointer taken from
    // md.get() has to be made after the call.
    void SetUp() override { md = MakeMazeWithoutEdges(); }

    // aLower is the end with the smaller coordinate d; the other end is Step(aLower, d).
    void AddEdge(MazePoint aLower, int d) { AddMazeEdge(md.get(), aLower, d); }
    // Writes the slider's state directly, without a drag. Direction 0 and distance 0 are the form
    // BallAtNode demands. The last drag point is left alone, so a test that moves the ball this
    // way must press again before dragging.
    void PutBallAt(MazePoint p) { md->itsSlider = {SliderAtNode, p, 0, {}, 0.0f}; }
    // aDistance is the fraction of the edge covered from aLower: 0 at aLower, 1 at the upper end.
    // No edge is added, so a test that drags the ball has to lay it as well.
    void PutBallOnEdge(MazePoint aLower, int d, float aDistance)
    {
        // The cast is needed because a braced initializer refuses to narrow an int variable.
        md->itsSlider = {SliderOnEdge, aLower, (uint8_t)d, {}, aDistance};
    }
    // p is a copy, so the caller's point stays as it was. Nothing checks the grid's bounds: from
    // kCentre one step gives coordinate 2, the last one in a maze of size 3.
    static MazePoint Step(MazePoint p, int d)
    {
        NodeCoordinate(p, d)++;
        return p;
    }
    // The picture of the edge from aFrom to aTo, in points.
    ScreenPoint EdgePicture(MazePoint aFrom, MazePoint aTo)
    {
        ScreenPoint a = PictureOfNode(md.get(), aFrom), b = PictureOfNode(md.get(), aTo);
        return {b.x - a.x, b.y - a.y};
    }
    static double Length(ScreenPoint v) { return std::sqrt(v.x * v.x + v.y * v.y); }
    // A point aDistance points from aStart in the direction of aDirection.
    static ScreenPoint Along(ScreenPoint aStart, ScreenPoint aDirection, double aDistance)
    {
        // A negative aDistance goes backward. With aDirection (30, 40) and aDistance 10, the
        // length is 50 and k is 0.2, so the point moves by (6, 8). aDirection must not have zero
        // length.
        double k = aDistance / Length(aDirection);
        return {aStart.x + k * aDirection.x, aStart.y + k * aDirection.y};
    }
    // Checks distance and direction besides the node, so a ball that reached the right node but
    // kept values from its edge fails.
    bool BallAtNode(MazePoint p) const
    {
        return md->itsSlider.itsPlacement == SliderAtNode && SameNode(md->itsSlider.itsNode, p)
            && md->itsSlider.itsDistance == 0.0f && md->itsSlider.itsDirection == 0;
    }

    // Turns the diagonal (1, 1, 1), along which w-edges run, towards the eye.
    bool TurnTheDiagonalTowardsTheEye()
    {
        // The diagonal makes an angle of acos(-1/√3), about 125.3°, with the negative z-axis. A
        // quaternion holds half the angle of its rotation, hence the division by 2.
        const double theAngle = std::acos(-1.0 / std::sqrt(3.0)) / 2.0;
        // The axis (-1, 1, 0)/√2 is at right angles to both the diagonal and the z-axis, so
        // turning about it carries one onto the other.
        const double nx = -1.0 / std::sqrt(2.0), ny = 1.0 / std::sqrt(2.0);
        // Which way a quaternion turns depends on the matrix convention, so both senses are tried
        // and the result decides.
        for (double theSign : {1.0, -1.0}) {
            md->itsOrientation = {std::cos(theAngle), 0.0, theSign * std::sin(theAngle) * nx,
                theSign * std::sin(theAngle) * ny};
            Vector4 theDiagonal = {1.0, 1.0, 1.0, 0.0}, theTurned;
            Matrix4 R;
            MakeMatrixFromIsometry(GeometrySpherical, &md->itsOrientation, R);
            RowVectorTimesMatrix(&theDiagonal, R, &theTurned);
            // The diagonal has length √3. When z is -√3, nothing is left for x and y, and the
            // diagonal points straight along negative z.
            if (std::fabs(theTurned.z + std::sqrt(3.0)) < 1e-12)
                return true;
        }
        // The orientation of the last attempt stays in md here, so callers have to check the
        // result before relying on the view.
        return false;
    }

    std::unique_ptr<ModelData> md;
    // The middle node of the grid has a neighbour on both sides in all four directions, so an edge
    // can be laid either way from it.
    const MazePoint kCentre = {1, 1, 1, 1};
    // 0.09375 of view space is 18.75 points in an 800 × 600 view.
    const double kDeadZone = 18.75;
};

// Checks that the dead zone is measured from the last point that was used and not from the
// previous event. Otherwise slow drags made of small steps would not get the ball moving.
TEST_F(SliderOnHandMadeMaze, ASmallDragSplitIntoManyEventsLeavesTheBallThenMovesItByTheWhole)
{
    AddEdge(kCentre, 0);
    PutBallAt(kCentre);
    const ScreenPoint theStart = PictureOfBall(md.get());
    const ScreenPoint theEdge = EdgePicture(kCentre, Step(kCentre, 0));
    Player thePlayer(md.get());
    thePlayer.Press(theStart);
    ASSERT_EQ(md->itsGestures.itsDragType, DragSlider);

    // Jiggling back and forth within the dead zone.
    for (int i = 0; i < 20; i++)
        thePlayer.MoveTo(Along(theStart, theEdge, i % 2 == 0 ? 15.0 : -15.0));
    // Successive events lie 30 points apart, more than the 18.75 of the dead zone, yet each is
    // just 15 from the press. A zone measured from event to event would have let the ball go.
    EXPECT_TRUE(BallAtNode(kCentre));
    thePlayer.MoveTo(theStart);

    // Five small steps along the edge, 18 points in all.
    for (int i = 1; i <= 5; i++) {
        // The fifth step reaches 18.0 points, still under 18.75. The sixth, at 21.6 below, is the
        // first one outside.
        thePlayer.MoveTo(Along(theStart, theEdge, 3.6 * i));
        EXPECT_TRUE(BallAtNode(kCentre)) << "step " << i;
    }
    thePlayer.MoveTo(Along(theStart, theEdge, 21.6));
    ASSERT_EQ(md->itsSlider.itsPlacement, SliderOnEdge);
    const float theSplitDistance = md->itsSlider.itsDistance;
    // The ball moves by the full 21.6 points, including the part inside the dead zone. Subtracting
    // the zone would leave only 2.85 points of motion.
    EXPECT_NEAR(theSplitDistance, 21.6 / Length(theEdge), 1e-4);

    // The same motion in one event.
    PutBallAt(kCentre);
    // Pressing again sets the last drag point back to theStart; PutBallAt resets just the slider.
    thePlayer.Press(theStart);
    thePlayer.MoveTo(Along(theStart, theEdge, 21.6));
    EXPECT_FLOAT_EQ(md->itsSlider.itsDistance, theSplitDistance);
}

TEST_F(SliderOnHandMadeMaze, WithNoEdgeAlongTheMotionTheBallStaysAtItsNode)
{
    // The sole edge leads from the centre to the upper node in direction 1, while the drag below
    // goes the opposite way.
    AddEdge(kCentre, 1);
    PutBallAt(kCentre);
    const ScreenPoint theStart = PictureOfBall(md.get());
    const ScreenPoint theEdge = EdgePicture(kCentre, Step(kCentre, 1));
    Player thePlayer(md.get());
    thePlayer.Press(theStart);
    for (int i = 1; i <= 10; i++)
        thePlayer.MoveTo(Along(theStart, theEdge, -10.0 * i));
    // The drag has gone 100 points by now, far outside the dead zone, so it is the missing edge
    // that holds the ball.
    EXPECT_TRUE(BallAtNode(kCentre));
}

TEST_F(SliderOnHandMadeMaze, DraggingFarPastAnEdgesEndLeavesTheBallExactlyOnTheEndNode)
{
    for (int d = 0; d < 4; d++) {
        SetUp();
        // SetUp has replaced the maze, so the factor must be set again for each direction. This is
        // the largest value the setter takes (see ShearSetting).
        Set4DShearFactor(md.get(), 2.8284271247461903);
        AddEdge(kCentre, d);
        PutBallAt(kCentre);
        const ScreenPoint theStart = PictureOfBall(md.get());
        const ScreenPoint theEdge = EdgePicture(kCentre, Step(kCentre, d));
        Player thePlayer(md.get());
        thePlayer.Press(theStart);
        // Three edge lengths plus the dead zone overshoot the end whether or not the zone counts
        // as motion. The ball must come to rest in the node state, not on the edge at distance 1.
        thePlayer.MoveTo(Along(theStart, theEdge, 3.0 * Length(theEdge) + kDeadZone));
        EXPECT_TRUE(BallAtNode(Step(kCentre, d))) << "direction " << d;
        // The ball now sits at the end node, and no edge leads on from there, so dragging further
        // must change nothing.
        thePlayer.MoveTo(Along(theStart, theEdge, 6.0 * Length(theEdge) + kDeadZone));
        EXPECT_TRUE(BallAtNode(Step(kCentre, d))) << "direction " << d;
        thePlayer.Release();
        EXPECT_TRUE(BallAtNode(Step(kCentre, d))) << "direction " << d;
    }
}

TEST_F(SliderOnHandMadeMaze, StartingBackwardAlongAnInboundEdgeMovesTheBallBackFromTheFarEnd)
{
    for (int d = 0; d < 4; d++) {
        SetUp();
        Set4DShearFactor(md.get(), 2.8284271247461903);
        AddEdge(kCentre, d);
        // The edge is stored from its lower end, kCentre, so for a ball at theUpper it is an
        // inbound edge.
        const MazePoint theUpper = Step(kCentre, d);
        PutBallAt(theUpper);
        const ScreenPoint theStart = PictureOfBall(md.get());
        const ScreenPoint theBack = EdgePicture(theUpper, kCentre);
        // The 20-point drag below has to leave the dead zone and still stop short of the far end,
        // so the picture of the edge must be clearly longer than 20 points.
        ASSERT_GT(Length(theBack), 30.0) << "direction " << d;
        Player thePlayer(md.get());
        thePlayer.Press(theStart);
        thePlayer.MoveTo(Along(theStart, theBack, 20.0));
        EXPECT_EQ(md->itsSlider.itsPlacement, SliderOnEdge) << "direction " << d;
        EXPECT_EQ(md->itsSlider.itsDirection, d);
        // The slider names an edge by its lower end whichever way the ball entered it. Hence the
        // node switches from theUpper to kCentre.
        EXPECT_TRUE(SameNode(md->itsSlider.itsNode, kCentre)) << "direction " << d;
        // Distance counts from the lower end, so a ball coming from the upper end starts at 1 and
        // falls. With an edge 80 points long, 20 points give 1 - 20/80 = 0.75.
        EXPECT_NEAR(md->itsSlider.itsDistance, 1.0 - 20.0 / Length(theBack), 1e-4);
        // The mouse stays well inside the ball's picture (about 17 points in
        // radius); only the perspective bends the two apart.
        ScreenPoint theBall = PictureOfBall(md.get());
        ScreenPoint theMouse = Along(theStart, theBack, 20.0);
        EXPECT_LT(Length({theBall.x - theMouse.x, theBall.y - theMouse.y}), 4.0);
    }
}

TEST_F(SliderOnHandMadeMaze, ADragExactlyBetweenTwoEdgesTakesTheLowerDirection)
{
    // Unturned, the x and y edges from the centre point right and up on the
    // screen; a drag along the diagonal follows both equally well.
    md->itsOrientation = {1.0, 0.0, 0.0, 0.0};
    AddEdge(kCentre, 0);
    AddEdge(kCentre, 1);
    PutBallAt(kCentre);
    const ScreenPoint theStart = PictureOfBall(md.get());
    // Exact equality matters here: a start slightly off the middle could let rounding decide the
    // tie.
    ASSERT_EQ(theStart.x, 400.0);
    ASSERT_EQ(theStart.y, 300.0);
    Player thePlayer(md.get());
    thePlayer.Press(theStart);
    // 30 points each way, about 42.4 in all, is well outside the dead zone, with equal parts along
    // both edges.
    thePlayer.MoveTo({430.0, 330.0});
    EXPECT_EQ(md->itsSlider.itsPlacement, SliderOnEdge);
    EXPECT_EQ(md->itsSlider.itsDirection, 0);
}

TEST_F(SliderOnHandMadeMaze, TheDeadZoneAtANodeEndsAtExactlyItsRadius)
{
    // Unturned, the ball at the centre is drawn at the middle of the view and
    // its x and y edges point right and up. Lengths here are in view space.
    const double r = 0.09375, theJustOver = std::nextafter(0.09375, 1.0);
    // In these cases itsForward tells whether the ball sets out from the centre as the edge's
    // lower end, or goes back along the edge that comes in from x = 0. The radius 0.09375 is 3/32,
    // exact in binary, so the cases on the boundary involve no rounding.
    struct {
        double itsX, itsY;
        int itsDirection;  // -1: the ball stays at its node
        bool itsForward;
    } const theCases[] = {
        {r, 0.0, -1, true}, {theJustOver, 0.0, 0, true}, {0.0, r, -1, true},
        {0.0, theJustOver, 1, true}, {-r, 0.0, -1, true}, {-theJustOver, 0.0, 0, false},
        {0.0625, 0.0625, -1, true},  // 0.088 in all
        {0.078125, 0.078125, 0, true},  // 0.110 in all, each part within the zone
        {0.0, -0.5, -1, true},  // no edge that way
    };
    const Vector4 thePressPoint = {0.0, 0.0, -1.5, 1.0};
    for (const auto &c : theCases) {
        SetUp();
        md->itsOrientation = {1.0, 0.0, 0.0, 0.0};
        AddEdge(kCentre, 0);
        AddEdge(kCentre, 1);
        // Opens the way towards negative x. There is no such edge for y, which is why the drag to
        // y = -0.5 leaves the ball in place.
        AddEdge({0, 1, 1, 1}, 0);
        PutBallAt(kCentre);
        // Setting the point directly and calling DragSliderFromNode skips the conversion from
        // mouse points, whose rounding could blur the difference between r and the next double.
        md->itsGestures.itsPrevDragPoint = thePressPoint;
        const Vector4 P = {c.itsX, c.itsY, -1.5, 1.0};
        DragSliderFromNode(md.get(), &P);
        const Vector4 &thePrev = md->itsGestures.itsPrevDragPoint;
        if (c.itsDirection < 0) {
            EXPECT_TRUE(BallAtNode(kCentre)) << c.itsX << ", " << c.itsY;
            // While the ball stays, the old point must be kept so that later motion adds up from
            // it.
            EXPECT_TRUE(thePrev.x == thePressPoint.x && thePrev.y == thePressPoint.y)
                << c.itsX << ", " << c.itsY;
            continue;
        }
        ASSERT_EQ(md->itsSlider.itsPlacement, SliderOnEdge) << c.itsX << ", " << c.itsY;
        EXPECT_EQ(md->itsSlider.itsDirection, c.itsDirection);
        EXPECT_TRUE(
            SameNode(md->itsSlider.itsNode, c.itsForward ? kCentre : MazePoint {0, 1, 1, 1}))
            << c.itsX << ", " << c.itsY;
        // Once the ball moves, the point is used up; keeping the old one would count the same
        // motion twice.
        EXPECT_TRUE(thePrev.x == P.x && thePrev.y == P.y) << c.itsX << ", " << c.itsY;
    }
}

TEST_F(SliderOnHandMadeMaze, TheLastDragPointAndTimeChangeOnlyWhenAnEventIsUsed)
{
    // Whether a dragged event leaves its point and its time stamp as the last
    // ones: the time always once a drag is on, the point only where it was
    // used to turn the maze or to move the ball along an edge.
    struct Case {
        const char *itsName;
        // The layouts capture by reference and run after SetUp, so they work on the maze of the
        // current case and not on the one that existed when the table was built.
        std::function<void()> itsLayout;  // edges, ball and view
        bool itsOnTheBall;  // pressed on the ball, else on empty space
        double itsPoints;  // the move, along the picture of the ball's x edge
        double itsSeconds;  // time from the press to the move
        bool itsReleasedFirst;
        bool itsPointKept, itsTimeKept;
    };
    // One step in w from here is kCentre.
    const MazePoint theLowerW = {1, 1, 1, 0};
    const Case theCases[] = {
        {"turning", [] {}, false, 40.0, 0.1, false, false, false},
        {"turning, earlier time stamp", [] {}, false, 40.0, -0.1, false, true, false},
        {"turning, same time stamp", [] {}, false, 40.0, 0.0, false, true, true},
        {"ball within the dead zone", [&] { PutBallAt(kCentre); }, true, 10.0, 0.1, false, true,
            false},
        {"ball, no edge that way", [&] { PutBallAt(kCentre); }, true, -40.0, 0.1, false, true,
            false},
        {"ball leaves its node", [&] { PutBallAt(kCentre); }, true, 40.0, 0.1, false, false, false},
        {"ball along its edge", [&] { PutBallOnEdge(kCentre, 0, 0.5f); }, true, 10.0, 0.1, false,
            false, false},
        {"ball pushed past the end", [&] { PutBallOnEdge(kCentre, 0, 0.9f); }, true, 200.0, 0.1,
            false, false, false},
        {"ball on an edge seen end-on",
            [&] {
                // A failed ASSERT leaves just this lambda; the test is marked as failed, but the
                // loop goes on with the case.
                ASSERT_TRUE(TurnTheDiagonalTowardsTheEye());
                AddEdge(theLowerW, 3);
                PutBallOnEdge(theLowerW, 3, 0.5f);
            },
            true, 40.0, 0.1, false, false, false},
        {"after the release", [&] { PutBallAt(kCentre); }, true, 40.0, 0.1, true, true, true},
    };
    for (const Case &c : theCases) {
        SetUp();
        AddEdge(kCentre, 0);
        c.itsLayout();
        // Measured after the layout, because the end-on case turns the view and with it the
        // picture of the edge.
        const ScreenPoint theEdge = EdgePicture(kCentre, Step(kCentre, 0));
        const ScreenPoint theStart =
            c.itsOnTheBall ? PictureOfBall(md.get()) : ScreenPoint {700, 500};
        const ScreenPoint theEnd = Along(theStart, theEdge, c.itsPoints);
        // The handlers are called directly so that the test can choose the time stamps. The press
        // is at 10.0, so an itsSeconds of -0.1 gives an event at 9.9, before the press.
        HandleMouseDown(md.get(), At(theStart), 10.0);
        ASSERT_EQ(md->itsGestures.itsDragType, c.itsOnTheBall ? DragSlider : DragRotate)
            << c.itsName;
        const Vector4 thePressed = MouseLocationToViewPoint(At(theStart));
        ASSERT_EQ(md->itsGestures.itsPrevDragPoint.x, thePressed.x) << c.itsName;
        ASSERT_EQ(md->itsGestures.itsPrevDragTime, 10.0) << c.itsName;
        if (c.itsReleasedFirst)
            HandleMouseUp(md.get());

        HandleMouseDragged(md.get(), At(theEnd), 10.0 + c.itsSeconds);
        // The expected point comes from the same conversion as the handler's, so the comparisons
        // below can be exact.
        const Vector4 theExpected =
            c.itsPointKept ? thePressed : MouseLocationToViewPoint(At(theEnd));
        EXPECT_EQ(md->itsGestures.itsPrevDragPoint.x, theExpected.x) << c.itsName;
        EXPECT_EQ(md->itsGestures.itsPrevDragPoint.y, theExpected.y) << c.itsName;
        EXPECT_EQ(md->itsGestures.itsPrevDragPoint.z, -1.5) << c.itsName;
        EXPECT_EQ(md->itsGestures.itsPrevDragPoint.w, 1.0) << c.itsName;
        EXPECT_EQ(md->itsGestures.itsPrevDragTime, c.itsTimeKept ? 10.0 : 10.0 + c.itsSeconds)
            << c.itsName;
    }
}

struct Release {
    float itsDistance;
    bool itsGoalAtUpperEnd;
    SliderPlacement itsPlacement;
    bool itsAtUpperEnd;  // where a ball at a node ends up
    bool itsSolved;
};

// GoogleTest finds this function through the namespace of Release and uses it to describe a
// parameter; without it, the parameter would be shown as raw bytes.
void PrintTo(const Release &r, std::ostream *anOut)
{
    *anOut << "distance " << r.itsDistance << ", goal at the "
           << (r.itsGoalAtUpperEnd ? "upper" : "lower") << " end";
}

class ReleaseOnAnEdge : public SliderOnHandMadeMaze,
                        public ::testing::WithParamInterface<Release> { };

TEST_P(ReleaseOnAnEdge, SnapsWithinAnEighthOfAnEndAndSolvesOnlyOnTheGoalNode)
{
    // Has to exist before the release so that the sound of solving is counted.
    SoundRecorder theSounds;
    const Release &r = GetParam();
    AddEdge(kCentre, 2);
    const MazePoint theUpper = Step(kCentre, 2);
    md->itsGoal = r.itsGoalAtUpperEnd ? theUpper : kCentre;
    PutBallOnEdge(kCentre, 2, r.itsDistance);

    Player thePlayer(md.get());
    // The button goes down and up without a move, so any change of the ball comes from the release
    // alone.
    thePlayer.Press(PictureOfBall(md.get()));
    ASSERT_EQ(md->itsGestures.itsDragType, DragSlider);
    thePlayer.Release();

    EXPECT_EQ(md->itsSlider.itsPlacement, r.itsPlacement);
    if (r.itsPlacement == SliderAtNode) {
        EXPECT_TRUE(BallAtNode(r.itsAtUpperEnd ? theUpper : kCentre));
    } else {
        // A ball too far from both ends must stay exactly where it was let go.
        EXPECT_EQ(md->itsSlider.itsDistance, r.itsDistance);
        EXPECT_TRUE(SameNode(md->itsSlider.itsNode, kCentre));
    }
    EXPECT_EQ(md->itsMazeIsSolved, r.itsSolved);
    EXPECT_EQ(theSounds.sounds().size(), r.itsSolved ? 1u : 0u);

    // Pressing and releasing again on the solved goal plays nothing more.
    thePlayer.Press(PictureOfBall(md.get()));
    thePlayer.Release();
    EXPECT_EQ(theSounds.sounds().size(), r.itsSolved ? 1u : 0u);
}

// 0.875 and 0.125 are exact in binary and lie right on the limits of the snap, which count as
// inside; 0.13 is just beyond. At 0.9 with the goal at the lower end, the ball snaps to the upper
// node and the maze stays unsolved.
INSTANTIATE_TEST_SUITE_P(Distances, ReleaseOnAnEdge,
    ::testing::Values(Release {0.9f, true, SliderAtNode, true, true},
        Release {0.875f, true, SliderAtNode, true, true},
        Release {0.9f, false, SliderAtNode, true, false},
        Release {0.125f, false, SliderAtNode, false, true},
        Release {0.125f, true, SliderAtNode, false, false},
        Release {0.5f, true, SliderOnEdge, false, false},
        Release {0.5f, false, SliderOnEdge, false, false},
        Release {0.13f, false, SliderOnEdge, false, false}));

TEST_F(SliderOnHandMadeMaze, ASecondReleaseOnTheGoalPlaysNothing)
{
    SoundRecorder theSounds;
    md->itsGoal = kCentre;
    PutBallAt(kCentre);
    // Calls the release step directly, twice, without a press in between. The second call finds
    // the ball still on the goal but must not announce it again.
    ReleaseSlider(md.get());
    ReleaseSlider(md.get());
    EXPECT_TRUE(md->itsMazeIsSolved);
    EXPECT_EQ(theSounds.sounds().size(), 1u);
}

TEST_F(SliderOnHandMadeMaze, TheBallIsDrawnOnItsTrack)
{
    Set4DShearFactor(md.get(), 2.8284271247461903);
    for (int d = 0; d < 4; d++) {
        const MazePoint theUpper = Step(kCentre, d);
        Vector4 a = NodeGridPoint(md.get(), kCentre), b = NodeGridPoint(md.get(), theUpper);
        // No edge is laid in this test: the position follows from the slider's own record and the
        // two grid points.
        PutBallOnEdge(kCentre, d, 0.25f);
        Vector4 theBall;
        GetSliderPosition(md.get(), &theBall);
        // A quarter of the way from a to b, worked out for each coordinate. For d = 3 this also
        // checks that the ball follows the shear that separates the two w layers.
        EXPECT_NEAR(theBall.x, a.x + 0.25 * (b.x - a.x), 1e-6) << "direction " << d;
        EXPECT_NEAR(theBall.y, a.y + 0.25 * (b.y - a.y), 1e-6) << "direction " << d;
        EXPECT_NEAR(theBall.z, a.z + 0.25 * (b.z - a.z), 1e-6) << "direction " << d;
        EXPECT_EQ(theBall.w, 1.0);
    }
}

TEST_F(SliderOnHandMadeMaze, AWEdgeSeenEndOnDoesNotMoveTheBall)
{
    ASSERT_TRUE(TurnTheDiagonalTowardsTheEye());

    const MazePoint theLower = {1, 1, 1, 0};
    AddEdge(theLower, 3);
    ScreenPoint theEdge = EdgePicture(theLower, Step(theLower, 3));
    // Perspective and rounding leave a trace of length, so the limit is small rather than zero.
    ASSERT_LT(Length(theEdge), 0.2);  // the two ends are drawn on one spot

    Player thePlayer(md.get());
    PutBallOnEdge(theLower, 3, 0.5f);
    const ScreenPoint theStart = PictureOfBall(md.get());
    thePlayer.Press(theStart);
    ASSERT_EQ(md->itsGestures.itsDragType, DragSlider);
    for (int i = 0; i < 8; i++) {
        // Steps of 45° around the start, 60 points out, so that no screen direction can move the
        // ball along the edge.
        double theAngle8 = i * 0.7853981633974483;
        thePlayer.MoveTo(
            {theStart.x + 60.0 * std::cos(theAngle8), theStart.y + 60.0 * std::sin(theAngle8)});
        EXPECT_EQ(md->itsSlider.itsPlacement, SliderOnEdge);
        // Exact equality: even a tiny drift would mean that the drag had been divided by a nearly
        // vanishing length.
        EXPECT_EQ(md->itsSlider.itsDistance, 0.5f);
    }
    thePlayer.Release();

    // From the node, the ball cannot be dragged onto it either.
    PutBallAt(theLower);
    Vector4 theNode;
    GetSliderPosition(md.get(), &theNode);
    thePlayer.Press(PictureOfBall(md.get()));
    for (int i = 0; i < 8; i++) {
        double theAngle8 = i * 0.7853981633974483;
        thePlayer.MoveTo(
            {theStart.x + 60.0 * std::cos(theAngle8), theStart.y + 60.0 * std::sin(theAngle8)});
        Vector4 theBall;
        GetSliderPosition(md.get(), &theBall);
        // Compares the drawn position and not the placement, so during the drag a ball recorded on
        // the edge at distance 0 would pass too. The node state is demanded after the release.
        EXPECT_EQ(theBall.x, theNode.x);
        EXPECT_EQ(theBall.y, theNode.y);
        EXPECT_EQ(theBall.z, theNode.z);
    }
    thePlayer.Release();
    EXPECT_TRUE(BallAtNode(theLower));
}

TEST(ShearSetting, TakesValuesWithinItsRangeAndIgnoresAllOthers)
{
    std::unique_ptr<ModelData> md = MakeMaze(3, 1);
    // Both ends of the range and a value between them. The last one, 1.0, stays in force while the
    // rejected values are tried.
    const double theTaken[] = {0.125, 2.8284271247461903, 1.0};
    // Includes the nearest doubles outside each end. NaN needs its own case because its
    // comparisons with the limits are false, so a check that merely looks for values too low or
    // too high would let it in.
    const double theIgnored[] = {0.1, std::nextafter(0.125, 0.0),
        std::nextafter(2.8284271247461903, 3.0), 3.0, -1.0,
        std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()};
    for (double x : theTaken) {
        md->itsRedrawNeeded = false;
        Set4DShearFactor(md.get(), x);
        EXPECT_EQ(md->its4DShearFactor, x);
        // The shear used for drawing is the factor times the track radius, and the two must change
        // together.
        EXPECT_EQ(md->its4DShear, x * md->itsTrackRadius);
        EXPECT_TRUE(md->itsRedrawNeeded);
    }
    for (double x : theIgnored) {
        const double theFactor = md->its4DShearFactor, theShear = md->its4DShear;
        // Cleared before the call, so that a redraw requested for an ignored value shows up.
        md->itsRedrawNeeded = false;
        Set4DShearFactor(md.get(), x);
        EXPECT_EQ(md->its4DShearFactor, theFactor) << x;
        EXPECT_EQ(md->its4DShear, theShear) << x;
        EXPECT_FALSE(md->itsRedrawNeeded) << x;
    }
}

// The same fixture under a second suite name, so that a test filter can select these tests
// separately.
class SliderReports : public SliderOnHandMadeMaze { };

TEST_F(SliderReports, ACorruptMazeStopsWithTheAssertionReport)
{
    struct Case {
        const char *itsFunction;
        const char *itsReason;
        std::function<void()> itsBody;
    };
    const Vector4 theFar = {0.5, 0.5, -1.5, 1.0};
    // The cases share this one maze, with no SetUp between them. They rely on the damage done in a
    // child process staying there.
    ModelData *m = md.get();
    const Case theCases[] = {
        {"DragSliderFromNode", "Maze size must be at least 2",
            [m, theFar] {
                m->itsMazeSize = 1;
                m->itsSlider = {SliderAtNode, {0, 0, 0, 0}, 0, {}, 0.0f};
                m->itsGestures.itsPrevDragPoint = {0.0, 0.0, -1.5, 1.0};
                DragSliderFromNode(m, &theFar);
            }},
        {"DragSliderAlongEdge", "Maze size must be at least 2",
            [m, theFar] {
                m->itsMazeSize = 1;
                m->itsSlider = {SliderOnEdge, {0, 0, 0, 0}, 0, {}, 0.5f};
                DragSliderFromNode(m, &theFar);
            }},
        {"DragSliderFromNode", "Internal error:  maze contains invalid inbound edge",
            [this] {
                const MazePoint theCorner = {0, 1, 1, 1};
                // An inbound edge at x = 0 would have to start at x = -1, which the grid does not
                // have.
                md->itsNodes[0][1][1][1].itsInbound[0] = true;  // from outside the grid
                PutBallAt(theCorner);
                const ScreenPoint theStart = PictureOfBall(md.get());
                // The outward direction is taken from the neighbour inside the grid, since the
                // supposed start of the edge has no node to draw.
                const ScreenPoint theBack = EdgePicture(Step(theCorner, 0), theCorner);
                Player thePlayer(md.get());
                thePlayer.Press(theStart);
                thePlayer.MoveTo(Along(theStart, theBack, 40.0));
            }},
        {"SnapSliderToNode", "Internal error:  maze contains invalid outbound edge",
            [m] {
                // x = 2 is the last coordinate for size 3, so this edge would end at x = 3.
                // Distance 1 puts the ball at that upper end and makes the snap go there.
                SliderPosition theSlider = {SliderOnEdge, {2, 0, 0, 0}, 0, {}, 1.0f};
                SnapSliderToNode(&theSlider, m->itsMazeSize, 0.0);
            }},
    };
    for (const Case &c : theCases) {
        // Run in a child process because the report ends the process that makes it.
        ChildResult theResult = RunInChild(c.itsBody);
        EXPECT_TRUE(theResult.itsExited);
        // Status 1 from a normal exit tells the program's own report from a crash by a signal.
        EXPECT_EQ(theResult.itsExitStatus, 1) << c.itsReason;
        EXPECT_TRUE(
            IsAssertionReport(theResult.itsStdout, "KesmorSlider.cpp", c.itsFunction, c.itsReason))
            << theResult.itsStdout;
    }
}

}  // namespace
