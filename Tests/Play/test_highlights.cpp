// SPDX-License-Identifier: GPL-3.0-or-later
// The hint and the ball's and goal's blink as state: when the hint is
// refused, which track it names, that it counts as help, the flashes' timing
// and end, the frames they ask for, and that the timed simulations (the first
// maze's pulse, the goal's flash) go on exactly as without them.
#include "ErrorRecorder.h"
#include "KesmorHighlights.h"
#include "KesmorMaze.h"
#include "KesmorProgress.h"
#include "KesmorSimulation.h"
#include "PlayerSupport.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The chain (0,0,0,0) -x- (1,0,0,0) -y- (1,1,0,0) -w- (1,1,0,1) = goal, the
// ball at its start, nothing moving.
class Highlight : public ::testing::Test {
protected:
    // Builds everything afresh, so a test can call it again between cases. The assignment to md
    // frees the earlier model, and pointers or references into it must not be kept across the
    // call.
    void SetUp() override
    {
        md = MakeMazeWithoutEdges();
        // The last argument is the axis: 0 is x, 1 is y and 3 is w. The third call therefore joins
        // (1,1,0,0) to (1,1,0,1), the goal set below.
        AddMazeEdge(md.get(), {0, 0, 0, 0}, 0);
        AddMazeEdge(md.get(), {1, 0, 0, 0}, 1);
        AddMazeEdge(md.get(), {1, 1, 0, 0}, 3);
        md->itsGoal = {1, 1, 0, 1};
        md->itsSlider = {SliderAtNode, {0, 0, 0, 0}, 0, {}, 0.0f};
        md->itsMazeIsSolved = false;
        SimulationEnd(md.get());
        ResetProgress(md.get());
        // Cleared last, after every other step of the setup, so that a test finding it set knows
        // its own calls did it.
        md->itsRedrawNeeded = false;
    }

    // Frames as the animation loop runs them, until it wants none; the
    // simulated seconds they covered.
    double RunUntilAtRest(double aStep, double aLimit = 5.0)
    {
        // Adds up whole steps, so the result can pass the true end by part of a step. The limit
        // stops a simulation that never rests from hanging the test.
        double theTime = 0.0;
        while (SimulationWantsUpdates(md.get()) && theTime < aLimit) {
            SimulationUpdate(md.get(), aStep);
            theTime += aStep;
        }
        return theTime;
    }

    std::unique_ptr<ModelData> md;
    std::unique_ptr<GraphicsDataGL> gl = std::make_unique<GraphicsDataGL>();  // beside the context
};

TEST_F(Highlight, AHintIsRefusedWithoutAMazeOnASolvedMazeOnTheGoalOrWhileTheBallIsHeld)
{
    const struct {
        const char *itsName;
        // A plain function pointer: the lambdas below capture nothing and get the model as their
        // argument, because SetUp replaces it for each case.
        void (*itsChange)(ModelData *md);
    } theRefusals[] = {
        {"no maze", [](ModelData *md) { md->itsMazeSize = 0; }},
        {"solved", [](ModelData *md) { md->itsMazeIsSolved = true; }},
        {"on the goal", [](ModelData *md) { md->itsSlider.itsNode = md->itsGoal; }},
        {"dragged", [](ModelData *md) { md->itsGestures.itsDragInProgress = true; }},
        {"on an edge",
            [](ModelData *md) {
                md->itsSlider.itsPlacement = SliderOnEdge;
                md->itsSlider.itsDistance = 0.5f;
            }},
        {"gliding",
            [](ModelData *md) { md->itsGestures.itsKeyboardMotion.itsBallIsGliding = true; }},
    };
    for (const auto &c : theRefusals) {
        // The test framework runs SetUp once for the whole test. Without this call the changes
        // would pile up, and a later case could be refused for an earlier one's reason.
        SetUp();
        c.itsChange(md.get());
        // Copied after the case's change, so any difference in the bytes comes from StartHint
        // alone.
        const Highlights theBefore = md->itsHighlights;
        EXPECT_FALSE(StartHint(md.get())) << c.itsName;
        EXPECT_EQ(std::memcmp(&theBefore, &md->itsHighlights, sizeof theBefore), 0) << c.itsName;
        EXPECT_FALSE(HighlightIsRunning(md.get())) << c.itsName;
        EXPECT_FALSE(md->itsProgress.itsAssisted) << c.itsName << ": a refused hint is no help";
        EXPECT_FALSE(md->itsRedrawNeeded) << c.itsName;
    }
}

TEST_F(Highlight, AHintNamesTheNextTrackByItsLowerEndAndMarksTheSolveAsHelped)
{
    const struct {
        MazePoint itsBall;
        MazePoint itsLowerEnd;
        unsigned int itsDirection;
    } theCases[] = {
        {{0, 0, 0, 0}, {0, 0, 0, 0}, 0},  // forward along x: the ball's own node
        {{1, 1, 0, 0}, {1, 1, 0, 0}, 3},  // up in w
    };
    for (const auto &c : theCases) {
        SetUp();
        md->itsSlider.itsNode = c.itsBall;
        ASSERT_TRUE(StartHint(md.get())) << NodeText(c.itsBall);
        EXPECT_TRUE(md->itsHighlights.itsHintIsShown);
        // Refers into the current model, so it is valid only until the next SetUp.
        const DrawnHighlights &h = md->itsDrawnHighlights;
        EXPECT_TRUE(SameNode(h.itsHintNode, c.itsLowerEnd)) << NodeText(h.itsHintNode);
        EXPECT_EQ(h.itsHintDirection, c.itsDirection);
        EXPECT_TRUE(md->itsProgress.itsAssisted);
        EXPECT_TRUE(md->itsRedrawNeeded);
        EXPECT_TRUE(HintTrackIsLit(md.get())) << "lit from its start";
    }
    // Toward the goal from its far side: the track back along x, whose lower
    // end is the node beyond the ball.
    SetUp();
    // The ball's node now has three tracks: back along y, up in w, and this one along x to the new
    // goal. Only the last leads there. The direction is still 0 although the ball must move down
    // in x, so a hint's node and direction name a track, not the way to travel it.
    AddMazeEdge(md.get(), {0, 1, 0, 0}, 0);  // (0,1,0,0) -x- (1,1,0,0)
    md->itsSlider.itsNode = {1, 1, 0, 0};
    md->itsGoal = {0, 1, 0, 0};
    ASSERT_TRUE(StartHint(md.get()));
    EXPECT_TRUE(SameNode(md->itsDrawnHighlights.itsHintNode, {0, 1, 0, 0}));
    EXPECT_EQ(md->itsDrawnHighlights.itsHintDirection, 0u);
}

TEST_F(Highlight, TheBlinkIsRefusedOnlyWithoutAMaze)
{
    // Either of these two states alone makes StartHint refuse; the blink must start even with
    // both.
    md->itsMazeIsSolved = true;
    md->itsGestures.itsDragInProgress = true;
    EXPECT_TRUE(StartBallAndGoalBlink(md.get()));
    EXPECT_TRUE(BallAndGoalAreLit(md.get()));
    EXPECT_FALSE(md->itsProgress.itsAssisted) << "finding the ball is no help with the way";

    // A fresh model, with the blink started above gone; otherwise that one would still count as
    // running in the last check.
    SetUp();
    md->itsMazeSize = 0;
    EXPECT_FALSE(StartBallAndGoalBlink(md.get()));
    EXPECT_FALSE(HighlightIsRunning(md.get()));
}

TEST_F(Highlight, EachFlashesThreeTimesAndEndsUnlitAfterItsSecond)
{
    // Both start at the same moment, so one table of times serves for both.
    ASSERT_TRUE(StartHint(md.get()));
    ASSERT_TRUE(StartBallAndGoalBlink(md.get()));
    // The six equal stretches of the second: lit, unlit, lit, unlit, lit, unlit.
    const struct {
        // Seconds since the start, mostly in pairs around the changes at multiples of 1/6. For
        // example 0.16 × 6 = 0.96 is in stretch 0, lit, and 0.17 × 6 = 1.02 is in stretch 1,
        // unlit.
        double itsTime;
        bool itsLit;
    } theTimes[] = {{0.0, true}, {0.16, true}, {0.17, false}, {0.32, false}, {0.34, true},
        {0.49, true}, {0.51, false}, {0.68, true}, {0.82, true}, {0.84, false}, {0.99, false}};
    double theNow = 0.0;
    for (const auto &t : theTimes) {
        // The function takes the time passed since the last call, not the time since the start,
        // hence the difference.
        AdvanceHighlights(md.get(), t.itsTime - theNow);
        theNow = t.itsTime;
        EXPECT_TRUE(HighlightIsRunning(md.get())) << t.itsTime;
        EXPECT_EQ(HintTrackIsLit(md.get()), t.itsLit) << t.itsTime;
        EXPECT_EQ(BallAndGoalAreLit(md.get()), t.itsLit) << t.itsTime;
    }
    // Cleared so that the request checked below can only come from the step that ends the flashes,
    // from 0.99 to 1.01 s.
    md->itsRedrawNeeded = false;
    AdvanceHighlights(md.get(), 0.02);
    EXPECT_FALSE(HighlightIsRunning(md.get()));
    EXPECT_FALSE(HintTrackIsLit(md.get()));
    EXPECT_FALSE(BallAndGoalAreLit(md.get()));
    EXPECT_TRUE(md->itsRedrawNeeded) << "the picture without them";
}

TEST_F(Highlight, TheAnimationWantsFramesWhileOneRunsAndRestsAfter)
{
    ASSERT_FALSE(SimulationWantsUpdates(md.get()));
    ASSERT_TRUE(StartBallAndGoalBlink(md.get()));
    // At 60 frames a second the 0.05 s allowed below is three frames, room for rounding and a last
    // redraw.
    const double theBlink = RunUntilAtRest(1.0 / 60.0);
    EXPECT_GE(theBlink, kBallAndGoalBlinkDuration);
    EXPECT_LT(theBlink, kBallAndGoalBlinkDuration + 0.05) << "rests once it has ended";
    EXPECT_FALSE(HighlightIsRunning(md.get()));

    ASSERT_TRUE(StartHint(md.get()));
    EXPECT_TRUE(SimulationWantsUpdates(md.get()));
    SimulationUpdate(md.get(), 0.3);
    EXPECT_TRUE(SimulationWantsUpdates(md.get())) << "no redraw request left, still running";
    // The hint has run 0.3 s. Two steps of 0.25 bring it to 0.8 s and a third to 1.05 s, past its
    // end, so the sum returned is above the 0.5 asked for.
    EXPECT_GE(RunUntilAtRest(0.25), 0.5);
    EXPECT_FALSE(HighlightIsRunning(md.get()));
    EXPECT_FALSE(SimulationWantsUpdates(md.get()));
}

TEST_F(Highlight, ThePulseAndTheGoalsFlashKeepTheirStatesAndTimesBesideThem)
{
    ErrorRecorder theRecorder;
    SimulationBegin(md.get(), SimulationPulseSlider);
    ASSERT_TRUE(StartBallAndGoalBlink(md.get()));
    ASSERT_TRUE(StartHint(md.get()));
    // 120 frames are 2 s, twice the length of the highlights, so both end while the pulse goes on.
    // The elapsed time is compared with a tolerance because 1/60 is not exact in binary.
    for (int i = 0; i < 120; i++)
        SimulationUpdate(md.get(), 1.0 / 60.0);
    EXPECT_FALSE(HighlightIsRunning(md.get()));
    EXPECT_EQ(md->itsSimulation, SimulationPulseSlider) << "pulses until the ball is grabbed";
    EXPECT_NEAR(md->itsSimulationElapsedTime, 2.0, 1e-9);

    // A new blink, as the first has ended; it has to overlap the goal's flash that the grab
    // starts.
    ASSERT_TRUE(StartBallAndGoalBlink(md.get()));
    SimulationSliderGrabbed(md.get());
    EXPECT_EQ(md->itsSimulation, SimulationFlashGoal);
    int theFlashFrames = 0;
    // The bound of 100 turns a flash that never ends into a failed count instead of a hang. Six
    // frames are 0.1 s, so the blink is still running afterwards.
    while (md->itsSimulation == SimulationFlashGoal && theFlashFrames < 100) {
        SimulationUpdate(md.get(), 1.0 / 60.0);
        theFlashFrames++;
    }
    EXPECT_EQ(theFlashFrames, 6) << "the flash's own length, as without the blink";
    EXPECT_TRUE(HighlightIsRunning(md.get()));
    EXPECT_TRUE(theRecorder.errors().empty());
}

TEST(HighlightColor, IsDarkOnLightColoursAndWhiteOnDarkOnes)
{
    // A plain average of the components could not give these answers: red averages 0.33 and needs
    // a dark flash, while (0.5, 0, 1) averages 0.5 and needs a white one.
    const struct {
        double itsColor[3];
        bool itsDark;
    } theCases[] = {
        {{1, 1, 1}, true},  // a solved goal
        {{0.625, 0.625, 1.0}, true},  // the ball's paler tone of blue
        {{1, 0, 0}, true},
        {{0, 1, 0}, true},
        {{0, 0, 1}, false},
        {{0.5, 0, 1}, false},
        {{0, 0, 0}, false},
        {{0.1, 0.1, 0.35}, false},
    };
    for (const auto &c : theCases) {
        // Starts outside the range of colours, so a fourth component left unwritten fails the
        // comparison with 1.
        double theFlash[4] = {-1, -1, -1, -1};
        GetHighlightColor(c.itsColor, theFlash);
        SCOPED_TRACE(
            testing::Message() << c.itsColor[0] << " " << c.itsColor[1] << " " << c.itsColor[2]);
        EXPECT_EQ(theFlash[0], theFlash[1]);
        EXPECT_EQ(theFlash[1], theFlash[2]);
        EXPECT_EQ(theFlash[3], 1.0);
        if (c.itsDark) {
            EXPECT_LT(theFlash[0], 0.15);
        } else {
            EXPECT_EQ(theFlash[0], 1.0);
        }
    }
}

TEST_F(Highlight, ANewMazeEndsThem)
{
    ASSERT_TRUE(StartHint(md.get()));
    ASSERT_TRUE(StartBallAndGoalBlink(md.get()));
    // A fixed seed gives the same maze on each run. No time is advanced before the check, so the
    // highlights end through ResetMaze and not by running out.
    srandom(3);
    ResetMaze(md.get(), 2);
    EXPECT_FALSE(HighlightIsRunning(md.get()));
}

}  // namespace
