// SPDX-License-Identifier: GPL-3.0-or-later
// The record behind the window's own frame (KesmorWindowFrame.h): the
// multisampled buffers the full picture is drawn in before it is resolved
// onto the single-sampled window, what those buffers hold, and the choice of
// detail. Part of GraphicsDataGL (KesmorGraphicsData.h), so it starts
// zeroed with the rest.
#pragma once

#include "KesmorDrawnState.h"
#include "KesmorFrameDetail.h"

#include <cstdint>

// Steps of the pulse's whiteness a kept ball is drawn at: the paler ball is at
// most 0.375 from white, so a step changes a channel by less than 1/255.
constexpr int kPulseSteps = 96;

// Everything a frame's picture depends on apart from the ball's pulse: the
// still picture's record itself and the frame's size. When it is unchanged,
// a pulse frame needs only the ball drawn again, and a frame during a
// highlight nothing at all. Compared as bytes; it has no padding either.
typedef struct {
    uint32_t itsWidth, itsHeight;
    DrawnScene itsScene;
} KeptScene;

typedef struct {
    FrameDetailChoice itsDetail;
    bool itsLightMeshes;  // the frame being drawn uses the lighter tube and ball
    bool itsHighlightsShown;  // the frame being drawn is the window's: hint and blink show
    uint32_t itsLightTubeBuffer;  // the lighter tube, made when first drawn; 0: not yet
    uint32_t itsLightTubeArray, itsLightTubeArrayWithWeights;
    uint32_t itsFramebuffer;  // multisampled, with its two renderbuffers; 0: not made yet
    uint32_t itsColorBuffer, itsDepthBuffer;
    uint32_t itsWidth, itsHeight;  // of those buffers
    bool itsSceneKept;  // the buffers hold the full frame of itsKeptScene
    // Whole resolves of the kept picture onto the window in a row; once every
    // back buffer the window may have holds it, only the ball's square is due.
    uint32_t itsKeptResolves;
    uint32_t itsResolvedScreen;  // the framebuffer those resolves went to
    KeptScene itsKeptScene;
    // The ball's square as resolved at each step of the pulse's whiteness,
    // side by side in one buffer, for the kept picture and square it was
    // made for: a pulse frame whose step is there is one copy.
    uint32_t itsPulseFramebuffer, itsPulseColorBuffer;  // 0: not made yet
    int32_t itsPulseSquare[4];  // x, y, width, height on the window
    int32_t itsPulseColumns;  // squares in a row of the buffer
    bool itsPulseStepKept[kPulseSteps + 1];
    // The same squares in memory (0xAARRGGBB words, rows upwards), made once
    // a window can put them on itself without any GL pass; null until then.
    uint32_t *itsPulsePixels;
    bool itsPulsePixelsKept[kPulseSteps + 1];
    // What the last frame left for the window to put in its damage square
    // instead of drawing it; null: the frame drew it into GL.
    const uint32_t *itsPresentPixels;
    bool itsPulseStepChosen;  // the ball is drawn at itsPulseStep, not at its own time's
    int32_t itsPulseStep;
    int32_t itsDamage[4];  // the part of the window the last frame changed
} WindowBuffersGL;
