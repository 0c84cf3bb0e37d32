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
} WindowBuffersGL;
