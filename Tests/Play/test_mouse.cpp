// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse gestures as the player meets them: where a click lands, grabbing
// the ball or the maze, the trackball's turn, the spin a release leaves, the
// snap onto an axis-aligned view, and the events that must change nothing.
#include "ChildProcess.h"
#include "ErrorRecorder.h"
#include "KesmorFrameMatrices.h"
#include "KesmorSimulation.h"
#include "PlayerSupport.h"
#include "TarvexRotations.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Feeds scripted presses, moves and releases to the mouse handlers and checks the state they leave
// in a ModelData: orientation, spin, ball, drag type and the redraw flag. Positions are written in
// view space and turned into screen points by FromView. Most tests go through a Player; those that
// depend on exact time stamps call HandleMouseDown, HandleMouseDragged and HandleMouseUp
// themselves. A press picks the kind of drag, the moves build up a drag velocity, and the release
// turns that velocity into spin, snaps the view or drops both. Where frames matter,
// SimulationUpdate is called by hand, so nothing moves between events unless a test asks for it.
const double kPi = 3.141592653589793;
const double kDegree = kPi / 180.0;

// Points per unit of view space in an 800 × 600 view.
const double kScale = 200.0;

// Puts the view's origin at the centre of the window, with y growing downward on screen as in view
// space. For example (0.2, 0.1) becomes (400 + 40, 300 + 20) = (440, 320).
ScreenPoint FromView(double x, double y)
{
    return {0.5 * kViewWidth + kScale * x, 0.5 * kViewHeight + kScale * y};
}

// Builds a unit quaternion from an angle in radians and an axis of any length except zero, which
// would divide by zero. The component order matters: a is the cosine of the half angle, while b, c
// and d take the z, x and y parts of the axis.
Isometry Turn(double anAngle, double nx, double ny, double nz)
{
    double theLength = std::sqrt(nx * nx + ny * ny + nz * nz);
    double s = std::sin(anAngle / 2.0) / theLength;
    return {std::cos(anAngle / 2.0), s * nz, s * nx, s * ny};
}

Isometry Then(const Isometry &a, const Isometry &b)
{
    Isometry theResult;
    ComposeIsometries(GeometrySpherical, &a, &b, &theResult);
    return theResult;
}

// Compares bit for bit in effect, without tolerance, so it can tell "left alone" from "recomputed
// to nearly the same". It also treats q and −q as different although they turn space alike.
bool SameIsometry(const Isometry &a, const Isometry &b)
{
    return a.a == b.a && a.b == b.b && a.c == b.c && a.d == b.d;
}

// Where the turn from aBefore to anAfter (acting in view space) takes a view direction.
Vector4 Turned(const Isometry &aBefore, const Isometry &anAfter, Vector4 aDirection)
{
    // With row vectors the leftmost matrix acts first, so D undoes the earlier orientation and
    // then applies the later one. What remains is the turn made between the two, expressed in view
    // space.
    Matrix4 R0, R1, theInverse, D;
    MakeMatrixFromIsometry(GeometrySpherical, &aBefore, R0);
    MakeMatrixFromIsometry(GeometrySpherical, &anAfter, R1);
    InvertIsometryMatrix(R0, theInverse);
    MultiplyMatrices(theInverse, R1, D);
    // A w of zero makes this a direction, so that callers can pass trackball points whatever their
    // w.
    aDirection.w = 0.0;
    Vector4 theResult;
    RowVectorTimesMatrix(&aDirection, D, &theResult);
    return theResult;
}

void ExpectSameDirection(const Vector4 &a, const Vector4 &b, double aTolerance)
{
    EXPECT_NEAR(a.x, b.x, aTolerance);
    EXPECT_NEAR(a.y, b.y, aTolerance);
    EXPECT_NEAR(a.z, b.z, aTolerance);
}

double Length(const Vector3 &v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

class Mouse : public ::testing::Test {
protected:
    void SetUp() override { md = MakeMaze(3, 4); }
    // A corner of the view, far from any part of the maze's picture.
    ScreenPoint EmptySpace() const { return {790.0, 590.0}; }

    // Several tests call SetUp again inside a loop. That frees the previous maze, so a Player or a
    // pointer from md.get() must be made anew after each SetUp, as the loop bodies do.
    std::unique_ptr<ModelData> md;
};

struct ViewPointCase {
    float itsX, itsY, itsWidth, itsHeight;
    double itsViewX, itsViewY;
};

TEST(MouseLocation, ClicksBecomePointsOfTheFramePlane)
{
    // The shorter side of the window spans 3 units in either shape, so one unit is 600 / 3 = 200
    // points. In the tall window (300, 700) gives y = (700 − 400) / 200 = 1.5. The expected values
    // are exact in binary, which is why the checks below can use equality.
    const ViewPointCase theCases[] = {
        {400, 300, 800, 600, 0.0, 0.0},
        {700, 300, 800, 600, 1.5, 0.0},
        {400, 600, 800, 600, 0.0, 1.5},
        {0, 0, 800, 600, -2.0, -1.5},
        {300, 700, 600, 800, 0.0, 1.5},
        {600, 400, 600, 800, 1.5, 0.0},
        {450, 150, 800, 600, 0.25, -0.75},
    };
    for (const ViewPointCase &c : theCases) {
        Vector4 p = MouseLocationToViewPoint({c.itsX, c.itsY, c.itsWidth, c.itsHeight});
        EXPECT_EQ(p.x, c.itsViewX) << c.itsX << "," << c.itsY;
        EXPECT_EQ(p.y, c.itsViewY) << c.itsX << "," << c.itsY;
        EXPECT_EQ(p.z, -1.5);
        EXPECT_EQ(p.w, 1.0);
    }
}

TEST(MouseWithoutMaze, APressBeforeAnyMazeTurnsTheEmptyBox)
{
    std::unique_ptr<ModelData> md(new ModelData);
    SetUpModelData(md.get());
    // Guards the premise: with a maze present the press might meet a ball, and the test would no
    // longer show that an empty model still accepts a turn.
    ASSERT_EQ(md->itsMazeSize, 0u);
    const Isometry theStart = md->itsOrientation;
    Player thePlayer(md.get());
    thePlayer.Press(FromView(0.2, 0.1));
    EXPECT_EQ(md->itsGestures.itsDragType, DragRotate);
    EXPECT_EQ(Length(md->itsAngularVelocity), 0.0);
    EXPECT_TRUE(md->itsRedrawNeeded);
    thePlayer.MoveTo(FromView(0.4, 0.1));
    EXPECT_FALSE(SameIsometry(md->itsOrientation, theStart));
    thePlayer.Release();
    EXPECT_EQ(md->itsGestures.itsDragType, DragNone);
    EXPECT_FALSE(md->itsGestures.itsDragInProgress);
}

TEST_F(Mouse, EventsWithoutAPressAreIgnored)
{
    const Isometry theStart = md->itsOrientation;
    // Cleared and preset so that a handler that acts by mistake is noticed: a redraw request would
    // raise the flag, and a release treated as real would overwrite the spin.
    md->itsRedrawNeeded = false;
    md->itsAngularVelocity = {0.1, 0.2, 0.3};
    HandleMouseDragged(md.get(), At(FromView(0.5, 0.5)), 2000.0);
    HandleMouseUp(md.get());
    EXPECT_TRUE(SameIsometry(md->itsOrientation, theStart));
    EXPECT_EQ(md->itsAngularVelocity.y, 0.2);
    EXPECT_FALSE(md->itsRedrawNeeded);
}

TEST_F(Mouse, APressAndReleaseOnEmptySpaceStopsTheSpinForGood)
{
    md->itsAngularVelocity = {0.3, -0.2, 0.1};
    const Isometry theStart = md->itsOrientation;
    Player thePlayer(md.get());
    thePlayer.Press(EmptySpace());
    EXPECT_EQ(md->itsGestures.itsDragType, DragRotate);
    EXPECT_EQ(Length(md->itsAngularVelocity), 0.0);
    thePlayer.Release();
    EXPECT_EQ(Length(md->itsAngularVelocity), 0.0);
    // Holds only because the starting view is outside the snap range or exactly on a listed view;
    // otherwise the release would move it.
    EXPECT_TRUE(SameIsometry(md->itsOrientation, theStart));
    EXPECT_TRUE(md->itsRedrawNeeded);
}

TEST_F(Mouse, TheBallIsGrabbedExactlyWithinItsPicture)
{
    // The ball's outline as the camera sees it: the cone from the eye that
    // touches its sphere.
    Vector4 theBall;
    GetSliderPosition(md.get(), &theBall);
    const Vector4 c = ViewAlignedPoint(md.get(), theBall);
    const Vector4 theEye = {0.0, 0.0, -kEyeDistance, 1.0};
    Vector4 u = {c.x - theEye.x, c.y - theEye.y, c.z - theEye.z, 0.0};
    const double theDistance = Length3D(&u);
    Normalize3D(&u);
    // The maze spans 2 units across itsMazeSize − 1 edges, so the ball's radius is scaled by the
    // edge length. At size 3 that factor is 2 / 2 = 1.
    const double theRadius = md->itsSliderRadius * 2.0 / (md->itsMazeSize - 1);
    const double theHalfAngle = std::asin(theRadius / theDistance);
    // p1 and p2 become unit vectors at right angles to the line of sight u and to each other, so
    // an angle phi can run around the cone's axis. This needs u not to be parallel to the y axis
    // used as the starting guess.
    Vector4 p1 = {0.0, 1.0, 0.0, 0.0}, p2;
    CrossProduct(&u, &p1, &p1);
    Normalize3D(&p1);
    CrossProduct(&u, &p1, &p2);

    Player thePlayer(md.get());
    // The factors stay 3 percent off the outline on either side, so rounding at the edge cannot
    // decide a case. The cone is computed once for all 32 presses, which therefore rely on a press
    // and release without a move leaving the view and the ball where they were.
    for (double k : {0.0, 0.97, 1.03, 1.5}) {
        for (int i = 0; i < 8; i++) {
            const double phi = i * kPi / 4.0, a = k * theHalfAngle;
            Vector4 theRay;
            theRay.x =
                std::cos(a) * u.x + std::sin(a) * (std::cos(phi) * p1.x + std::sin(phi) * p2.x);
            theRay.y =
                std::cos(a) * u.y + std::sin(a) * (std::cos(phi) * p1.y + std::sin(phi) * p2.y);
            theRay.z =
                std::cos(a) * u.z + std::sin(a) * (std::cos(phi) * p1.z + std::sin(phi) * p2.z);
            // Stretches the ray until it meets the frame plane. The eye lies on the z axis, so the
            // scaled x and y are already view coordinates there.
            const double t = kFramePlaneDistance / theRay.z;
            thePlayer.Press(FromView(t * theRay.x, t * theRay.y));
            EXPECT_EQ(md->itsGestures.itsDragType, k < 1.0 ? DragSlider : DragRotate)
                << k << " " << i;
            thePlayer.Release();
        }
    }
}

TEST_F(Mouse, GrabbingThePulsingBallEndsThePulseAndFlashesTheGoalOnce)
{
    ErrorRecorder theRecorder;  // the pulse must end before the flash begins
    SimulationEnd(md.get());
    SimulationBegin(md.get(), SimulationPulseSlider);
    Player thePlayer(md.get());
    thePlayer.Press(PictureOfBall(md.get()));
    EXPECT_EQ(md->itsGestures.itsDragType, DragSlider);
    EXPECT_EQ(md->itsSimulation, SimulationFlashGoal);
    thePlayer.Release();
    // Ten frames, a sixth of a second, must be enough for the flash to run out. The second press
    // then finds no pulse to end and must not start another flash.
    for (int i = 0; i < 10; i++)
        SimulationUpdate(md.get(), 1.0 / 60.0);
    ASSERT_EQ(md->itsSimulation, SimulationNone);
    thePlayer.Press(PictureOfBall(md.get()));
    EXPECT_EQ(md->itsGestures.itsDragType, DragSlider);
    EXPECT_EQ(md->itsSimulation, SimulationNone);
    EXPECT_TRUE(theRecorder.errors().empty());
}

// The animation loop between two events: frames for as long as the picture may change.
int RunFramesUntilAtRest(ModelData *md)
{
    int theFrames = 0;
    while (SimulationWantsUpdates(md) && theFrames < 100) {
        SimulationUpdate(md, 1.0 / 60.0);
        theFrames++;
    }
    return theFrames;
}

TEST_F(Mouse, EveryDragEventAsksForAFrameOnceThePictureIsAtRest)
{
    // Dragging the ball goes through the dead zone, along the edge, onto the
    // next node and on past it; every event must be drawn.
    for (bool theBall : {false, true}) {
        SetUp();
        SimulationEnd(md.get());
        if (theBall)
            SimulationBegin(md.get(), SimulationPulseSlider);
        const std::vector<MazePoint> thePath = PathToGoal(md.get());
        ASSERT_GE(thePath.size(), 2u);
        const ScreenPoint theFrom = theBall ? PictureOfBall(md.get()) : FromView(0.1, 0.1);
        ScreenPoint theTo = theBall ? PictureOfNode(md.get(), thePath[1]) : FromView(0.5, 0.3);
        // Stretches the way to one and a half times its length. With 60 steps the mouse is over
        // the node's picture at step 40, since 1.5 × 40 / 60 = 1, and the last 20 steps go past
        // it.
        theTo = {theFrom.x + 1.5 * (theTo.x - theFrom.x), theFrom.y + 1.5 * (theTo.y - theFrom.y)};

        Player thePlayer(md.get());
        thePlayer.Press(theFrom);
        ASSERT_EQ(md->itsGestures.itsDragType, theBall ? DragSlider : DragRotate);
        RunFramesUntilAtRest(md.get());  // the goal's flash runs out
        ASSERT_EQ(md->itsSimulation, SimulationNone);

        const int theSteps = 60;
        for (int i = 1; i <= theSteps; i++) {
            const double t = (double)i / theSteps;
            thePlayer.MoveTo(
                {theFrom.x + t * (theTo.x - theFrom.x), theFrom.y + t * (theTo.y - theFrom.y)});
            // Exactly one: zero would mean the event was never drawn, more would mean the drag
            // leaves something running.
            EXPECT_EQ(RunFramesUntilAtRest(md.get()), 1) << (theBall ? "ball" : "turn") << " " << i;
        }
        if (theBall) {
            EXPECT_TRUE(SameNode(md->itsSlider.itsNode, thePath[1]));  // the ball did move
        }
        thePlayer.Release();
        // Only a lower bound, because a released turn may go on spinning and keep asking for
        // frames.
        EXPECT_GE(RunFramesUntilAtRest(md.get()), 1);
    }
}

TEST_F(Mouse, ANewPressDuringADragDropsTheEarlierDragsEnd)
{
    md->itsInertia = true;
    Player thePlayer(md.get());
    thePlayer.Press(FromView(0.1, 0.1));
    thePlayer.MoveTo(FromView(0.3, 0.1));
    ASSERT_GT(Length(md->itsGestures.itsDragVelocity), 0.0);
    // The drag velocity has to be cleared along with the spin. If it survived, releasing this
    // second press without a move would throw the maze with the first drag's speed.
    thePlayer.Press(EmptySpace());  // no release came in between
    EXPECT_EQ(Length(md->itsAngularVelocity), 0.0);
    EXPECT_EQ(Length(md->itsGestures.itsDragVelocity), 0.0);
    EXPECT_EQ(md->itsGestures.itsDragType, DragRotate);
}

TEST_F(Mouse, TheTurnCarriesThePointUnderTheMouseAlong)
{
    Player thePlayer(md.get());
    const Vector4 thePath[] = {{0.3, 0.2, -1.5, 1.0}, {0.45, 0.05, -1.5, 1.0},
        {0.5, -0.1, -1.5, 1.0}, {0.2, -0.4, -1.5, 1.0}};
    thePlayer.Press(FromView(thePath[0].x, thePath[0].y));
    for (int i = 1; i < 4; i++) {
        const Isometry theBefore = md->itsOrientation;
        thePlayer.MoveTo(FromView(thePath[i].x, thePath[i].y));
        // Each step is checked against the orientation just before it, so an error in one step is
        // not hidden by, or blamed on, another. The turn must take the previous trackball point
        // onto the current one.
        ExpectSameDirection(
            Turned(theBefore, md->itsOrientation, GetTrackballPoint(thePath[i - 1])),
            GetTrackballPoint(thePath[i]), 1e-6);
    }
}

TEST_F(Mouse, OutsideTheTrackballsCircleTheMazeTurnsAboutTheLineOfSightOnly)
{
    Player thePlayer(md.get());
    const double r = 1.9;  // beyond the circle of radius 1.5, still inside the view
    const Isometry theStart = md->itsOrientation;
    thePlayer.Press(FromView(r * std::cos(-30 * kDegree), r * std::sin(-30 * kDegree)));
    // Twelve moves of 5 degrees add up to the 60 degrees from −30 to 30 checked below. The first
    // check shows the z axis stays put, the second that the turn about it follows the mouse by the
    // full angle.
    for (int theAngle = -25; theAngle <= 30; theAngle += 5)
        thePlayer.MoveTo(
            FromView(r * std::cos(theAngle * kDegree), r * std::sin(theAngle * kDegree)));
    ExpectSameDirection(
        Turned(theStart, md->itsOrientation, {0.0, 0.0, 1.0, 0.0}), {0.0, 0.0, 1.0, 0.0}, 1e-9);
    ExpectSameDirection(Turned(theStart, md->itsOrientation,
                            {std::cos(-30 * kDegree), std::sin(-30 * kDegree), 0.0, 0.0}),
        {std::cos(30 * kDegree), std::sin(30 * kDegree), 0.0, 0.0}, 1e-6);
}

TEST_F(Mouse, AReleasedTurnKeepsSpinningTheWayItWasThrown)
{
    for (bool theInertia : {true, false}) {
        SetUp();
        md->itsInertia = theInertia;
        Player thePlayer(md.get());
        const Vector4 a = {0.2, 0.1, -1.5, 1.0}, b = {0.22, 0.1, -1.5, 1.0};
        thePlayer.Press(FromView(a.x, a.y));
        thePlayer.MoveTo(FromView(b.x, b.y));
        const Vector3 theThrow = md->itsGestures.itsDragVelocity;
        thePlayer.Release();
        const Isometry theReleased = md->itsOrientation;
        EXPECT_EQ(md->itsGestures.itsDragType, DragNone);
        if (!theInertia) {
            EXPECT_EQ(Length(md->itsAngularVelocity), 0.0);
            continue;
        }
        // Equality is right here because this small throw stays below the cap on spin and the
        // release does not snap, so the velocity is handed over unscaled.
        EXPECT_EQ(md->itsAngularVelocity.x, theThrow.x);
        EXPECT_EQ(md->itsAngularVelocity.y, theThrow.y);
        EXPECT_EQ(md->itsAngularVelocity.z, theThrow.z);

        // The next frames carry the last trackball point on past the mouse,
        // at the speed the mouse moved it.
        SimulationUpdate(md.get(), 1.0 / 60.0);
        Vector4 theFrom = GetTrackballPoint(b);
        Vector4 theTo = Turned(theReleased, md->itsOrientation, theFrom);
        Vector4 theWay = GetTrackballPoint(b), theA = GetTrackballPoint(a);
        theWay = {theWay.x - theA.x, theWay.y - theA.y, theWay.z - theA.z, 0.0};
        Vector4 theStep = {theTo.x - theFrom.x, theTo.y - theFrom.y, theTo.z - theFrom.z, 0.0};
        // The lengths can be compared directly because the mouse step and this frame both last
        // 1/60 s. The small tolerance allows for the point moving on along an arc rather than a
        // straight line.
        EXPECT_NEAR(Length3D(&theStep), Length3D(&theWay), 1e-3 * Length3D(&theWay));
        // Requires the cosine between the two steps to exceed 0.999, so the spin's direction may
        // differ from the mouse's by less than about 2.6 degrees.
        EXPECT_GT(DotProduct3D(&theStep, &theWay), 0.999 * Length3D(&theStep) * Length3D(&theWay));
    }
}

TEST_F(Mouse, AFlickFasterThanTheCapSpinsAtTheCap)
{
    // Measure the throw of one mouse step over a second, then make the same
    // step fast enough for a velocity of length 3, and one of length 1.5.
    HandleMouseDown(md.get(), At(FromView(0.2, 0.1)), 10.0);
    HandleMouseDragged(md.get(), At(FromView(0.4, 0.2)), 11.0);
    // Measured over one second, the velocity's length is the size of the turn itself. The same
    // step made in theRate / 3 seconds therefore has length 3.
    const double theRate = Length(md->itsGestures.itsDragVelocity);
    for (double theWanted : {3.0, 1.5}) {
        SetUp();
        HandleMouseDown(md.get(), At(FromView(0.2, 0.1)), 10.0);
        HandleMouseDragged(md.get(), At(FromView(0.4, 0.2)), 10.0 + theRate / theWanted);
        const Vector3 theThrow = md->itsGestures.itsDragVelocity;
        ASSERT_NEAR(Length(theThrow), theWanted, 1e-9);
        HandleMouseUp(md.get());
        // A velocity of 3 is scaled by 2 / 3 in every component, which keeps the axis; 1.5 is
        // under the cap and passes unchanged. The test relies on inertia being on in a new maze,
        // as without it the release would leave no spin.
        const double theSpin = std::min(theWanted, 2.0);
        EXPECT_NEAR(Length(md->itsAngularVelocity), theSpin, 1e-12);
        EXPECT_NEAR(md->itsAngularVelocity.x, theThrow.x * theSpin / theWanted, 1e-12);
        EXPECT_NEAR(md->itsAngularVelocity.y, theThrow.y * theSpin / theWanted, 1e-12);
        EXPECT_NEAR(md->itsAngularVelocity.z, theThrow.z * theSpin / theWanted, 1e-12);
    }
}

TEST_F(Mouse, TwoDragEventsWithOneTimeStampCountAsOne)
{
    // Turning.
    HandleMouseDown(md.get(), At(FromView(0.1, 0.1)), 5.0);
    HandleMouseDragged(md.get(), At(FromView(0.3, 0.2)), 5.1);
    const Isometry theOrientation = md->itsOrientation;
    const Vector3 theThrow = md->itsGestures.itsDragVelocity;
    const Vector4 thePoint = md->itsGestures.itsPrevDragPoint;
    md->itsRedrawNeeded = false;
    // One stamp equal to the last and one before it. Velocity is the turn divided by the elapsed
    // time, so neither interval can yield one, and the event must leave even the previous drag
    // point alone.
    for (double theTime : {5.1, 5.05}) {
        HandleMouseDragged(md.get(), At(FromView(0.6, 0.5)), theTime);
        EXPECT_TRUE(SameIsometry(md->itsOrientation, theOrientation));
        EXPECT_EQ(md->itsGestures.itsDragVelocity.x, theThrow.x);
        EXPECT_EQ(md->itsGestures.itsDragVelocity.y, theThrow.y);
        EXPECT_EQ(md->itsGestures.itsPrevDragPoint.x, thePoint.x);
        EXPECT_FALSE(md->itsRedrawNeeded);
    }
    HandleMouseUp(md.get());

    // Dragging the ball.
    HandleMouseDown(md.get(), At(PictureOfBall(md.get())), 6.0);
    ASSERT_EQ(md->itsGestures.itsDragType, DragSlider);
    md->itsRedrawNeeded = false;
    const SliderPosition theSlider = md->itsSlider;
    // The press's own time stamp counts too: a move at 6.0 right after a press at 6.0 must not
    // shift the ball.
    HandleMouseDragged(md.get(), At(FromView(1.0, 1.0)), 6.0);
    EXPECT_EQ(md->itsSlider.itsPlacement, theSlider.itsPlacement);
    EXPECT_TRUE(SameNode(md->itsSlider.itsNode, theSlider.itsNode));
    EXPECT_FALSE(md->itsRedrawNeeded);
}

struct SnapCase {
    int itsBase;  // entry of the table the orientation starts from
    double itsDegrees;  // then turned by this much
    bool itsSnaps;
};

void PrintTo(const SnapCase &c, std::ostream *anOut)
{
    *anOut << c.itsDegrees << " degrees from entry " << c.itsBase;
}

// Mouse is already a googletest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class SnapOnRelease : public Mouse, public ::testing::WithParamInterface<SnapCase> { };

TEST_P(SnapOnRelease, ATurnEndingNearAnAxisAlignedViewLandsExactlyOnIt)
{
    const SnapCase &c = GetParam();
    const Isometry theBase = AxisAlignedOrientations[c.itsBase];
    // The axis is tilted against all three coordinate axes, so the test does not favour a turn
    // about one of them.
    md->itsOrientation = Then(theBase, Turn(c.itsDegrees * kDegree, 0.3, -0.5, 0.8));
    const Isometry theStart = md->itsOrientation;
    Player thePlayer(md.get());
    thePlayer.Press(EmptySpace());
    thePlayer.Release();
    if (c.itsSnaps) {
        // The result must be the very entry the turn started from, sign included: near entry 1,
        // which is −1, it may not become entry 0, though both show the same view.
        EXPECT_TRUE(SameIsometry(md->itsOrientation, theBase));
    } else {
        EXPECT_TRUE(SameIsometry(md->itsOrientation, theStart));
    }
    EXPECT_EQ(Length(md->itsAngularVelocity), 0.0);
}

// The 5.0 and 5.5 degree cases enclose the limit of the snap. A negative angle checks the other
// direction, and 0 and 47 are the first and last entries of the table.
INSTANTIATE_TEST_SUITE_P(Angles, SnapOnRelease,
    ::testing::Values(SnapCase {0, 3.0, true}, SnapCase {1, 3.0, true}, SnapCase {0, -3.0, true},
        SnapCase {2, 3.0, true}, SnapCase {19, 3.0, true}, SnapCase {24, 3.0, true},
        SnapCase {47, 3.0, true}, SnapCase {0, 5.0, true}, SnapCase {0, 5.5, false},
        SnapCase {0, 10.0, false}, SnapCase {26, 10.0, false}, SnapCase {0, 45.0, false}));

TEST_F(Mouse, ASnapStopsTheThrowButATurnFarFromAnyViewKeepsIt)
{
    for (double theDegrees : {3.0, 10.0}) {
        SetUp();
        md->itsOrientation = Turn(theDegrees * kDegree, 0.3, -0.5, 0.8);
        Player thePlayer(md.get());
        thePlayer.Press(FromView(0.2, 0.1));
        // A step of 0.01, two points on screen, gives a throw worth keeping yet turns the maze so
        // little that 3 degrees stays inside the snap range and 10 degrees outside it.
        thePlayer.MoveTo(FromView(0.21, 0.1));
        const Vector3 theThrow = md->itsGestures.itsDragVelocity;
        ASSERT_GT(Length(theThrow), 0.0);
        const Isometry theReleased = md->itsOrientation;
        thePlayer.Release();
        if (theDegrees == 3.0) {
            EXPECT_TRUE(SameIsometry(md->itsOrientation, AxisAlignedOrientations[0]));
            EXPECT_EQ(Length(md->itsAngularVelocity), 0.0);
        } else {
            EXPECT_TRUE(SameIsometry(md->itsOrientation, theReleased));
            EXPECT_EQ(md->itsAngularVelocity.x, theThrow.x);
        }
    }
}

TEST(AxisAlignedViews, EachOfThe24TurnsThatKeepTheAxesIsListedAsQAndMinusQ)
{
    // Pins the order of the first entries, each q followed by its negative, which the snap cases
    // above depend on when they name entries by index.
    const Isometry theFirst[] = {
        {1, 0, 0, 0}, {-1, 0, 0, 0}, {0.5, -0.5, -0.5, -0.5}, {-0.5, 0.5, 0.5, 0.5}};
    for (int i = 0; i < 4; i++)
        EXPECT_TRUE(SameIsometry(AxisAlignedOrientations[i], theFirst[i])) << i;

    std::set<std::vector<int>> theTurns;
    std::set<std::vector<long>> theEntries;
    for (const Isometry &q : AxisAlignedOrientations) {
        EXPECT_NEAR(q.a * q.a + q.b * q.b + q.c * q.c + q.d * q.d, 1.0, 1e-15);
        // Rounding to millionths gives integer keys, so tiny differences or a negative zero cannot
        // make equal entries look distinct.
        theEntries.insert({std::lround(q.a * 1e6), std::lround(q.b * 1e6), std::lround(q.c * 1e6),
            std::lround(q.d * 1e6)});
        Matrix4 m;
        MakeMatrixFromIsometry(GeometrySpherical, &q, m);
        std::vector<int> theTurn;
        for (int i = 0; i < 3; i++)
            for (int j = 0; j < 3; j++) {
                // A turn that maps axes onto axes has only −1, 0 and 1 in its 3 × 3 part, so
                // rounding loses nothing and the nine integers identify the turn.
                long theEntry = std::lround(m[i][j]);
                EXPECT_NEAR(m[i][j], (double)theEntry, 1e-15);
                theTurn.push_back((int)theEntry);
            }
        theTurns.insert(theTurn);
    }
    EXPECT_EQ(theEntries.size(), 48u);  // all different, so q and −q both appear
    EXPECT_EQ(theTurns.size(), 24u);  // each axis-keeping turn, twice
}

TEST(HitTestReports, APointOffTheFramePlaneStopsWithTheAssertionReport)
{
    std::unique_ptr<ModelData> md = MakeMaze(2, 1);
    ModelData *m = md.get();
    // The report ends the process with status 1, hence a child for each call. This input has only
    // z wrong and the next only w, so each reaches its own error number. The lambdas copy the
    // plain pointer because a unique_ptr cannot be copied; md outlives both.
    ChildResult theOffPlane = RunInChild([m] { MakeHitTestRay(m, {0.0, 0.0, -1.4, 1.0}); });
    EXPECT_EQ(theOffPlane.itsExitStatus, 1);
    EXPECT_TRUE(IsAssertionReport(
        theOffPlane.itsStdout, "KesmorMouse.cpp", "MakeHitTestRay", "Internal error 1"))
        << theOffPlane.itsStdout;
    ChildResult theNotAPoint = RunInChild([m] { MakeHitTestRay(m, {0.0, 0.0, -1.5, 0.0}); });
    EXPECT_EQ(theNotAPoint.itsExitStatus, 1);
    EXPECT_TRUE(IsAssertionReport(
        theNotAPoint.itsStdout, "KesmorMouse.cpp", "MakeHitTestRay", "Internal error 2"))
        << theNotAPoint.itsStdout;
}

}  // namespace
