// SPDX-License-Identifier: GPL-3.0-or-later
// The choice of detail for the window's frame, driven by injected frame times.
#include "KesmorFrameDetail.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// Frames at 60 Hz: the budget is 1.25 / 60 s, about 20.8 ms.
constexpr double kRate = 60.0;
constexpr double kSlow = 0.150, kFast = 0.012, kJustOver = 0.0215, kJustUnder = 0.0205;

// Feeds a run of full-detail frames of the given times, as the window would.
FrameDetailChoice AfterFullFrames(const std::vector<double> &aSeconds)
{
    FrameDetailChoice theChoice = {};
    for (double s : aSeconds) {
        theChoice.itsLastKind = FrameKindFull;
        RecordFrameSeconds(&theChoice, s);
    }
    return theChoice;
}

TEST(FrameDetail, LightOnlyWhileMovingAndEveryKeptFullFrameOverBudget)
{
    const struct {
        const char *itsName;
        std::vector<double> itsFullFrames;
        bool itsMoving;
        bool itsLight;
    } theCases[] = {
        {"no frame measured yet", {}, true, false},
        {"two slow frames are not yet enough", {kSlow, kSlow}, true, false},
        {"three slow frames while moving", {kSlow, kSlow, kSlow}, true, true},
        {"three slow frames at rest", {kSlow, kSlow, kSlow}, false, false},
        {"a fast renderer", {kFast, kFast, kFast, kFast}, true, false},
        {"just over the budget", {kJustOver, kJustOver, kJustOver}, true, true},
        {"just under the budget", {kJustUnder, kJustUnder, kJustUnder}, true, false},
        {"one hiccup on a fast renderer", {kFast, kSlow, kFast}, true, false},
        {"the newest full frame kept the pace", {kSlow, kSlow, kSlow, kFast}, true, false},
        {"an old fast frame has dropped out", {kFast, kSlow, kSlow, kSlow}, true, true},
    };
    for (const auto &c : theCases) {
        const FrameDetailChoice theChoice = AfterFullFrames(c.itsFullFrames);
        EXPECT_EQ(ChooseLightDetail(&theChoice, c.itsMoving, kRate), c.itsLight) << c.itsName;
    }
}

TEST(FrameDetail, AMotionThatWentLightStaysLightUntilRestAndOnlyFullFramesCount)
{
    FrameDetailChoice theChoice = AfterFullFrames({kSlow, kSlow, kSlow});
    ASSERT_TRUE(ChooseLightDetail(&theChoice, true, kRate));
    theChoice.itsLastKind = FrameKindLight;
    // A fast light frame neither ends the light motion nor enters the record.
    RecordFrameSeconds(&theChoice, kFast);
    EXPECT_EQ(theChoice.itsFullFrameSeconds[0], kSlow);
    EXPECT_TRUE(ChooseLightDetail(&theChoice, true, kRate));
    // Pulse frames and frames with nothing to draw do not count either.
    for (FrameKind theKind : {FrameKindPulse, FrameKindNone}) {
        theChoice.itsLastKind = theKind;
        RecordFrameSeconds(&theChoice, kFast);
        EXPECT_EQ(theChoice.itsFullFrameSeconds[0], kSlow) << theKind;
    }
    // At rest: full. A fast full frame at rest lets the next motion start full.
    theChoice.itsLastKind = FrameKindLight;
    EXPECT_FALSE(ChooseLightDetail(&theChoice, false, kRate));
    theChoice.itsLastKind = FrameKindFull;
    RecordFrameSeconds(&theChoice, kFast);
    EXPECT_FALSE(ChooseLightDetail(&theChoice, true, kRate));
}

TEST(FrameDetail, TheBudgetFollowsTheRefreshRateAndAnUnknownRateIsSixtyHertz)
{
    EXPECT_DOUBLE_EQ(GetFrameBudget(60.0), 1.25 / 60.0);
    EXPECT_DOUBLE_EQ(GetFrameBudget(144.0), 1.25 / 144.0);
    EXPECT_DOUBLE_EQ(GetFrameBudget(0.0), 1.25 / 60.0);
    // 15 ms frames keep 60 Hz but not 144 Hz.
    const FrameDetailChoice theChoice = AfterFullFrames({0.015, 0.015, 0.015});
    EXPECT_FALSE(ChooseLightDetail(&theChoice, true, 60.0));
    EXPECT_TRUE(ChooseLightDetail(&theChoice, true, 144.0));
}

TEST(FrameDetail, ANonPositiveOrUnknownTimeIsNotRecorded)
{
    FrameDetailChoice theChoice = AfterFullFrames({kSlow, kSlow, kSlow});
    for (double s : {0.0, -1.0, std::nan("")}) {
        theChoice.itsLastKind = FrameKindFull;
        RecordFrameSeconds(&theChoice, s);
    }
    EXPECT_TRUE(ChooseLightDetail(&theChoice, true, kRate));
}

}  // namespace
