// SPDX-License-Identifier: GPL-3.0-or-later
// The game as the generic classes see it: the scene that the game's view
// draws and animates, and the kind of record that the game's model holds.
// Each forwards to the game's own functions, whose declarations the
// compiler checks here against what the classes call.
#pragma once

#include "KesmorGraphicsData.h"
#include "TarvexModel.h"
#include "TarvexScene.h"

class KesmorScene final : public TarvexScene {
public:
    ErrorText setUpGraphicsAsNeeded(ModelData *md) override;
    bool canDeferGraphicsSetUp(ModelData *md) override;
    ErrorText renderWindowFrame(ModelData *md, unsigned int aWidth, unsigned int aHeight,
        double aLastFrameSeconds, double aRefreshRate, bool aMultisamplingWanted,
        bool aPixelsCanBePut) override;
    bool lastWindowFrameDamage(ModelData *md, int aSquare[4], const uint32_t **aPixels) override;
    ErrorText renderImageToBuffer(ModelData *md, bool aDepthBufferWanted, uint32_t aWidth,
        uint32_t aHeight, uint8_t *aBuffer, const ImageRows &anOrder) override;
    void shutDownGraphics(ModelData *md) override;

    bool simulationWantsUpdates(ModelData *md) override;
    void simulationUpdate(ModelData *md, double anElapsedTime) override;
    double simulationFrameInterval(
        ModelData *md, unsigned int aWidth, unsigned int aHeight, double aRefreshRate) override;
    bool noteModelChange(ModelData *md, double aNow) override;

    // Read by tests with the model locked.
    const GraphicsDataGL &graphics() const { return itsGraphics; }

private:
    // The GL objects the game draws with, beside the view's context and
    // guarded by its lock: the methods marked GL alone touch them. Zeroed:
    // nothing is made until the first frame or picture.
    GraphicsDataGL itsGraphics {};
};

// The game's ModelData, for TarvexModel::Create.
const TarvexRecordKind &KesmorRecordKind();
