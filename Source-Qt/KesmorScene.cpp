// SPDX-License-Identifier: GPL-3.0-or-later
#include "KesmorScene.h"

#include "KesmorCapture.h"
#include "KesmorGraphics.h"
#include "KesmorModelData.h"
#include "KesmorProgress.h"
#include "KesmorSimulation.h"
#include "KesmorWindowFrame.h"

#include <map>
#include <memory>
#include <mutex>

namespace {

// The GL record of each model's view, beside its context: made at its first
// use and dropped when the view releases its graphics. The map has its own
// lock, the record the view's context lock.
std::mutex gGraphicsLock;
std::map<const ModelData *, std::unique_ptr<GraphicsDataGL>> gGraphics;

GraphicsDataGL *GraphicsOf(const ModelData *md)
{
    std::lock_guard<std::mutex> theLock(gGraphicsLock);
    std::unique_ptr<GraphicsDataGL> &theRecord = gGraphics[md];
    if (theRecord == nullptr)
        theRecord = std::make_unique<GraphicsDataGL>();  // zeroed: nothing made yet
    return theRecord.get();
}

}  // namespace

const GraphicsDataGL *FindGraphicsOf(const ModelData *md)
{
    std::lock_guard<std::mutex> theLock(gGraphicsLock);
    const auto theEntry = gGraphics.find(md);
    return theEntry != gGraphics.end() ? theEntry->second.get() : nullptr;
}

ErrorText KesmorScene::setUpGraphicsAsNeeded(ModelData *md)
{
    return SetUpGraphicsAsNeeded(md, GraphicsOf(md));
}

bool KesmorScene::canDeferGraphicsSetUp(ModelData *md)
{
    return CanDeferGraphicsSetUp(md, GraphicsOf(md));
}

ErrorText KesmorScene::renderWindowFrame(ModelData *md, unsigned int aWidth, unsigned int aHeight,
    double aLastFrameSeconds, double aRefreshRate, bool aMultisamplingWanted)
{
    return RenderWindowFrame(
        md, GraphicsOf(md), aWidth, aHeight, aLastFrameSeconds, aRefreshRate, aMultisamplingWanted);
}

bool KesmorScene::lastWindowFrameDamage(ModelData *md, int aSquare[4])
{
    return GetLastWindowFrameDamage(GraphicsOf(md), aSquare);
}

ErrorText KesmorScene::renderImageToBuffer(ModelData *md, bool aDepthBufferWanted, uint32_t aWidth,
    uint32_t aHeight, uint8_t *aBuffer, const ImageRows &anOrder)
{
    // A picture asked for before the window's set-up frame makes the set-up itself.
    if (aBuffer != nullptr) {
        ErrorText theError = SetUpGraphicsAsNeeded(md, GraphicsOf(md));
        if (theError != nullptr)
            return theError;
    }
    // RenderFrame in strips when the picture is large.
    return RenderFrameToBuffer(
        md, GraphicsOf(md), aDepthBufferWanted, aWidth, aHeight, aBuffer, anOrder);
}

void KesmorScene::shutDownGraphics(ModelData *md)
{
    ShutDownGraphics(GraphicsOf(md));
    std::lock_guard<std::mutex> theLock(gGraphicsLock);
    gGraphics.erase(md);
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
    static const TarvexRecordKind theKind {&SizeOfModelData, &SetUpModelData, &ShutDownModelData};
    return theKind;
}
