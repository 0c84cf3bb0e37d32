// SPDX-License-Identifier: GPL-3.0-or-later
// The view the maze is drawn in: a QWindow with an OpenGL surface (embedded
// in the window's widgets with QWidget::createWindowContainer), its context,
// and a display link that runs the animation loop on a thread of its own.
//
// Threads: the display-link thread runs updateAnimation; the main thread
// handles exposure (drawRect), events and image capture. Whoever draws takes
// the model lock first, then the context lock; the context is current on a
// thread only between lockAndSetContext and unsetAndUnlockContext, which
// ViewContextLock pairs for one scope. What is drawn and animated is the
// view's scene (TarvexScene.h), called under those locks.
#pragma once

// epoxy must come before any header that pulls in the system GL header.
#include <epoxy/gl.h>

#include "DisplayLink.h"
#include "TarvexImage.h"
#include "TarvexModel.h"
#include "TarvexScene.h"
#include "TarvexTypes.h"

#include <QByteArray>
#include <QImage>
#include <QOpenGLContext>
#include <QPointer>
#include <QSize>
#include <QWindow>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

struct ModelData;
class QScreen;
class QWidget;

// The view's size in points and in device pixels, y growing upwards.
struct TarvexViewSize {
    double itsWidth, itsHeight;  // points (logical pixels)
    unsigned int itsPixelWidth, itsPixelHeight;
};

class TarvexViewQt : public QWindow {
    Q_OBJECT
public:
    // Null when no context can be made on the chosen surface format. Ends the
    // program with an alert when no surface format at all is available. The
    // view owns aScene, which must not be null.
    TarvexViewQt(std::shared_ptr<TarvexModel> aModel, std::unique_ptr<TarvexScene> aScene,
        bool anOpaqueFlag, bool aDepthBufferFlag, bool aMultisamplingFlag, bool aStereoBuffersFlag,
        bool aStencilBufferFlag);
    ~TarvexViewQt() override;

    bool isValid() const { return itsContext != nullptr; }
    // Its methods only under the locks TarvexScene.h names.
    TarvexScene &scene() const { return *itsScene; }

    // The widget that stands for this view among the window's widgets.
    QWidget *widget() const { return itsContainer; }
    void embedIn(QWidget *aParent);

    void viewDidMoveToWindow(bool aHasWindow);
    void handleApplicationStateChanged(Qt::ApplicationState aState);
    void handleWindowDidMiniaturize();
    void handleWindowDidDeminiaturize();

    void lockAndSetContext();
    void unsetAndUnlockContext();
    // Around a layout that moves or resizes the view (main thread): holds
    // the context lock, so no frame is swapped meanwhile; a draw that the
    // layout asks for waits until it is done.
    void beginResize();
    void endResize();

    void setUpDisplayLink();
    void shutDownDisplayLink();
    void pauseAnimation();
    void resumeAnimation();
    bool isAnimationRunning() const;
    // Exposed, or (where the toolkit never exposes embedded windows) inside
    // an exposed top-level window.
    bool isShownOnScreen() const;
    // Ticks per second of the display link, for tests and measurements.
    double displayLinkRate() const;
    // Display-link callbacks so far, for tests and measurements: none while
    // nothing can change.
    uint64_t animationTicks() const;

    // Seconds of a steady clock; only differences are used.
    static double CurrentTime();

    int32_t updateAnimation();
    void drawRect();
    // One frame of aSize, read once for the whole frame.
    void drawWithModelData(
        ModelData *md, const TarvexViewSize &aSize, const Char16 **aMessage, const Char16 **aTitle);

    // Points and device pixels as one value, from any thread.
    TarvexViewSize viewSize() const;

    // Image capture, main thread only. Null after an error has been shown.
    QByteArray imageAsTIFF();
    QByteArray imageAsTIFFofSize(double aWidth, double aHeight);
    // LZW TIFF data of a bitmap made by imageAsBitmapImageRepOfSize; empty
    // after "Couldn't create TIFF representation." has been shown.
    QByteArray TIFFDataFromBitmap(const QImage &aBitmap);
    // The picture, top row first. With aTIFF, also its TIFF data, the same as
    // TIFFDataFromBitmap's, compressed while the picture is drawn: empty
    // when the bitmap is null or after the TIFF's error has been shown.
    QImage imageAsBitmapImageRepOfSize(double aWidth, double aHeight, QByteArray *aTIFF = nullptr);
    ErrorText writeImageToBuffer(uint8_t *aBuffer, uint32_t aWidth, uint32_t aHeight,
        const ImageRows &anOrder = ImageRows {});

    // Frames drawn so far (both threads), for tests and measurements.
    uint64_t framesDrawn() const { return itsFramesDrawn.load(); }
    // Frames that presented only the part they changed.
    uint64_t partialPresents() const { return itsPartialPresents.load(); }
    // Of those, the frames whose part was put from memory, with no GL pass.
    uint64_t pixelPresents() const { return itsPixelPresents.load(); }
    // When the last of those frames was swapped, in seconds of the steady
    // clock (std::chrono::steady_clock since its epoch), for measurements.
    double lastFrameTime() const { return itsLastFrameTime.load(); }

signals:
    // NoteModelChange saw a change. Emitted on the unlocking thread with the
    // model still locked: connect it queued only.
    void modelStateDidChange();

protected:
    std::shared_ptr<TarvexModel> itsModel;

    // Whether the window system has exposed this window itself: Qt's answer,
    // which a test replaces to stand for a toolkit that never exposes it.
    virtual bool isExposedItself() const { return isExposed(); }

    void exposeEvent(QExposeEvent *anEvent) override;
    void showEvent(QShowEvent *anEvent) override;
    bool eventFilter(QObject *anObject, QEvent *anEvent) override;
    bool event(QEvent *anEvent) override;
    void resizeEvent(QResizeEvent *anEvent) override;
    void keyPressEvent(QKeyEvent *anEvent) override;

private:
    // The record's GL objects, with the context current on this view's surface.
    void releaseGraphics();
    void updateCachedSize();
    void followScreen(QScreen *aScreen);
    void handleExposure();
    // The depth at which a square of pixels can be put on the window from
    // memory (X11), 0 where it cannot; checked again for a new native window.
    int putPartDepth();
    // EGL on X11: puts aSquare of the back buffer on the window. False:
    // nothing was put, and the frame must be swapped whole.
    bool putPartOfWindow(const int aSquare[4]);
    // The model's unlock hook: tells the window of changes beside the
    // picture, and wakes the parked display link when the record asks for
    // frames that the link would draw.
    void wakeAnimationIfWanted(ModelData *md);
    bool animationWantsFrames(ModelData *md) const;

    std::unique_ptr<TarvexScene> itsScene;  // its GL objects released before the context goes
    QSurfaceFormat itsPixelFormat;
    std::unique_ptr<QOpenGLContext> itsContext;
    std::recursive_mutex itsContextLock;  // stands for the context's own lock, which nests
    bool itsOpacityFlag;
    bool itsDepthBufferFlag;
    bool itsMultisamplingFlag;
    bool itsStereoBuffersFlag;
    bool itsStencilBufferFlag;
    std::atomic<bool> itsDrawErrorHasOccurred {false};
    // The X connection when the context is GLX's and can present part of
    // the window; null: every frame is swapped whole.
    void *itsPartialPresentDisplay = nullptr;
    // The xcb connection on X11 (GLX or EGL); the window whose pixel format
    // was checked, and its depth (0: it cannot take a square of pixels).
    // The last two under the context lock.
    void *itsPutPartConnection = nullptr;
    unsigned long itsPutPartWindow = 0;
    int itsPutPartDepth = 0;
    std::atomic<uint64_t> itsPartialPresents {0};
    std::atomic<uint64_t> itsPixelPresents {0};
    // Set by an exposure: part of the window may show what covered it, so
    // the next frame presents all of itself.
    std::atomic<bool> itsWholePresentDue {true};
    std::unique_ptr<DisplayLink> itsDisplayLink;
    double itsLastUpdateTime;  // under the model lock
    double itsLastDrawSeconds = 0.0;  // the last frame's drawing and swap; under the model lock
    // The display link parked after its last tick, so the next one comes
    // after a wait that is no frame's time.
    std::atomic<bool> itsTickFollowsAPark {false};

    // Read by the display-link thread, written on the main thread.
    std::atomic<bool> itsWindowIsMiniaturized {false};
    std::atomic<bool> itsViewIsVisible {false};
    // Written by resizes and exposures (main thread), read by every frame:
    // one value, so no frame gets a width of one size and a height of another.
    mutable std::mutex itsSizeLock;  // a leaf: held only to copy itsSize
    TarvexViewSize itsSize {0.0, 0.0, 0, 0};  // under itsSizeLock
    std::atomic<uint64_t> itsFramesDrawn {0};
    std::atomic<double> itsLastFrameTime {0.0};  // set just before itsFramesDrawn grows

    QMetaObject::Connection itsRefreshRateConnection;
    bool itsIsResizing = false;  // main thread only
    QPointer<QWindow> itsWatchedTopLevel;  // whose exposure stands for the view's
    bool itsHasWindow = false;
    QWidget *itsContainer = nullptr;
};

// Holds the view's context lock, with the context current, for one scope.
class ViewContextLock {
public:
    explicit ViewContextLock(TarvexViewQt &aView)
        : itsView(aView)
    {
        itsView.lockAndSetContext();
    }
    ~ViewContextLock() { itsView.unsetAndUnlockContext(); }

    ViewContextLock(const ViewContextLock &) = delete;
    ViewContextLock &operator=(const ViewContextLock &) = delete;

private:
    TarvexViewQt &itsView;
};
