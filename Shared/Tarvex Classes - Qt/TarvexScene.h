// SPDX-License-Identifier: GPL-3.0-or-later
// What a view draws and animates: the game's side implements it and hands
// it to its view (TarvexViewQt), as a Qt view is handed its scene. The view
// owns it for its whole life, so a scene may keep its own GL objects.
//
// Locks: the view calls every method with the model locked, md being the
// record that lockModelData handed out. A method marked GL is called, in
// addition, with the view's context lock held and the context current on
// the view's surface: the only place where a scene may touch GL or a record
// kept beside the context.
#pragma once

#include "TarvexImage.h"
#include "TarvexTypes.h"

#include <cstdint>

struct ModelData;

class TarvexScene {
public:
    virtual ~TarvexScene() = default;

    // GL. Makes what the next frame needs that is not made yet.
    virtual ErrorText setUpGraphicsAsNeeded(ModelData *md) = 0;
    // GL. True when the view's first frame may come before the set-up, which
    // then comes with the next frame.
    virtual bool canDeferGraphicsSetUp(ModelData *md) = 0;
    // GL. The window's frame of aWidth × aHeight device pixels: lighter while
    // the picture moves on a renderer that cannot keep aRefreshRate,
    // antialiased off screen when multisampling is wanted. aPixelsCanBePut:
    // the view can put a square of pixels from memory on the window, so a
    // frame may leave them (below) instead of drawing.
    virtual ErrorText renderWindowFrame(ModelData *md, unsigned int aWidth, unsigned int aHeight,
        double aLastFrameSeconds, double aRefreshRate, bool aMultisamplingWanted,
        bool aPixelsCanBePut) = 0;
    // GL. The part of the window the last renderWindowFrame changed (x, y,
    // width, height, y growing upwards): true when presenting it is enough.
    // *aPixels: null, or that square's pixels (0xAARRGGBB words, rows
    // upwards), which the frame left for the view to put there; then the
    // view's framebuffer does not hold them.
    virtual bool lastWindowFrameDamage(ModelData *md, int aSquare[4], const uint32_t **aPixels) = 0;
    // GL. A picture drawn off screen into aBuffer, for image capture (main
    // thread). A null aBuffer only asks whether the size can be drawn.
    virtual ErrorText renderImageToBuffer(ModelData *md, bool aDepthBufferWanted, uint32_t aWidth,
        uint32_t aHeight, uint8_t *aBuffer, const ImageRows &anOrder) = 0;
    // GL. Releases what the set-up made; safe to repeat.
    virtual void shutDownGraphics(ModelData *md) = 0;

    // Whether the display link has anything to step and draw.
    virtual bool simulationWantsUpdates(ModelData *md) = 0;
    virtual void simulationUpdate(ModelData *md, double anElapsedTime) = 0;
    // Seconds until the next frame is worth drawing at a view of aWidth ×
    // aHeight device pixels: a refresh, or longer while the picture barely moves.
    virtual double simulationFrameInterval(
        ModelData *md, unsigned int aWidth, unsigned int aHeight, double aRefreshRate) = 0;
    // At every unlock, with the time (seconds of TarvexViewQt::CurrentTime's
    // clock): true when something the window shows beside the picture has
    // changed. Must not lock the model.
    virtual bool noteModelChange(ModelData *md, double aNow) = 0;
};
