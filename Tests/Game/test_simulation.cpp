// SPDX-License-Identifier: GPL-3.0-or-later
// The per-frame step: clamped clock, spin, the two simulations, and when the
// animation loop needs a frame at all.
#include "ErrorRecorder.h"
#include "KesmorSimulation.h"
#include "TarvexRotations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

namespace {

// Steps a freshly set-up ModelData by hand and checks the clock, orientation, running simulation
// and redraw flag that each call leaves behind. SimulationWantsUpdates tells whether a frame is
// due and SimulationUpdate carries it out, while SimulationBegin, SimulationSliderGrabbed and
// SimulationEnd change what is running. All of them share the one model, so the order of calls
// within a test matters. A new model already spins, and spin alone asks for frames, so a test
// about rest has to call StopSpinning first.
class Simulation : public ::testing::Test {
protected:
    void SetUp() override
    {
        md.reset(new ModelData);
        SetUpModelData(md.get());
    }
    void StopSpinning() { md->itsAngularVelocity = {0.0, 0.0, 0.0}; }

    std::unique_ptr<ModelData> md;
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
    EXPECT_FALSE(md->itsGraphics.itsCapabilitiesReady);
    EXPECT_EQ(md->itsGraphics.itsVertexArrays.itsGoal, 0u);
    // The spin is random, so only its bound can be checked: 0.26875 in either direction for each
    // component.
    for (double c : {md->itsAngularVelocity.x, md->itsAngularVelocity.y, md->itsAngularVelocity.z})
        EXPECT_LE(std::fabs(c), 4.3 * 0.0625);
    EXPECT_TRUE(SimulationWantsUpdates(md.get()));  // the maze turns from the start
}

}  // namespace
