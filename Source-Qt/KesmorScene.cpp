// SPDX-License-Identifier: GPL-3.0-or-later
#include "KesmorScene.h"

#include "KesmorCapture.h"
#include "KesmorGraphics.h"
#include "KesmorModelData.h"
#include "KesmorProgress.h"
#include "KesmorSimulation.h"
#include "KesmorWindowFrame.h"

// Connects the generic view and model classes to the game's own drawing and simulation functions,
// mostly by passing each call straight on. The drawing methods share itsGraphics, which set-up
// fills and shutDownGraphics empties, while the simulation methods work on the model's record
// alone. KesmorRecordKind supplies the functions by which a generic model can size, set up and
// shut down that record.
ErrorText KesmorScene::setUpGraphicsAsNeeded(ModelData *md)
{
    return SetUpGraphicsAsNeeded(md, &itsGraphics);
}

bool KesmorScene::canDeferGraphicsSetUp(ModelData *md)
{
    return CanDeferGraphicsSetUp(md, &itsGraphics);
}

ErrorText KesmorScene::renderWindowFrame(ModelData *md, unsigned int aWidth, unsigned int aHeight,
    double aLastFrameSeconds, double aRefreshRate, bool aMultisamplingWanted, bool aPixelsCanBePut)
{
    return RenderWindowFrame(md, &itsGraphics, aWidth, aHeight, aLastFrameSeconds, aRefreshRate,
        aMultisamplingWanted, aPixelsCanBePut);
}

// Both answers come from what itsGraphics holds of the last window frame, so the model is not
// consulted. aPixels is written even when the result is false.
bool KesmorScene::lastWindowFrameDamage(ModelData *, int aSquare[4], const uint32_t **aPixels)
{
    *aPixels = GetLastWindowFramePixels(&itsGraphics);
    return GetLastWindowFrameDamage(&itsGraphics, aSquare);
}

ErrorText KesmorScene::renderImageToBuffer(ModelData *md, bool aDepthBufferWanted, uint32_t aWidth,
    uint32_t aHeight, uint8_t *aBuffer, const ImageRows &anOrder)
{
    // A picture asked for before the window's set-up frame makes the set-up itself.
    if (aBuffer != nullptr) {
        // Null means success; an error is handed back before any drawing is tried. With a null
        // buffer this step is skipped.
        ErrorText theError = SetUpGraphicsAsNeeded(md, &itsGraphics);
        if (theError != nullptr)
            return theError;
    }
    // RenderFrame in strips when the picture is large.
    return RenderFrameToBuffer(
        md, &itsGraphics, aDepthBufferWanted, aWidth, aHeight, aBuffer, anOrder);
}

void KesmorScene::shutDownGraphics(ModelData *)
{
    // Has to come before the reset, which wipes the record of the GL objects that this call works
    // from.
    ShutDownGraphics(&itsGraphics);
    itsGraphics = GraphicsDataGL {};  // as new: a later context makes everything again
}

bool KesmorScene::simulationWantsUpdates(ModelData *md)
{
    return SimulationWantsUpdates(md);
}

void KesmorScene::simulationUpdate(ModelData *md, double anElapsedTime)
{
    SimulationUpdate(md, anElapsedTime);
}

double KesmorScene::simulationFrameInterval(
    ModelData *md, unsigned int aWidth, unsigned int aHeight, double aRefreshRate)
{
    return SimulationFrameInterval(md, aWidth, aHeight, aRefreshRate);
}

bool KesmorScene::noteModelChange(ModelData *md, double aNow)
{
    return NoteModelChange(md, aNow);
}

const TarvexRecordKind &KesmorRecordKind()
{
    // Made on the first call and kept until the program ends, so the returned reference stays
    // valid for models that hold on to it.
    static const TarvexRecordKind theKind {&SizeOfModelData, &SetUpModelData, &ShutDownModelData};
    return theKind;
}
