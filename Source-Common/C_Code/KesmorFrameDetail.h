// SPDX-License-Identifier: GPL-3.0-or-later
// How much detail the window's next frame draws. Software GL pays for every
// fragment: while the picture moves and full-detail frames have been taking
// longer than the frame budget, the window draws lighter meshes without
// multisampling; at rest, and on a renderer that keeps the budget, it draws
// the full picture. No GL here, and no clock: the caller hands in the time
// each frame took, so that tests can inject it.
#pragma once

constexpr int kFullFramesKept = 3;
// Over budget: slower than this many refresh periods. Above 1, so that a
// swap waiting for the vertical refresh on a fast renderer never counts.
constexpr double kFrameBudgetPeriods = 1.25;
constexpr double kDefaultRefreshRate = 60.0;

// FrameKindPulse: only the ball again over the kept picture; FrameKindKept:
// the kept picture alone, between two flashes of a highlight.
typedef enum : int {
    FrameKindNone = 0,
    FrameKindFull,
    FrameKindLight,
    FrameKindPulse,
    FrameKindKept
} FrameKind;

typedef struct {
    // The latest full-detail frames, newest first; 0: none yet.
    double itsFullFrameSeconds[kFullFramesKept];
    FrameKind itsLastKind;  // what the last frame drew, to which its time belongs
} FrameDetailChoice;

// The time the last frame took, drawing and presenting; attributed to the
// kind of that frame (only full-detail frames are kept).
void RecordFrameSeconds(FrameDetailChoice *aChoice, double aSeconds);

// Light while the picture moves and every kept full-detail frame was over
// budget. Once a motion draws light it stays light until the picture rests;
// the frame at rest is full again and its time counts for the next motion.
bool ChooseLightDetail(const FrameDetailChoice *aChoice, bool aMoving, double aRefreshRate);

double GetFrameBudget(double aRefreshRate);
