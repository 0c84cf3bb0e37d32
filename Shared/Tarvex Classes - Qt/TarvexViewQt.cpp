// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexViewQt.h"

#include "TarvexAccessible.h"
#include "TarvexAllocation.h"
#include "TarvexFailures.h"
#include "TarvexImage.h"
#include "TarvexIntValue.h"
#include "TarvexLanguage.h"
#include "TarvexPartialPresent.h"
#include "TarvexPixelFormat.h"
#include "TarvexTIFF.h"

#include <QExposeEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QOpenGLContext>
#include <QPlatformSurfaceEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QWidget>
#include <qguiapplication_platform.h>
#include <qopenglcontext_platform.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <vector>

TarvexViewQt::TarvexViewQt(std::shared_ptr<TarvexModel> aModel, std::unique_ptr<TarvexScene> aScene,
    bool anOpaqueFlag, bool aDepthBufferFlag, bool aMultisamplingFlag, bool aStereoBuffersFlag,
    bool aStencilBufferFlag)
    : itsModel(std::move(aModel))
    , itsScene(std::move(aScene))
    , itsOpacityFlag(anOpaqueFlag)
    , itsDepthBufferFlag(aDepthBufferFlag)
    , itsMultisamplingFlag(aMultisamplingFlag)
    , itsStereoBuffersFlag(aStereoBuffersFlag)
    , itsStencilBufferFlag(aStencilBufferFlag)
    , itsLastUpdateTime(CurrentTime())
{
    if (itsModel == nullptr)
        return;

    // The surface itself is never multisampled: the game antialiases the
    // picture at rest off screen, and a multisampled surface would cost its
    // set-up before the first frame and its samples on every moving one.
    // An opaque view needs no alpha in its surface; pictures keep theirs off
    // screen. The context that passed the probe is the one the view draws with.
    std::unique_ptr<QOpenGLContext> theContext;
    std::optional<QSurfaceFormat> theFormat = GetPixelFormat(itsDepthBufferFlag, false,
        itsStereoBuffersFlag, itsStencilBufferFlag, itsOpacityFlag, &theContext);
    if (!theFormat)
        FatalError(
            GetLocalizedText(u"Failed to get pixel format"), GetLocalizedText(u"WindowTitle"));
    itsPixelFormat = *theFormat;

    setSurfaceType(QSurface::OpenGLSurface);
    setFormat(itsPixelFormat);

    if (theContext == nullptr)
        return;  // no context: the caller sees an invalid view, with no alert
    itsContext = std::move(theContext);
    // On X11, GLX or EGL, a square of pixels can be put on the window; GLX
    // may also copy a square of its back buffer there itself.
    if (auto *theX11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>()) {
        itsPutPartConnection = theX11->connection();
        if (itsContext->nativeInterface<QNativeInterface::QGLXContext>() != nullptr
            && CanPresentPartOfWindow(theX11->display()))
            itsPartialPresentDisplay = theX11->display();
    }

    // Qt tells a window about its own activation, resizing and exposure; the
    // application's state comes through this signal.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
        &TarvexViewQt::handleApplicationStateChanged);

    itsDrawErrorHasOccurred = false;
    setUpDisplayLink();
}

TarvexViewQt::~TarvexViewQt()
{
    shutDownDisplayLink();
    disconnect(qGuiApp, nullptr, this, nullptr);
    releaseGraphics();
}

void TarvexViewQt::releaseGraphics()
{
    if (itsContext == nullptr || itsModel == nullptr)
        return;
    ModelDataLock theModelData(*itsModel);
    ViewContextLock theContext(*this);
    itsScene->shutDownGraphics(theModelData.get());
}

bool TarvexViewQt::event(QEvent *anEvent)
{
    // The window's container destroys the surface before it deletes the view:
    // the GL objects go while the context can still be made current on it.
    // Made current on no surface, a GL entry point never called before
    // cannot even be looked up.
    if (anEvent->type() == QEvent::PlatformSurface
        && static_cast<QPlatformSurfaceEvent *>(anEvent)->surfaceEventType()
            == QPlatformSurfaceEvent::SurfaceAboutToBeDestroyed)
        releaseGraphics();
    return QWindow::event(anEvent);
}

void TarvexViewQt::embedIn(QWidget *aParent)
{
    itsContainer = QWidget::createWindowContainer(this, aParent);
    itsContainer->setFocusPolicy(Qt::StrongFocus);
    itsContainer->setMinimumSize(1, 1);
    // The picture is the view's whole content: a canvas to a screen reader.
    SetAccessibleRole(itsContainer, QAccessible::Canvas);
}

double TarvexViewQt::CurrentTime()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void TarvexViewQt::viewDidMoveToWindow(bool aHasWindow)
{
    itsHasWindow = aHasWindow;
    if (aHasWindow)
        resumeAnimation();
    else
        pauseAnimation();
}

void TarvexViewQt::handleApplicationStateChanged(Qt::ApplicationState aState)
{
    if (aState == Qt::ApplicationActive) {
        if (!itsWindowIsMiniaturized)
            resumeAnimation();
    } else {
        pauseAnimation();
    }
}

void TarvexViewQt::handleWindowDidMiniaturize()
{
    itsWindowIsMiniaturized = true;
    pauseAnimation();
}

void TarvexViewQt::handleWindowDidDeminiaturize()
{
    itsWindowIsMiniaturized = false;
    if (QGuiApplication::applicationState() == Qt::ApplicationActive)
        resumeAnimation();
}

void TarvexViewQt::lockAndSetContext()
{
    itsContextLock.lock();
    if (itsContext != nullptr)
        itsContext->makeCurrent(this);
}

void TarvexViewQt::unsetAndUnlockContext()
{
    if (itsContext != nullptr)
        itsContext->doneCurrent();
    itsContextLock.unlock();
}

void TarvexViewQt::beginResize()
{
    itsContextLock.lock();
    itsIsResizing = true;
}

void TarvexViewQt::endResize()
{
    itsIsResizing = false;
    itsContextLock.unlock();
}

void TarvexViewQt::setUpDisplayLink()
{
    if (itsDisplayLink != nullptr)
        return;
    itsDisplayLink.reset(new DisplayLink([this] { updateAnimation(); }));
    // Whoever changes the model wakes the link as the lock is released.
    itsModel->setUnlockHook([this](ModelData *md) { wakeAnimationIfWanted(md); });
    // The link keeps the pace of the screen the view is on, also when the
    // window moves to another screen or the screen's mode changes.
    connect(this, &QWindow::screenChanged, this, &TarvexViewQt::followScreen);
    followScreen(screen());
}

void TarvexViewQt::followScreen(QScreen *aScreen)
{
    disconnect(itsRefreshRateConnection);
    if (aScreen == nullptr)
        aScreen = QGuiApplication::primaryScreen();
    if (itsDisplayLink != nullptr)
        itsDisplayLink->setRefreshRate(aScreen != nullptr ? aScreen->refreshRate() : 60.0);
    if (aScreen != nullptr)
        itsRefreshRateConnection =
            connect(aScreen, &QScreen::refreshRateChanged, this, [this](qreal aRate) {
                if (itsDisplayLink != nullptr)
                    itsDisplayLink->setRefreshRate(aRate);
            });
}

double TarvexViewQt::displayLinkRate() const
{
    return itsDisplayLink != nullptr ? itsDisplayLink->refreshRate() : 0.0;
}

void TarvexViewQt::shutDownDisplayLink()
{
    if (itsDisplayLink == nullptr)
        return;
    itsModel->setUnlockHook(nullptr);
    pauseAnimation();
    itsDisplayLink.reset();
}

void TarvexViewQt::pauseAnimation()
{
    if (itsDisplayLink != nullptr && itsDisplayLink->isRunning())
        itsDisplayLink->stop();
    // A restart measures the time since the last tick, clamped by the simulation.
    itsTickFollowsAPark = false;
}

void TarvexViewQt::resumeAnimation()
{
    if (itsDisplayLink != nullptr && !itsDisplayLink->isRunning())
        itsDisplayLink->start();
}

uint64_t TarvexViewQt::animationTicks() const
{
    return itsDisplayLink != nullptr ? itsDisplayLink->tickCount() : 0;
}

bool TarvexViewQt::animationWantsFrames(ModelData *md) const
{
    return !itsWindowIsMiniaturized && itsViewIsVisible && itsScene->simulationWantsUpdates(md);
}

void TarvexViewQt::wakeAnimationIfWanted(ModelData *md)
{
    if (itsScene->noteModelChange(md, CurrentTime()))
        emit modelStateDidChange();
    if (itsDisplayLink != nullptr && animationWantsFrames(md))
        itsDisplayLink->wake();
}

bool TarvexViewQt::isAnimationRunning() const
{
    return itsDisplayLink != nullptr && itsDisplayLink->isRunning();
}

int32_t TarvexViewQt::updateAnimation()
{
    const Char16 *theMessage = nullptr;
    const Char16 *theTitle = nullptr;

    {
        ModelDataLock theModelData(*itsModel);
        ModelData *md = theModelData.get();

        // Measured on every tick, so time does not pile up while nothing changes.
        double theNow = CurrentTime();
        double theElapsed = theNow - itsLastUpdateTime;
        itsLastUpdateTime = theNow;
        // After a park the first step is one refresh, as it was when the
        // link ticked all the time.
        if (itsTickFollowsAPark.exchange(false))
            theElapsed = std::min(theElapsed, 1.0 / itsDisplayLink->refreshRate());

        if (animationWantsFrames(md)) {
            itsScene->simulationUpdate(md, theElapsed);
            const TarvexViewSize theSize = viewSize();
            drawWithModelData(md, theSize, &theMessage, &theTitle);
            // A picture that moves well under a pixel a refresh is drawn less often.
            const double theRate = itsDisplayLink->refreshRate();
            const double theInterval = itsScene->simulationFrameInterval(
                md, theSize.itsPixelWidth, theSize.itsPixelHeight, theRate);
            if (theInterval * theRate > 1.0)
                DisplayLink::SetNextTickInterval(theInterval);
        }
        // Nothing can change: sleep until the unlock hook sees a change.
        if (!animationWantsFrames(md)) {
            itsTickFollowsAPark = true;
            DisplayLink::ParkCurrentThread();
        }
    }

    // After the unlock: the alert runs on the main thread, which may need the
    // lock, and which must not wait for this thread while the alert is up.
    if (theMessage != nullptr && theTitle != nullptr) {
        DisplayLink::ReleaseCurrentThread();
        FatalError(theMessage, theTitle);
    }
    return 0;
}

void TarvexViewQt::drawRect()
{
    const Char16 *theMessage = nullptr;
    const Char16 *theTitle = nullptr;

    {
        // Released before the alert, as in updateAnimation.
        ModelDataLock theModelData(*itsModel);
        drawWithModelData(theModelData.get(), viewSize(), &theMessage, &theTitle);
    }

    if (theMessage != nullptr && theTitle != nullptr)
        FatalError(theMessage, theTitle);
}

void TarvexViewQt::drawWithModelData(
    ModelData *md, const TarvexViewSize &aSize, const Char16 **aMessage, const Char16 **aTitle)
{
    *aMessage = nullptr;
    *aTitle = nullptr;
    if (itsDrawErrorHasOccurred || itsContext == nullptr)
        return;

    ErrorText theSetUpError = nullptr;
    ErrorText theRenderError = nullptr;
    const double theStart = CurrentTime();
    {
        ViewContextLock theContext(*this);
        // The next frame comes a refresh later, so a set-up failure still
        // shows at launch.
        if (itsFramesDrawn > 0 || !itsScene->canDeferGraphicsSetUp(md))
            theSetUpError = itsScene->setUpGraphicsAsNeeded(md);
        const bool theWholeIsDue = itsWholePresentDue.exchange(false);
        // Pixels put from memory never reach the back buffer, which a whole
        // present shows.
        const bool thePixelsCanBePut = !theWholeIsDue && putPartDepth() != 0;
        if (theSetUpError == nullptr)
            theRenderError =
                itsScene->renderWindowFrame(md, aSize.itsPixelWidth, aSize.itsPixelHeight,
                    itsLastDrawSeconds, displayLinkRate(), itsMultisamplingFlag, thePixelsCanBePut);
        int theSquare[4];
        const uint32_t *thePixels = nullptr;
        const bool thePartIsEnough = !theWholeIsDue && theSetUpError == nullptr
            && theRenderError == nullptr
            && itsScene->lastWindowFrameDamage(md, theSquare, &thePixels);
        if (thePixels != nullptr) {
            // The frame drew nothing: its square goes from memory, or, if it
            // cannot, the next frame draws and presents all of itself.
            if (PutPixelsOnWindow(itsPutPartConnection, winId(), itsPutPartDepth, theSquare,
                    (int)aSize.itsPixelHeight, thePixels)) {
                itsPartialPresents++;
                itsPixelPresents++;
            } else {
                itsWholePresentDue = true;
            }
        } else if (thePartIsEnough && itsPartialPresentDisplay != nullptr) {
            PresentPartOfWindow(itsPartialPresentDisplay, winId(), theSquare);
            itsPartialPresents++;
        } else if (thePartIsEnough && putPartOfWindow(theSquare)) {
            itsPartialPresents++;
        } else {
            itsContext->swapBuffers(this);
        }
    }
    itsLastFrameTime = CurrentTime();
    itsLastDrawSeconds = itsLastFrameTime - theStart;
    itsFramesDrawn++;

    if (theSetUpError != nullptr || theRenderError != nullptr)
        itsDrawErrorHasOccurred = true;
    if (theSetUpError != nullptr) {
        *aMessage = theSetUpError;
        *aTitle = u"OpenGL Setup Error";
    } else if (theRenderError != nullptr) {
        *aMessage = theRenderError;
        *aTitle = u"OpenGL Rendering Error";
    }
}

int TarvexViewQt::putPartDepth()
{
    if (itsPutPartConnection == nullptr)
        return 0;
    const unsigned long theWindow = winId();
    if (theWindow != itsPutPartWindow) {
        itsPutPartWindow = theWindow;
        itsPutPartDepth = DepthToPutPartOfWindow(itsPutPartConnection, theWindow);
    }
    return itsPutPartDepth;
}

bool TarvexViewQt::putPartOfWindow(const int aSquare[4])
{
    // GLX copies the square itself; the read-back is EGL's.
    return itsPartialPresentDisplay == nullptr && putPartDepth() != 0
        && PutPartOfWindow(itsPutPartConnection, winId(), itsPutPartDepth, aSquare);
}

void TarvexViewQt::updateCachedSize()
{
    const double theRatio = devicePixelRatio();
    // Rounded as the toolkit rounds the native window's size: truncating
    // would leave the last pixel column black at a fractional scale.
    const TarvexViewSize theSize {(double)width(), (double)height(),
        (unsigned int)qRound(width() * theRatio), (unsigned int)qRound(height() * theRatio)};
    std::lock_guard<std::mutex> theGuard(itsSizeLock);
    itsSize = theSize;
}

TarvexViewSize TarvexViewQt::viewSize() const
{
    std::lock_guard<std::mutex> theGuard(itsSizeLock);
    return itsSize;
}

bool TarvexViewQt::isShownOnScreen() const
{
    if (isExposedItself())
        return true;
    // Qt's Wayland plugin (before Qt 6.7) never exposes a window embedded
    // among widgets: the view is on screen as soon as its top-level is.
    if (!isVisible() || !QGuiApplication::platformName().startsWith("wayland"))
        return false;
    const QWindow *theTopLevel = this;
    while (theTopLevel->parent() != nullptr)
        theTopLevel = theTopLevel->parent();
    return theTopLevel != this && theTopLevel->isExposed();
}

void TarvexViewQt::handleExposure()
{
    if (itsIsResizing) {
        // Drawing takes the model lock before the context lock; this thread
        // holds the context lock now.
        QMetaObject::invokeMethod(this, &TarvexViewQt::handleExposure, Qt::QueuedConnection);
        return;
    }
    updateCachedSize();
    itsViewIsVisible = isShownOnScreen();
    // What was uncovered holds nothing of ours: the next frame shows all of itself.
    itsWholePresentDue = true;
    if (itsViewIsVisible)
        drawRect();
}

void TarvexViewQt::exposeEvent(QExposeEvent *)
{
    handleExposure();
}

void TarvexViewQt::showEvent(QShowEvent *anEvent)
{
    // The top-level's exposure may be the only one this view hears of.
    QWindow *theTopLevel = this;
    while (theTopLevel->parent() != nullptr)
        theTopLevel = theTopLevel->parent();
    if (theTopLevel != this && theTopLevel != itsWatchedTopLevel) {
        if (itsWatchedTopLevel != nullptr)
            itsWatchedTopLevel->removeEventFilter(this);
        itsWatchedTopLevel = theTopLevel;
        itsWatchedTopLevel->installEventFilter(this);
    }
    QWindow::showEvent(anEvent);
    if (!isExposedItself() && isShownOnScreen())
        handleExposure();
}

bool TarvexViewQt::eventFilter(QObject *anObject, QEvent *anEvent)
{
    if (anObject == itsWatchedTopLevel && anEvent->type() == QEvent::Expose && !isExposedItself())
        handleExposure();
    return QWindow::eventFilter(anObject, anEvent);
}

void TarvexViewQt::resizeEvent(QResizeEvent *)
{
    // The context follows the surface's size by itself; a layout that
    // resizes the surface holds drawing off (beginResize).
    updateCachedSize();
}

void TarvexViewQt::keyPressEvent(QKeyEvent *anEvent)
{
    // The toolkit's focus chain does not run through an embedded window: Tab
    // and Shift+Tab pass the keyboard on to the container's neighbours.
    const bool theBackward = anEvent->key() == Qt::Key_Backtab
        || (anEvent->key() == Qt::Key_Tab && (anEvent->modifiers() & Qt::ShiftModifier));
    const bool theTab = anEvent->key() == Qt::Key_Tab || theBackward;
    if (!theTab || itsContainer == nullptr
        || (anEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        anEvent->ignore();  // the window's shortcuts get it
        return;
    }
    QWidget *theNext = itsContainer;
    do
        theNext = theBackward ? theNext->previousInFocusChain() : theNext->nextInFocusChain();
    while (theNext != itsContainer
        && !((theNext->focusPolicy() & Qt::TabFocus) && theNext->isVisible() && theNext->isEnabled()
            && theNext->window() == itsContainer->window()));
    if (theNext != itsContainer) {
        theNext->setFocus(theBackward ? Qt::BacktabFocusReason : Qt::TabFocusReason);
        theNext->window()->activateWindow();  // the keyboard back to the widgets' window
    }
    anEvent->accept();
}

ErrorText TarvexViewQt::writeImageToBuffer(
    uint8_t *aBuffer, uint32_t aWidth, uint32_t aHeight, const ImageRows &anOrder)
{
    ModelDataLock theModelData(*itsModel);
    ViewContextLock theContext(*this);
    return itsScene->renderImageToBuffer(
        theModelData.get(), itsDepthBufferFlag, aWidth, aHeight, aBuffer, anOrder);
}

QImage TarvexViewQt::imageAsBitmapImageRepOfSize(double aWidth, double aHeight, QByteArray *aTIFF)
{
    uint32_t theWidth = ImageSideOfValue(aWidth);
    uint32_t theHeight = ImageSideOfValue(aHeight);
    ErrorText theError = nullptr;
    QImage theBitmap;
    std::vector<uint8_t> theTIFF;
    bool theTIFFMade = false;

    if (aTIFF != nullptr)
        aTIFF->clear();
    if (theWidth == 0 || theHeight == 0) {
        theError = u"Image width or height is zero.";
    } else if ((theError = writeImageToBuffer(nullptr, theWidth, theHeight)) != nullptr) {
        // Larger than the renderer can draw: refused before the bitmap is allocated.
    } else {
        // QImage counts in int; anything larger cannot be allocated anyway.
        if (theWidth <= (1u << 30) && theHeight <= (1u << 30))
            theBitmap =
                QImage((int)theWidth, (int)theHeight, QImage::Format_RGBA8888_Premultiplied);
        if (theBitmap.isNull()) {
            theError = u"Couldn't allocate theBitmap.";
        } else {
            uint8_t *thePixels = theBitmap.bits();
            AdviseHugePages(thePixels, (size_t)theBitmap.sizeInBytes());
            // Read top row first, each strip compressed while the next is drawn.
            std::optional<TIFFEncoding> theEncoding;
            ImageRows theOrder;
            theOrder.itsTopRowFirst = true;
            if (aTIFF != nullptr) {
                theEncoding.emplace(thePixels, theWidth, theHeight);
                theOrder.itsRowsRead = [&theEncoding](uint32_t aFirstRow, uint32_t aRowCount) {
                    theEncoding->rowsAreFinal(aFirstRow, aRowCount);
                };
            }
            theError = writeImageToBuffer(thePixels, theWidth, theHeight, theOrder);
            if (theError == nullptr && aTIFF != nullptr)
                theTIFFMade = theEncoding->finish(&theTIFF);
        }
    }

    if (theError != nullptr) {
        ErrorMessage(theError, u"Error in -imageAsBitmapImageRep");
        return QImage();
    }
    if (aTIFF != nullptr && !theTIFFMade)
        ErrorMessage(u"Couldn't create TIFF representation.", u"Image Copying Error");
    else if (aTIFF != nullptr)
        *aTIFF =
            QByteArray(reinterpret_cast<const char *>(theTIFF.data()), (qsizetype)theTIFF.size());
    return theBitmap;
}

QByteArray TarvexViewQt::TIFFDataFromBitmap(const QImage &aBitmap)
{
    std::vector<uint8_t> theTIFF;
    if (!EncodeTIFF(
            aBitmap.constBits(), (uint32_t)aBitmap.width(), (uint32_t)aBitmap.height(), &theTIFF)) {
        ErrorMessage(u"Couldn't create TIFF representation.", u"Image Copying Error");
        return QByteArray();
    }
    return QByteArray(reinterpret_cast<const char *>(theTIFF.data()), (qsizetype)theTIFF.size());
}

QByteArray TarvexViewQt::imageAsTIFFofSize(double aWidth, double aHeight)
{
    QByteArray theTIFF;
    (void)imageAsBitmapImageRepOfSize(aWidth, aHeight, &theTIFF);
    return theTIFF;
}

QByteArray TarvexViewQt::imageAsTIFF()
{
    TarvexViewSize theSize = viewSize();
    return imageAsTIFFofSize(theSize.itsPixelWidth, theSize.itsPixelHeight);
}
