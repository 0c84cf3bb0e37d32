// SPDX-License-Identifier: GPL-3.0-or-later
// The per-frame step: clamped clock, spin, the two simulations, and when the
// animation loop needs a frame at all.
#include "ErrorRecorder.h"
#include "KesmorFrameMatrices.h"
#include "KesmorKeyboard.h"
#include "KesmorMaze.h"
#include "KesmorMouse.h"
#include "KesmorSimulation.h"
#include "TarvexMatrices.h"
#include "TarvexRotations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

class Simulation : public ::testing::Test {
protected:
    void SetUp() override
    {
        md.reset(new ModelData);
        SetUpModelData(md.get());
    }
    void StopSpinning() { md->itsAngularVelocity = {0.0, 0.0, 0.0}; }

    std::unique_ptr<ModelData> md;
    std::unique_ptr<GraphicsDataGL> gl = std::make_unique<GraphicsDataGL>();  // beside the context
};

TEST_F(Simulation, ALongFrameAdvancesClockAndSpinByATenthOfASecondOnly)
{
    md->itsAngularVelocity = {1.0, 0.0, 0.0};  // half-angle rate 1 about z
    SimulationUpdate(md.get(), 5.0);
    // The 5 seconds count as 0.1, and a half-angle rate of 1 then gives a half angle of 0.1.
    // Without the clamp the orientation would be cos 5 and sin 5.
    EXPECT_DOUBLE_EQ(md->itsSimulationElapsedTime, 0.1);
    EXPECT_NEAR(md->itsOrientation.a, std::cos(0.1), 1e-12);
    EXPECT_NEAR(md->itsOrientation.b, std::sin(0.1), 1e-12);
    EXPECT_FALSE(md->itsRedrawNeeded);
}

TEST_F(Simulation, AtRestNeedsNoFrameAndARedrawRequestGivesExactlyOne)
{
    StopSpinning();
    EXPECT_FALSE(SimulationWantsUpdates(md.get()));

    md->itsRedrawNeeded = true;
    int theFrames = 0;
    // The first pass draws and the update clears the request, so the other four passes must find
    // nothing to do.
    for (int i = 0; i < 5; i++)
        if (SimulationWantsUpdates(md.get())) {
            SimulationUpdate(md.get(), 1.0 / 60.0);
            theFrames++;
        }
    EXPECT_EQ(theFrames, 1);
}

TEST_F(Simulation, AnySpinComponentEvenNotANumberWantsFrames)
{
    StopSpinning();
    for (int theAxis = 0; theAxis < 3; theAxis++)
        for (double theValue : {1e-300, -0.5, std::numeric_limits<double>::quiet_NaN()}) {
            Vector3 v = {0.0, 0.0, 0.0};
            (theAxis == 0 ? v.x : theAxis == 1 ? v.y : v.z) = theValue;
            md->itsAngularVelocity = v;
            EXPECT_TRUE(SimulationWantsUpdates(md.get())) << theAxis << " " << theValue;
        }
}

TEST_F(Simulation, TheGoalFlashEndsOnTheSixthFrameAfterTheGrab)
{
    ErrorRecorder theRecorder;  // the grab ends the pulse before the flash begins
    StopSpinning();
    SimulationBegin(md.get(), SimulationPulseSlider);
    SimulationUpdate(md.get(), 0.5);  // pulses for as long as nobody grabs the ball
    EXPECT_EQ(md->itsSimulation, SimulationPulseSlider);

    SimulationSliderGrabbed(md.get());
    ASSERT_EQ(md->itsSimulation, SimulationFlashGoal);
    // The grab restarts the clock, so the length of the flash does not depend on how long the
    // pulse ran.
    EXPECT_EQ(md->itsSimulationElapsedTime, 0.0);

    int theFrame = 0;
    // The limit of 100 turns a flash that never ends into a failure instead of a hang.
    while (md->itsSimulation == SimulationFlashGoal && theFrame < 100) {
        EXPECT_TRUE(SimulationWantsUpdates(md.get()));
        SimulationUpdate(md.get(), 1.0 / 60.0);
        theFrame++;
    }
    // Five frames of 1/60 reach about 0.083 s and six about 0.1 s, so the flash must outlast the
    // former and be over at the latter.
    EXPECT_EQ(theFrame, 6);
    EXPECT_EQ(md->itsSimulationElapsedTime, 0.0);
    EXPECT_FALSE(SimulationWantsUpdates(md.get()));
    EXPECT_TRUE(theRecorder.errors().empty());
}

TEST_F(Simulation, GrabbingWithoutAPulseStartsNoFlash)
{
    // A second grab during the flash must not restart it, which the untouched 0.05 on the clock
    // shows.
    for (SimulationType theRunning : {SimulationNone, SimulationFlashGoal}) {
        md->itsSimulation = theRunning;
        md->itsSimulationElapsedTime = 0.05;
        SimulationSliderGrabbed(md.get());
        EXPECT_EQ(md->itsSimulation, theRunning);
        EXPECT_EQ(md->itsSimulationElapsedTime, 0.05);
    }
}

TEST_F(Simulation, BeginRunsAZeroStepThatClearsTheRedrawRequest)
{
    StopSpinning();
    md->itsRedrawNeeded = true;
    // A stale clock value shows that beginning resets the time. The step it runs has zero length,
    // so the clock still reads exactly 0 afterwards.
    md->itsSimulationElapsedTime = 3.0;
    ErrorRecorder theRecorder;
    SimulationBegin(md.get(), SimulationPulseSlider);
    EXPECT_EQ(md->itsSimulation, SimulationPulseSlider);
    EXPECT_EQ(md->itsSimulationElapsedTime, 0.0);
    EXPECT_FALSE(md->itsRedrawNeeded);
    EXPECT_TRUE(theRecorder.errors().empty());
}

TEST_F(Simulation, BeginningOverARunningSimulationReportsAndReplacesIt)
{
    ErrorRecorder theRecorder;
    SimulationBegin(md.get(), SimulationPulseSlider);
    // The first begin finds nothing running and adds no error, so the single record comes from
    // this one. The new simulation wins in spite of the report.
    SimulationBegin(md.get(), SimulationFlashGoal);
    ASSERT_EQ(theRecorder.errors().size(), 1u);
    EXPECT_EQ(theRecorder.errors()[0].itsMessage,
        u"A new simulation is trying to begin while an old one is still active.");
    EXPECT_EQ(theRecorder.errors()[0].itsTitle, u"Internal Error in SimulationBegin()");
    EXPECT_EQ(md->itsSimulation, SimulationFlashGoal);
}

TEST_F(Simulation, TheClockKeepsRunningWithoutASimulationUntilOneBegins)
{
    SimulationUpdate(md.get(), 0.05);
    SimulationUpdate(md.get(), 0.05);
    EXPECT_DOUBLE_EQ(md->itsSimulationElapsedTime, 0.1);
    // No simulation was running, yet ending still puts the accumulated 0.1 back to zero.
    SimulationEnd(md.get());
    EXPECT_EQ(md->itsSimulationElapsedTime, 0.0);
}

TEST_F(Simulation, AFrameRepairsADriftedOrientationOnlyStrictlyInsideTheWindow)
{
    // Without spin a frame composes the orientation with the identity, so
    // the squared norm of the product is that of the orientation itself.
    StopSpinning();
    // The window for the squared norm is 0.99 to 1.01 with both edges outside. The two assertions
    // make sure that rounding does not move the edge cases off the edges.
    const double theLowEdge = std::sqrt(0.99);
    ASSERT_EQ(theLowEdge * theLowEdge, 0.99);  // the cases meet the edges exactly
    ASSERT_EQ(1.0 + 0.1 * 0.1, 1.01);
    struct {
        double itsA, itsB;
        bool itsRepaired;
    } const theCases[] = {
        {theLowEdge, 0.0, false},
        {std::nextafter(theLowEdge, 2.0), 0.0, true},
        {1.0, 0.1, false},  // 1 + 0.1² is 1.01 to the last bit
        {1.0, 0.0999, true},
        {0.999, 0.0, true},
        {1.0, 0.0, true},
    };
    for (const auto &c : theCases) {
        const double n = c.itsA * c.itsA + c.itsB * c.itsB;
        md->itsOrientation = {c.itsA, c.itsB, 0.0, 0.0};
        SimulationUpdate(md.get(), 0.0);
        const Isometry &q = md->itsOrientation;
        if (c.itsRepaired) {
            // The repair is one Newton step towards 1/√n. For 0.999, n is 0.998001 and the factor
            // 1.0009995, which gives about 0.9999985.
            EXPECT_DOUBLE_EQ(q.a, c.itsA * (1.5 - 0.5 * n)) << n;
            EXPECT_DOUBLE_EQ(q.b, c.itsB * (1.5 - 0.5 * n)) << n;
        } else {
            // On or outside an edge the orientation is dropped for the identity, so the case {1.0,
            // 0.1} loses its b of 0.1.
            EXPECT_EQ(q.a, 1.0) << n;
            EXPECT_EQ(q.b, 0.0) << n;
        }
        EXPECT_EQ(q.c, 0.0);
        EXPECT_EQ(q.d, 0.0);
    }
}

TEST_F(Simulation, ANewModelStartsWithItsDefaultsAndASmallRandomSpin)
{
    EXPECT_EQ(md->itsMazeSize, 0u);
    EXPECT_EQ(md->itsOrientation.a, 1.0);
    EXPECT_EQ(md->its4DShearFactor, 1.4142135623730951);
    EXPECT_EQ(md->itsSimulation, SimulationNone);
    EXPECT_FALSE(gl->itsCapabilitiesReady);
    EXPECT_EQ(gl->itsVertexArrays.itsGoal, 0u);
    for (double c : {md->itsAngularVelocity.x, md->itsAngularVelocity.y, md->itsAngularVelocity.z})
        EXPECT_LE(std::fabs(c), 4.3 * 0.0625);
    EXPECT_TRUE(SimulationWantsUpdates(md.get()));  // the maze turns from the start
}

// Whatever the allocation held, a new model reads as no maze, nothing solved.
TEST(NewModel, LeavesNothingOfTheAllocationInTheMazesFields)
{
    std::unique_ptr<ModelData> md(new ModelData);
    std::memset(static_cast<void *>(md.get()), 0xA5, sizeof(ModelData));
    SetUpModelData(md.get());
    uint8_t theSolved = 0xFF;
    std::memcpy(&theSolved, &md->itsMazeIsSolved, 1);
    EXPECT_EQ(theSolved, 0);
    EXPECT_EQ(md->itsSlider.itsPlacement, SliderAtNode);
    EXPECT_EQ(md->itsGoal.x + md->itsGoal.y + md->itsGoal.z + md->itsGoal.w, 0);
    EXPECT_FALSE(md->itsNodes[3][3][3][3].itsOutbound[0]);
    EXPECT_FALSE(md->itsNodes[0][0][0][0].itsInbound[3]);
}

}  // namespace

// The slow starting spin is drawn only as often as it shows. The motion is
// checked through the renderer's own matrices (placement, orientation,
// projection), not through the pacing's own arithmetic.
class SpinPacing : public Simulation {
protected:
    static constexpr double kRefresh = 1.0 / 60.0;

    // A maze as the first frame after it leaves it: no pulse (only the
    // process's first maze has one), the redraw request taken.
    void NewMaze(unsigned int aSize)
    {
        ResetMaze(md.get(), aSize);
        SimulationEnd(md.get());
        SimulationUpdate(md.get(), 0.0);
    }

    // The largest distance a node moves on the screen, in pixels, from the
    // model's orientation after aSeconds of its spin.
    double LargestNodeMotion(unsigned int aSize, double aSeconds)
    {
        Isometry theIncrement, theLater;
        MakeIsometryFromVelocity(
            GeometrySpherical, &md->itsAngularVelocity, &theIncrement, aSeconds);
        ComposeIsometries(GeometrySpherical, &md->itsOrientation, &theIncrement, &theLater);
        return LargestNodeMotion(aSize, md->itsOrientation, theLater);
    }

    double LargestNodeMotion(unsigned int aSize, const Isometry &aFirst, const Isometry &aSecond)
    {
        std::vector<std::array<double, 2>> theFirst = Screen(aSize, aFirst);
        std::vector<std::array<double, 2>> theSecond = Screen(aSize, aSecond);
        double theLargest = 0.0;
        for (size_t i = 0; i < theFirst.size(); i++)
            theLargest = std::max(theLargest,
                std::hypot(theSecond[i][0] - theFirst[i][0], theSecond[i][1] - theFirst[i][1]));
        return theLargest;
    }

    std::vector<std::array<double, 2>> Screen(unsigned int aSize, const Isometry &anOrientation)
    {
        Isometry theKept = md->itsOrientation;
        md->itsOrientation = anOrientation;
        SetUpFrameMatrices(md.get(), gl.get(), aSize, aSize);
        md->itsOrientation = theKept;
        Matrix4 theTurned, theAll;
        MultiplyMatrices(gl->itsViewPlacement, gl->itsOrientationMatrix, theTurned);
        MultiplyMatrices(theTurned, gl->itsProjection, theAll);
        std::vector<std::array<double, 2>> thePoints;
        const unsigned int n = md->itsMazeSize;
        ForEachNode(n, [&](MazePoint p) {
            const double s = GetScaled4DShear(n, md->its4DShear, p.w);
            const Vector4 g = {p.x + s, p.y + s, p.z + s, 1.0};
            Vector4 c;
            RowVectorTimesMatrix(&g, theAll, &c);
            thePoints.push_back({(c.x / c.w + 1.0) * 0.5 * aSize, (c.y / c.w + 1.0) * 0.5 * aSize});
        });
        return thePoints;
    }
};

TEST_F(SpinPacing, TheStartingSpinMovesAtMostItsStepBetweenFramesAndNotMuchLess)
{
    struct Case {
        unsigned int itsMazeSize, itsPixels;
        Vector3 itsSpin;
    };
    // Spins that move the furthest node 0.4 to 1.5 px a refresh.
    const Case theCases[] = {
        {4, 1024, {0.02, -0.02, 0.02}}, {4, 2048, {0.01, -0.01, 0.01}}, {2, 1024, {0.0, 0.06, 0.0}},
        {3, 512, {0.03, 0.01, -0.04}}, {4, 1024, {0.05, 0.0, 0.0}},  // about the line of sight
    };
    for (const Case &c : theCases) {
        SCOPED_TRACE(
            testing::Message() << "size " << c.itsMazeSize << ", " << c.itsPixels << " px");
        NewMaze(c.itsMazeSize);
        md->itsAngularVelocity = c.itsSpin;
        const double theInterval =
            SimulationFrameInterval(md.get(), c.itsPixels, c.itsPixels, 60.0);
        ASSERT_GT(theInterval, kRefresh);
        ASSERT_LT(theInterval, 1.0 / 15.0);
        const double theMotion = LargestNodeMotion(c.itsPixels, theInterval);
        EXPECT_LE(theMotion, kSpinStepPixels);
        // The ball's and the goal's reach around the nodes is all the margin.
        EXPECT_GE(theMotion, 0.85 * kSpinStepPixels);
    }
}

TEST_F(SpinPacing, ALateFrameTakesNoLongerAStepOfTheStartingSpinThanShowsAsAMotion)
{
    NewMaze(4);
    md->itsAngularVelocity = {0.02, -0.02, 0.02};
    const double theInterval = SimulationFrameInterval(md.get(), 1024, 1024, 60.0);
    ASSERT_GT(theInterval, kRefresh);
    const double theWholeStep = LargestNodeMotion(1024, theInterval);
    Isometry theBefore = md->itsOrientation;
    SimulationUpdate(md.get(), theInterval);  // on time: the whole step
    EXPECT_NEAR(LargestNodeMotion(1024, theBefore, md->itsOrientation), theWholeStep, 1e-9);

    // Three intervals late: the spin steps only as far as the largest motion.
    ASSERT_GT(SimulationFrameInterval(md.get(), 1024, 1024, 60.0), kRefresh);
    theBefore = md->itsOrientation;
    SimulationUpdate(md.get(), 3.0 * theInterval);
    const double theLateMotion = LargestNodeMotion(1024, theBefore, md->itsOrientation);
    EXPECT_LE(theLateMotion, kSpinLargestStepPixels);
    EXPECT_GE(theLateMotion, 0.85 * kSpinLargestStepPixels);

    // A throw at the same speed, with the limit the starting spin left, is
    // not held: a hand's spin keeps its time.
    ASSERT_GT(SimulationFrameInterval(md.get(), 1024, 1024, 60.0), kRefresh);
    md->itsSpinIsTheStartingOne = false;
    theBefore = md->itsOrientation;
    SimulationUpdate(md.get(), 3.0 * theInterval);
    EXPECT_GT(LargestNodeMotion(1024, theBefore, md->itsOrientation), 2.0 * kSpinLargestStepPixels);

    // Once every refresh is drawn, no limit is left for the next frame.
    md->itsSpinIsTheStartingOne = true;
    md->itsAngularVelocity = {0.5, 0.5, 0.0};
    ASSERT_DOUBLE_EQ(SimulationFrameInterval(md.get(), 1024, 1024, 60.0), kRefresh);
    EXPECT_EQ(md->itsStartingSpinLongestStep, 0.0);
}

TEST_F(SpinPacing, ASpinTooSlowToShowIsStillDrawnFifteenTimesASecondAndAFastOneEveryRefresh)
{
    NewMaze(3);
    md->itsAngularVelocity = {0.0, 0.001, 0.0};
    EXPECT_DOUBLE_EQ(SimulationFrameInterval(md.get(), 1024, 1024, 60.0), 1.0 / 15.0);
    // At 10 Hz a refresh is already longer than the slowest pace.
    EXPECT_DOUBLE_EQ(SimulationFrameInterval(md.get(), 1024, 1024, 10.0), 0.1);
    md->itsAngularVelocity = {0.5, 0.5, 0.0};
    EXPECT_DOUBLE_EQ(SimulationFrameInterval(md.get(), 1024, 1024, 60.0), kRefresh);
    md->itsAngularVelocity = {std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0};
    EXPECT_DOUBLE_EQ(SimulationFrameInterval(md.get(), 1024, 1024, 60.0), kRefresh);
}

TEST_F(SpinPacing, AnEmptyViewIsDrawnOnceASecondWhateverTheSpin)
{
    for (const Vector3 &v : {Vector3 {0.02, 0.0, 0.0}, Vector3 {2.0, 2.0, 2.0}}) {
        md->itsAngularVelocity = v;
        EXPECT_DOUBLE_EQ(SimulationFrameInterval(md.get(), 1024, 1024, 60.0), 1.0);
        md->itsSpinIsTheStartingOne = false;  // a throw on the empty view
        EXPECT_DOUBLE_EQ(SimulationFrameInterval(md.get(), 1024, 1024, 60.0), 1.0);
    }
    md->itsRedrawNeeded = true;  // the first frame asks for the one that sets up the graphics
    EXPECT_DOUBLE_EQ(SimulationFrameInterval(md.get(), 1024, 1024, 60.0), kRefresh);
    NewMaze(2);
    EXPECT_LT(SimulationFrameInterval(md.get(), 1024, 1024, 60.0), 1.0 / 15.0 + 1e-12);
}

TEST_F(SpinPacing, EverythingButTheUntouchedStartingSpinKeepsTheDisplaysRate)
{
    const std::vector<std::pair<const char *, std::function<void(ModelData *)>>> theCases = {
        {"a touch and a throw",
            [](ModelData *m) {
                HandleMouseDown(m, {0.0f, 0.0f, 1024.0f, 1024.0f}, 0.0);
                m->itsGestures.itsDragInProgress = false;
                m->itsRedrawNeeded = false;  // as the next frame leaves it
                m->itsAngularVelocity = {0.02, -0.02, 0.02};
            }},
        {"a drag", [](ModelData *m) { m->itsGestures.itsDragInProgress = true; }},
        {"the pulse", [](ModelData *m) { SimulationBegin(m, SimulationPulseSlider); }},
        {"the goal's flash", [](ModelData *m) { SimulationBegin(m, SimulationFlashGoal); }},
        {"a key's turn, still running", [](ModelData *m) { HandleTurnKey(m, TurnKeyRight); }},
        {"a spin after a key's turn",
            [](ModelData *m) {
                HandleTurnKey(m, TurnKeyRight);
                FinishKeyboardMotion(m);
                m->itsRedrawNeeded = false;
                m->itsAngularVelocity = {0.02, -0.02, 0.02};
            }},
    };
    for (const auto &c : theCases) {
        SCOPED_TRACE(c.first);
        SetUp();
        NewMaze(4);
        md->itsAngularVelocity = {0.02, -0.02, 0.02};
        ASSERT_GT(SimulationFrameInterval(md.get(), 1024, 1024, 60.0), kRefresh);
        c.second(md.get());
        EXPECT_DOUBLE_EQ(SimulationFrameInterval(md.get(), 1024, 1024, 60.0), kRefresh);
    }
}
