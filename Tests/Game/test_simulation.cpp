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
    StopSpinning();
    SimulationBegin(md.get(), SimulationPulseSlider);
    SimulationUpdate(md.get(), 0.5);  // pulses for as long as nobody grabs the ball
    EXPECT_EQ(md->itsSimulation, SimulationPulseSlider);

    SimulationSliderGrabbed(md.get());
    ASSERT_EQ(md->itsSimulation, SimulationFlashGoal);
    EXPECT_EQ(md->itsSimulationElapsedTime, 0.0);

    int theFrame = 0;
    while (md->itsSimulation == SimulationFlashGoal && theFrame < 100) {
        EXPECT_TRUE(SimulationWantsUpdates(md.get()));
        SimulationUpdate(md.get(), 1.0 / 60.0);
        theFrame++;
    }
    EXPECT_EQ(theFrame, 6);
    EXPECT_EQ(md->itsSimulationElapsedTime, 0.0);
    EXPECT_FALSE(SimulationWantsUpdates(md.get()));
}

TEST_F(Simulation, GrabbingWithoutAPulseStartsNoFlash)
{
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
    SimulationEnd(md.get());
    EXPECT_EQ(md->itsSimulationElapsedTime, 0.0);
}

TEST_F(Simulation, ANewModelStartsWithItsDefaultsAndASmallRandomSpin)
{
    EXPECT_EQ(md->itsMazeSize, 0u);
    EXPECT_EQ(md->itsOrientation.a, 1.0);
    EXPECT_EQ(md->its4DShearFactor, 1.4142135623730951);
    EXPECT_EQ(md->itsSimulation, SimulationNone);
    EXPECT_FALSE(md->itsGraphics.itsCapabilitiesReady);
    EXPECT_EQ(md->itsGraphics.itsVertexArrays[4], 0u);
    for (double c : {md->itsAngularVelocity.x, md->itsAngularVelocity.y, md->itsAngularVelocity.z})
        EXPECT_LE(std::fabs(c), 4.3 * 0.0625);
    EXPECT_TRUE(SimulationWantsUpdates(md.get()));  // the maze turns from the start
}

}  // namespace
