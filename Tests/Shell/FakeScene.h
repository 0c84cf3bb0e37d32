// SPDX-License-Identifier: GPL-3.0-or-later
// A scene of the view's tests: clears to one colour, captures that colour,
// and notes each call, the sizes it was given, and every call made without
// the locks TarvexScene.h promises (the model locked by the calling thread;
// for GL, the view's context current on this thread as well).
#pragma once

// epoxy before any header that pulls in the system GL header.
#include <epoxy/gl.h>

#include "FakeRecord.h"
#include "TarvexScene.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QSurface>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

using PixelPair = std::pair<unsigned int, unsigned int>;

// What the scene saw; the test keeps it beyond the view's life.
struct FakeSceneLog {
    // Handed out as a copy made under the lock, so a test can go through it while the display link
    // still adds to the log.
    std::vector<std::string> faults() const
    {
        std::lock_guard<std::mutex> theGuard(itsLock);
        return itsFaults;
    }
    // Looks the name up with find, so asking for a method never called gives 0 and adds no entry.
    int calls(const std::string &aMethod) const
    {
        std::lock_guard<std::mutex> theGuard(itsLock);
        auto theEntry = itsCalls.find(aMethod);
        return theEntry != itsCalls.end() ? theEntry->second : 0;
    }
    // Calls on threads other than the main thread: the display link's.
    int linkCalls(const std::string &aMethod) const
    {
        // note() counts a link call in itsCalls as well, so this number is a part of calls(), not
        // an addition to it.
        std::lock_guard<std::mutex> theGuard(itsLock);
        auto theEntry = itsLinkCalls.find(aMethod);
        return theEntry != itsLinkCalls.end() ? theEntry->second : 0;
    }
    std::vector<PixelPair> frameSizes() const
    {
        std::lock_guard<std::mutex> theGuard(itsLock);
        return itsFrameSizes;
    }
    // Whether each renderWindowFrame, in order, might leave pixels to put.
    std::vector<bool> pixelsOffered() const
    {
        std::lock_guard<std::mutex> theGuard(itsLock);
        return itsPixelsOffered;
    }
    // Called on a display link's frame, inside renderWindowFrame, with its size.
    void setLinkFrameHook(std::function<void(PixelPair)> aHook)
    {
        // The hook can be changed while frames are drawn. A frame that has already taken its copy
        // still runs the old one after this returns.
        std::lock_guard<std::mutex> theGuard(itsLock);
        itsLinkFrameHook = std::move(aHook);
    }

    // Guards every field below and also FakeScene::itsLastFrame. It is not recursive: a scene
    // method must have returned from note(), which takes it, before taking it itself.
    mutable std::mutex itsLock;
    std::map<std::string, int> itsCalls;
    std::map<std::string, int> itsLinkCalls;
    std::vector<std::string> itsFaults;
    std::vector<PixelPair> itsFrameSizes;  // renderWindowFrame's, in order
    // Grows together with itsFrameSizes under one lock, so the same index in both is the same
    // frame.
    std::vector<bool> itsPixelsOffered;
    std::function<void(PixelPair)> itsLinkFrameHook;
};

// As 8-bit values these are 64, 128 and 191 (0.25 * 255 = 63.75, rounded), the bytes
// renderImageToBuffer writes. Change both together.
constexpr float kFakeRed = 0.25f, kFakeGreen = 0.5f, kFakeBlue = 0.75f;

class FakeScene final : public TarvexScene {
public:
    FakeScene(std::shared_ptr<TarvexModel> aModel, std::shared_ptr<FakeSceneLog> aLog)
        : itsModel(std::move(aModel))
        , itsLog(std::move(aLog))
    {
    }
    // The surface the GL calls must find current: the view's.
    void drawsOn(const QSurface *aSurface) { itsSurface = aSurface; }

    ErrorText setUpGraphicsAsNeeded(ModelData *md) override
    {
        note("setUpGraphicsAsNeeded", md, true);
        return nullptr;
    }
    bool canDeferGraphicsSetUp(ModelData *md) override
    {
        note("canDeferGraphicsSetUp", md, true);
        return false;
    }
    ErrorText renderWindowFrame(ModelData *md, unsigned int aWidth, unsigned int aHeight, double,
        double, bool, bool aPixelsCanBePut) override
    {
        note("renderWindowFrame", md, true);
        glViewport(0, 0, (GLsizei)aWidth, (GLsizei)aHeight);
        glClearColor(kFakeRed, kFakeGreen, kFakeBlue, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        // Copied under the log's lock but called after its release, so the hook can itself read
        // the log or set another hook without a deadlock.
        std::function<void(PixelPair)> theHook;
        {
            std::lock_guard<std::mutex> theGuard(itsLog->itsLock);
            itsLog->itsFrameSizes.push_back({aWidth, aHeight});
            itsLog->itsPixelsOffered.push_back(aPixelsCanBePut);
            itsLastFrame = {aWidth, aHeight};
            // Frames drawn on the main thread leave theHook empty, and calling an empty
            // std::function would throw; hence the test below.
            if (!OnMainThread())
                theHook = itsLog->itsLinkFrameHook;
        }
        if (theHook)
            theHook({aWidth, aHeight});
        return nullptr;
    }
    bool lastWindowFrameDamage(ModelData *md, int *, const uint32_t **aPixels) override
    {
        note("lastWindowFrameDamage", md, true);
        *aPixels = nullptr;
        return false;  // the whole window
    }
    ErrorText renderImageToBuffer(ModelData *md, bool, uint32_t aWidth, uint32_t aHeight,
        uint8_t *aBuffer, const ImageRows &anOrder) override
    {
        note("renderImageToBuffer", md, true);
        // The call is already noted by now, so one without a buffer still counts, but it writes
        // nothing and reports no rows.
        if (aBuffer == nullptr)
            return nullptr;
        const uint8_t thePixel[4] = {64, 128, 191, 255};
        // Widened before multiplying, since 65536 x 65536 would wrap to 0 in 32 bits. Rows follow
        // each other without padding: a 3 x 2 image fills 24 bytes.
        for (uint64_t i = 0; i < (uint64_t)aWidth * aHeight; i++)
            std::copy(thePixel, thePixel + 4, aBuffer + 4 * i);
        if (anOrder.itsRowsRead)
            anOrder.itsRowsRead(0, aHeight);
        return nullptr;
    }
    void shutDownGraphics(ModelData *md) override { note("shutDownGraphics", md, true); }

    bool simulationWantsUpdates(ModelData *md) override
    {
        note("simulationWantsUpdates", md, false);
        // A refusal on the link's thread gets a key of its own, in itsLinkCalls alone: linkCalls()
        // finds it, calls() gives 0 for it.
        if (!md->itsWantsUpdates && !OnMainThread()) {
            std::lock_guard<std::mutex> theGuard(itsLog->itsLock);
            itsLog->itsLinkCalls["simulationWantsUpdates declined"]++;
        }
        return md->itsWantsUpdates;
    }
    void simulationUpdate(ModelData *md, double) override
    {
        note("simulationUpdate", md, false);
        md->itsUpdates++;
    }
    double simulationFrameInterval(
        ModelData *md, unsigned int aWidth, unsigned int aHeight, double aRefreshRate) override
    {
        note("simulationFrameInterval", md, false);
        std::lock_guard<std::mutex> theGuard(itsLog->itsLock);
        // The size must be that of the last frame rendered. After a 100x50 frame, a call with
        // 200x100 leaves "simulationFrameInterval: 200x100, its frame 100x50".
        if (PixelPair(aWidth, aHeight) != itsLastFrame)
            itsLog->itsFaults.push_back("simulationFrameInterval: " + Text({aWidth, aHeight})
                + ", its frame " + Text(itsLastFrame));
        return 1.0 / aRefreshRate;
    }
    bool noteModelChange(ModelData *md, double) override
    {
        note("noteModelChange", md, false);
        // Reading the flag clears it, so one change set by a test is reported once.
        return std::exchange(md->itsShownStateChanged, false);
    }

    static std::string Text(PixelPair aPair)
    {
        return std::to_string(aPair.first) + "x" + std::to_string(aPair.second);
    }

private:
    static bool OnMainThread()
    {
        // Needs the application object to exist, and so does each noted call, as note() asks this
        // every time.
        return QThread::currentThread() == QCoreApplication::instance()->thread();
    }

    void note(const char *aMethod, ModelData *md, bool aNeedsContext)
    {
        std::string theFault;
        // The lock is checked first, so the record is not read without it. A record that was shut
        // down has mark 0 and is reported too.
        if (itsModel == nullptr || !itsModel->isLockedByThisThread())
            theFault = " without the model lock";
        else if (md == nullptr || md->itsMark != kFakeRecordMark)
            theFault = " with a record the kind did not set up";
        const QOpenGLContext *theContext = QOpenGLContext::currentContext();
        // Until drawsOn is called itsSurface is null, so a GL call with the view's context current
        // counts as a fault as well. This text is appended: one call can lack both lock and
        // context.
        if (aNeedsContext && (theContext == nullptr || theContext->surface() != itsSurface.load()))
            theFault += " without the view's context current";
        std::lock_guard<std::mutex> theGuard(itsLog->itsLock);
        itsLog->itsCalls[aMethod]++;
        if (!OnMainThread())
            itsLog->itsLinkCalls[aMethod]++;
        if (!theFault.empty())
            itsLog->itsFaults.push_back(aMethod + theFault);
    }

    std::shared_ptr<TarvexModel> itsModel;
    std::shared_ptr<FakeSceneLog> itsLog;
    // Atomic because drawsOn sets it without a lock, while note() may read it on the link's
    // thread.
    std::atomic<const QSurface *> itsSurface {nullptr};
    PixelPair itsLastFrame {0, 0};  // under itsLog->itsLock
};
