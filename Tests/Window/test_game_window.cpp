// SPDX-License-Identifier: GPL-3.0-or-later
// The game window on the real toolkit: layout and zoom, the new-maze buttons
// and the slider, a drag on the ball in the real view, the animation loop's
// pauses, and an image of the view.
#include "ErrorRecorder.h"
#include "KesmorGameView.h"
#include "KesmorGraphicsData.h"
#include "KesmorMaze.h"
#include "KesmorScene.h"
#include "KesmorSimulation.h"
#include "KesmorSlider.h"
#include "KesmorWindowController.h"
#include "KesmorWindowFrame.h"
#include "MazeWalk.h"
#include "ProcessEvents.h"
#include "ReadTIFF.h"
#include "TarvexLanguage.h"
#include "TarvexMatrices.h"
#include "TarvexPixelFormat.h"
#include "TarvexRotations.h"
#include "TarvexStringQt.h"
#include "TarvexWindowQt.h"

#include <QAction>
#include <QApplication>
#include <QExposeEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRasterWindow>
#include <QScreen>

#include <gtest/gtest.h>
#include <tiffio.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <thread>

#include <sys/resource.h>

namespace {

// The view draws with the context that passed the probe, so the driver
// searches its configurations once on the way to the first frame; an opaque
// view's probe already asks for no alpha, as its surface does.
TEST(GameWindowPixelFormat, TheContextThatMetTheRequestIsHandedOver)
{
    for (bool theOpaque : {false, true}) {
        SCOPED_TRACE(theOpaque ? "opaque" : "with alpha");
        std::unique_ptr<QOpenGLContext> theContext;
        const std::optional<QSurfaceFormat> theFormat =
            GetPixelFormat(true, false, false, false, theOpaque, &theContext);
        ASSERT_TRUE(theFormat.has_value());
        ASSERT_NE(theContext, nullptr);
        EXPECT_TRUE(theContext->isValid());
        EXPECT_TRUE(ContextMeetsRequest(*theFormat, theContext->format()));
        EXPECT_EQ(theFormat->alphaBufferSize(), theOpaque ? 0 : 8);
        EXPECT_GE(theContext->format().depthBufferSize(), 24);
    }

    RefuseAllPixelFormatsForTesting(true);
    std::unique_ptr<QOpenGLContext> theNone;
    EXPECT_FALSE(GetPixelFormat(true, false, false, false, true, &theNone).has_value());
    EXPECT_EQ(theNone, nullptr);
    RefuseAllPixelFormatsForTesting(false);
}

// A window without a maze shows its first frame before the programs, meshes
// and texture are made; the frame after it makes them with no input asked.
// A picture taken before any frame was drawn makes them itself, so it is the
// same picture as one taken later.
TEST(GameWindowFirstFrame, TheSetUpFollowsByItselfAndAnEarlyPictureIsComplete)
{
    std::unique_ptr<KesmorWindowController> theController(new KesmorWindowController);
    ASSERT_TRUE(theController->init());
    KesmorGameView *theView = theController->gameView();
    auto SetUp = [&] {
        ModelData *md = nullptr;
        theController->model()->lockModelData(&md);
        const GraphicsDataGL &gl = static_cast<KesmorScene &>(theView->scene()).graphics();
        const bool theReady = gl.itsCapabilitiesReady && gl.itsProgramsReady && gl.itsBuffersReady;
        theController->model()->unlockModelData(&md);
        return theReady;
    };
    ASSERT_EQ(theView->framesDrawn(), 0u);
    ASSERT_FALSE(SetUp());

    theController->resetButton(1)->click();
    ModelData *md = nullptr;
    theController->model()->lockModelData(&md);
    md->itsAngularVelocity = {0, 0, 0};
    md->itsSimulation = SimulationNone;
    theController->model()->unlockModelData(&md);
    const QByteArray theEarly = theView->imageAsTIFFofSize(120, 120);
    ASSERT_FALSE(theEarly.isEmpty());
    EXPECT_TRUE(SetUp());
    EXPECT_EQ(theView->imageAsTIFFofSize(120, 120), theEarly);
    theController.reset();

    // A fresh window left alone: no maze, no input.
    theController.reset(new KesmorWindowController);
    ASSERT_TRUE(theController->init());
    theView = theController->gameView();
    EXPECT_TRUE(ProcessEventsUntil([&] { return theView->framesDrawn() >= 1; }, 10000));
    EXPECT_TRUE(ProcessEventsUntil([&] { return SetUp(); }, 10000));
}

TEST(GameWindowLayout, SplitsTheContentAtTheThresholdWidth)
{
    struct {
        double itsWidth;
        TarvexRect itsGame, itsPanel;
    } const theCases[] = {
        {704, {0, 0, 352, 500}, {352, 0, 352, 500}},
        {703, {0, 0, 351.5, 500}, {351.5, 0, 351.5, 500}},
        {1252, {0, 0, 900, 500}, {900, 0, 352, 500}},
        {608, {0, 0, 304, 500}, {304, 0, 304, 500}},
    };
    for (const auto &c : theCases) {
        TarvexRect theGame, thePanel;
        KesmorWindowController::LayOutViews(c.itsWidth, 500, &theGame, &thePanel);
        EXPECT_EQ(theGame.itsWidth, c.itsGame.itsWidth) << c.itsWidth;
        EXPECT_EQ(thePanel.itsX, c.itsPanel.itsX) << c.itsWidth;
        EXPECT_EQ(thePanel.itsWidth, c.itsPanel.itsWidth) << c.itsWidth;
        EXPECT_EQ(theGame.itsHeight, 500);
    }
}

TEST(GameWindowLayout, ZoomMakesTheGameViewSquare)
{
    struct {
        QRect itsDefault, itsZoomed;
    } const theCases[] = {
        {QRect(0, 0, 1600, 900), QRect(0, 0, 1252, 900)},
        {QRect(10, 20, 1000, 800), QRect(10, 20, 1000, 648)},
        {QRect(0, 0, 700, 900), QRect(0, 0, 700, 900)},  // below the threshold: unchanged
    };
    for (const auto &c : theCases)
        EXPECT_EQ(KesmorWindowController::StandardContentRect(c.itsDefault), c.itsZoomed);
}

class GameWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        itsController.reset(new KesmorWindowController);
        ASSERT_TRUE(itsController->init());
        ASSERT_TRUE(ProcessEventsUntil([this] { return view()->isShownOnScreen(); }));
        itsController->window()->activateWindow();
        // The display server confirms the zoomed geometry in its own time:
        // wait until the view's size has settled.
        QSize theSize;
        for (int theStable = 0; theStable < 5;) {
            ProcessEventsFor(40);
            theStable = view()->size() == theSize ? theStable + 1 : 0;
            theSize = view()->size();
        }
    }
    void TearDown() override { itsController.reset(); }

    KesmorGameView *view() const { return itsController->gameView(); }

    template <typename F> auto WithModel(F aWork)
    {
        ModelData *md = nullptr;
        itsController->model()->lockModelData(&md);
        auto theResult = aWork(md);
        itsController->model()->unlockModelData(&md);
        return theResult;
    }

    // Where a grid point (4D shear applied) is seen in the view, in points from its top-left
    // corner.
    QPointF OnScreen(Vector4 aGridPoint)
    {
        return WithModel([&](ModelData *md) {
            double n = md->itsMazeSize;
            Vector4 theMaze = {aGridPoint.x * 2 / (n - 1) - 1, aGridPoint.y * 2 / (n - 1) - 1,
                aGridPoint.z * 2 / (n - 1) - 1, 1};
            Matrix4 R;
            MakeMatrixFromIsometry(GeometrySpherical, &md->itsOrientation, R);
            Vector4 v;
            RowVectorTimesMatrix(&theMaze, R, &v);
            double f = 4.5 / (v.z + 6);
            double w = view()->width(), h = view()->height(), s = 0.5 * std::min(w, h);
            return QPointF(w / 2 + f * v.x / 1.5 * s, h / 2 - f * v.y / 1.5 * s);
        });
    }

    QPointF BallOnScreen()
    {
        Vector4 p = WithModel([](ModelData *md) {
            Vector4 thePosition;
            GetSliderPosition(md, &thePosition);
            return thePosition;
        });
        return OnScreen(p);
    }

    void SendMouse(QEvent::Type aType, QPointF aPoint, Qt::MouseButtons aButtons)
    {
        QMouseEvent theEvent(
            aType, aPoint, view()->mapToGlobal(aPoint), Qt::LeftButton, aButtons, Qt::NoModifier);
        QCoreApplication::sendEvent(view(), &theEvent);
    }

    std::unique_ptr<KesmorWindowController> itsController;
};

TEST_F(GameWindow, OpensZoomedWithASquareGameViewAndNoMaze)
{
    EXPECT_TRUE(itsController->window()->isVisible());
    TarvexRect theGame = itsController->gameViewFrame(),
               thePanel = itsController->controlPanelFrame();
    EXPECT_EQ(theGame.itsWidth, theGame.itsHeight);
    EXPECT_EQ(thePanel.itsWidth, 352);
    EXPECT_EQ(view()->width(), (int)theGame.itsWidth);
    EXPECT_EQ(WithModel([](ModelData *md) { return md->itsMazeSize; }), 0u);
    // Every text comes from the dictionary.
    EXPECT_EQ(itsController->resetButton(2)->text(),
        GetQStringFromZeroTerminatedString(GetLocalizedText(u"NewMaze-Size4")));
    EXPECT_EQ(itsController->shearLabel()->text(),
        GetQStringFromZeroTerminatedString(GetLocalizedText(u"4D Shear")));
    EXPECT_EQ(itsController->window()->windowTitle(),
        GetQStringFromZeroTerminatedString(GetLocalizedText(u"WindowTitle")));
    EXPECT_NE(itsController->window()->windowTitle(), QString("<text not found>"));
}

TEST_F(GameWindow, ButtonsMakeMazesOfTheirSizeAndTheSliderSetsTheShear)
{
    for (int i : {1, 0, 2}) {
        itsController->resetButton(i)->click();
        EXPECT_EQ(WithModel([](ModelData *md) { return md->itsMazeSize; }), (unsigned int)(i + 2));
    }
    itsController->shearSlider()->setDoubleValue(2.8284271247461903);
    EXPECT_EQ(WithModel([](ModelData *md) { return md->its4DShearFactor; }), 2.8284271247461903);
    itsController->shearSlider()->setDoubleValue(0.125);
    EXPECT_EQ(WithModel([](ModelData *md) { return md->its4DShearFactor; }), 0.125);

    // Only the slider may set the shear.
    itsController->set4DShearFactor(itsController->resetButton(0));
    EXPECT_EQ(WithModel([](ModelData *md) { return md->its4DShearFactor; }), 0.125);
}

TEST_F(GameWindow, DraggingTheBallMovesItAlongTheMaze)
{
    srandom(11);  // one known maze
    itsController->resetButton(0)->click();
    WithModel([](ModelData *md) {
        md->itsAngularVelocity = {0, 0, 0};
        md->itsOrientation = {0.9238795325112867, 0.1, 0.3, 0.2};  // turned so no edge is end-on
        double n = std::sqrt(0.9238795325112867 * 0.9238795325112867 + 0.14);
        md->itsOrientation = {0.9238795325112867 / n, 0.1 / n, 0.3 / n, 0.2 / n};
        return 0;
    });
    // A neighbour of the ball's node along one of its edges, and where it is seen.
    struct Target {
        MazePoint itsNode;
        Vector4 itsGridPoint;
    };
    Target theTarget = WithModel([](ModelData *md) {
        MazePoint p = md->itsSlider.itsNode;
        const MazeNode &theNode = md->itsNodes[p.x][p.y][p.z][p.w];
        MazePoint q = p;
        for (int d = 0; d < 4; d++) {
            if (theNode.itsOutbound[d]) {
                NodeCoordinate(q, d)++;
                break;
            }
            if (theNode.itsInbound[d]) {
                NodeCoordinate(q, d)--;
                break;
            }
        }
        double s = GetScaled4DShear(md->itsMazeSize, md->its4DShear, q.w);
        return Target {q, Vector4 {q.x + s, q.y + s, q.z + s, 1}};
    });

    MazePoint theStart = WithModel([](ModelData *md) { return md->itsSlider.itsNode; });
    QPointF theBall = BallOnScreen(), theGoal = OnScreen(theTarget.itsGridPoint);
    SendMouse(QEvent::MouseButtonPress, theBall, Qt::LeftButton);
    EXPECT_EQ(WithModel([](ModelData *md) { return md->itsGestures.itsDragType; }), DragSlider);
    // Along the edge's picture and a little past its end, as a player would.
    for (int i = 1; i <= 24; i++)
        SendMouse(QEvent::MouseMove, theBall + (theGoal - theBall) * (i / 20.0), Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, theGoal, Qt::NoButton);

    // The ball left its node: onto the target, or along another edge whose
    // picture points the same way.
    WithModel([&](ModelData *md) {
        const SliderPosition &s = md->itsSlider;
        bool theAtStart = s.itsPlacement == SliderAtNode && SameNode(s.itsNode, theStart);
        EXPECT_FALSE(theAtStart);
        return 0;
    });
}

TEST_F(GameWindow, DrawsWhileSpinningAndNothingAtRest)
{
    itsController->resetButton(1)->click();
    ASSERT_TRUE(view()->isAnimationRunning());

    WithModel([](ModelData *md) {
        md->itsAngularVelocity = {0.2, 0.1, 0};
        return 0;
    });
    // Software GL on two cores may take a quarter of a second a frame.
    uint64_t theBefore = view()->framesDrawn();
    EXPECT_TRUE(ProcessEventsUntil([&] { return view()->framesDrawn() > theBefore + 3; }, 10000));

    WithModel([](ModelData *md) {
        md->itsAngularVelocity = {0, 0, 0};
        SimulationEnd(md);
        return 0;
    });
    // A frame under way, and the one the change asked for, may still come.
    uint64_t theAtRest = view()->framesDrawn();
    for (int theQuiet = 0; theQuiet < 3;) {
        ProcessEventsFor(300);
        theQuiet = view()->framesDrawn() == theAtRest ? theQuiet + 1 : 0;
        theAtRest = view()->framesDrawn();
    }
    ProcessEventsFor(500);
    EXPECT_EQ(view()->framesDrawn(), theAtRest);
}

// Once the pulse's ball squares are kept, a pulse frame presents only the
// ball's square; the screen must still show the whole frame the view drew.
// On X11 both GLX (its sub-buffer copy) and EGL (the square put as an image)
// present the square alone; the EGL run sets QT_XCB_GL_INTEGRATION.
TEST_F(GameWindow, WhatThePulseShowsOnTheScreenIsTheFrameTheViewDrew)
{
    const uint64_t thePartsBefore = view()->partialPresents();
    itsController->resetButton(0)->click();
    WithModel([](ModelData *md) {
        md->itsAngularVelocity = {0, 0, 0};
        SimulationBegin(md, SimulationPulseSlider);
        md->itsRedrawNeeded = true;
        return 0;
    });
    view()->requestUpdate();
    // Two pulse periods and more, so that some steps are kept.
    const uint64_t theBefore = view()->framesDrawn();
    ASSERT_TRUE(ProcessEventsUntil([&] { return view()->framesDrawn() > theBefore + 40; }, 20000));

    int thePartFrames = 0;
    auto LookEightTimes = [&](const char *aWhen) {
        for (int theLook = 0; theLook < 8; theLook++) {
            ProcessEventsFor(23);
            WithModel([&](ModelData *md) {
                int theSquare[4];
                const uint32_t *thePixels = nullptr;
                thePartFrames += view()->scene().lastWindowFrameDamage(md, theSquare, &thePixels);
                const int w = view()->width(), h = view()->height();
                QImage theDrawn(w, h, QImage::Format_RGBA8888);
                {
                    ViewContextLock theContext(*view());
                    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
                    glReadBuffer(GL_BACK);
                    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, theDrawn.bits());
                }
                // A square put from memory never reached the back buffer:
                // the window shows those pixels there instead.
                if (thePixels != nullptr)
                    for (int y = 0; y < theSquare[3]; y++)
                        for (int x = 0; x < theSquare[2]; x++) {
                            const uint32_t p = thePixels[(size_t)y * theSquare[2] + x];
                            uchar *d = theDrawn.scanLine(theSquare[1] + y) + 4 * (theSquare[0] + x);
                            d[0] = (p >> 16) & 0xFF;
                            d[1] = (p >> 8) & 0xFF;
                            d[2] = p & 0xFF;
                        }
                theDrawn = theDrawn.mirrored().convertToFormat(QImage::Format_RGB32);
                const QImage theShown = view()
                                            ->screen()
                                            ->grabWindow(view()->winId())
                                            .toImage()
                                            .convertToFormat(QImage::Format_RGB32);
                EXPECT_EQ(theShown.size(), theDrawn.size());
                int theDifferent = 0;
                for (int y = 0; y < std::min(h, theShown.height()); y++)
                    for (int x = 0; x < std::min(w, theShown.width()); x++)
                        theDifferent += theShown.pixel(x, y) != theDrawn.pixel(x, y);
                EXPECT_EQ(theDifferent, 0) << aWhen << ", look " << theLook;
                return 0;
            });
        }
    };
    LookEightTimes("pulsing");
    // A window over the view's edge goes away, as the focus frame's do: the
    // view shows what was beneath it again, though frames present only the ball.
    class Cover : public QRasterWindow {
        void paintEvent(QPaintEvent *) override
        {
            QPainter(this).fillRect(QRect(QPoint(), size()), Qt::magenta);
        }
    } theCover;
    theCover.setParent(view());
    theCover.setGeometry(0, 0, view()->width(), 12);
    theCover.show();
    ProcessEventsFor(300);
    theCover.hide();
    ProcessEventsFor(300);
    LookEightTimes("after a window over the view");
    EXPECT_GT(thePartFrames, 0);
    const bool thePartsAreOffered = QGuiApplication::platformName() == "xcb";
    if (thePartsAreOffered) {
        EXPECT_GT(view()->partialPresents(), thePartsBefore)
            << "every pulse frame was swapped whole";
        EXPECT_GT(view()->pixelPresents(), 0u) << "no pulse frame was put from memory";
    }

    // Another size: the square lands on the window's rows counted from its
    // new height.
    itsController->window()->showNormal();
    itsController->window()->resize(
        itsController->window()->width() * 3 / 4, itsController->window()->height() * 2 / 3);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return view()->viewSize().itsPixelHeight == (unsigned)view()->height(); }, 10000));
    const uint64_t theResized = view()->framesDrawn();
    const uint64_t thePartsResized = view()->partialPresents();
    ASSERT_TRUE(ProcessEventsUntil([&] { return view()->framesDrawn() > theResized + 40; }, 20000));
    LookEightTimes("after a resize");
    if (thePartsAreOffered) {
        EXPECT_GT(view()->partialPresents(), thePartsResized)
            << "every pulse frame after the resize was swapped whole";
    }
}

// A layout holds the context lock while it moves the view. An exposure that
// comes meanwhile waits until the layout is done: drawing now would take the
// model lock after the context lock, against the order every other frame keeps.
TEST_F(GameWindow, AnExposureDuringAResizeIsDrawnOnlyOnceTheResizeIsDone)
{
    view()->pauseAnimation();  // only exposures draw now
    ASSERT_TRUE(view()->isExposed());
    for (int i = 0; i < 3; i++) {
        view()->beginResize();
        const uint64_t theBefore = view()->framesDrawn();
        QExposeEvent theExposure(QRegion(0, 0, view()->width(), view()->height()));
        QCoreApplication::sendEvent(view(), &theExposure);
        EXPECT_EQ(view()->framesDrawn(), theBefore) << "drawn during the resize";
        view()->endResize();
        EXPECT_TRUE(ProcessEventsUntil([&] { return view()->framesDrawn() > theBefore; }))
            << "the exposure was dropped";
    }
    view()->resumeAnimation();
}

TEST_F(GameWindow, MinimizingPausesTheLoopAndRestoringResumesIt)
{
    ASSERT_TRUE(view()->isAnimationRunning());
    itsController->window()->showMinimized();
    ProcessEventsUntil([this] { return !view()->isAnimationRunning(); }, 2000);
    EXPECT_FALSE(view()->isAnimationRunning());
    itsController->window()->showNormal();
    EXPECT_TRUE(ProcessEventsUntil([this] { return view()->isAnimationRunning(); }, 2000));
}

// The keyboard focus set by another X client: to no window of ours, which
// is how the application really goes inactive here (there is no window
// manager under Xvfb), or back to one of our windows.
bool SetInputFocus(WId aWindow)
{
    std::string theTarget = aWindow == 0
        ? std::string("X.PointerRoot")
        : "d.create_resource_object(\"window\", " + std::to_string(aWindow) + ")";
    std::string theCommand = "/usr/bin/python3 -c 'from Xlib import X, display; "
                             "d = display.Display(); d.set_input_focus("
        + theTarget + ", X.RevertToPointerRoot, X.CurrentTime); d.sync()'";
    return std::system(theCommand.c_str()) == 0;
}

TEST_F(GameWindow, TheLoopRunsOnlyWhileTheApplicationIsActiveAndTheWindowNotMinimized)
{
    auto Running = [this] { return view()->isAnimationRunning(); };
    auto Stopped = [this] { return !view()->isAnimationRunning(); };
    ASSERT_TRUE(ProcessEventsUntil(
        [] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }));
    ASSERT_TRUE(Running());

    ASSERT_TRUE(SetInputFocus(0));
    EXPECT_TRUE(ProcessEventsUntil(Stopped));
    ASSERT_TRUE(SetInputFocus(itsController->window()->winId()));
    EXPECT_TRUE(ProcessEventsUntil(Running));

    // Minimised, then restored while another client has the focus: no start.
    itsController->window()->showMinimized();
    EXPECT_TRUE(ProcessEventsUntil(Stopped));
    ASSERT_TRUE(SetInputFocus(0));
    ASSERT_TRUE(ProcessEventsUntil(
        [] { return QGuiApplication::applicationState() != Qt::ApplicationActive; }));
    itsController->window()->showNormal();
    ProcessEventsFor(300);
    EXPECT_TRUE(Stopped());
    ASSERT_TRUE(SetInputFocus(itsController->window()->winId()));
    EXPECT_TRUE(ProcessEventsUntil(Running));
}

TEST_F(GameWindow, OnlyAReturnFromMinimizedRestartsALoopPausedForAPanel)
{
    view()->pauseAnimation();  // as the save panel does
    itsController->window()->showMaximized();
    ProcessEventsFor(300);
    EXPECT_FALSE(view()->isAnimationRunning());
    itsController->window()->showNormal();
    ProcessEventsFor(300);
    EXPECT_FALSE(view()->isAnimationRunning());
    view()->resumeAnimation();
}

TEST_F(GameWindow, TheDisplayLinkKeepsThePaceOfTheViewsScreen)
{
    QScreen *theScreen = view()->screen();
    ASSERT_NE(theScreen, nullptr);
    double theRate = theScreen->refreshRate();
    EXPECT_NEAR(view()->displayLinkRate(), theRate, 1e-6);
    emit theScreen->refreshRateChanged(30.0);  // the screen's mode changed
    EXPECT_NEAR(view()->displayLinkRate(), 30.0, 1e-6);
    emit view()->screenChanged(theScreen);  // moved to a screen: its own rate is read
    EXPECT_NEAR(view()->displayLinkRate(), theRate, 1e-6);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// An image larger than the renderer can draw is refused before its bitmap
// is allocated: with the address space bounded, a bitmap of 16 GiB could
// not be had, and its allocation failure would be reported instead.
TEST_F(GameWindow, AnImpossibleImageSizeIsRefusedBeforeItsBitmapIsAllocated)
{
    std::ifstream theStatus("/proc/self/status");
    unsigned long long theKilobytes = 0;
    for (std::string theLine; std::getline(theStatus, theLine);)
        if (theLine.rfind("VmSize:", 0) == 0)
            theKilobytes = std::stoull(theLine.substr(7));
    ASSERT_GT(theKilobytes, 0u);
    // Only the soft limit is lowered, so it can be raised again at once.
    rlimit theOld {};
    ASSERT_EQ(getrlimit(RLIMIT_AS, &theOld), 0);
    rlimit theBound = theOld;
    theBound.rlim_cur = (theKilobytes << 10) + (3ull << 30);
    ErrorRecorder theRecorder;
    ASSERT_EQ(setrlimit(RLIMIT_AS, &theBound), 0);
    bool theRefused = view()->imageAsTIFFofSize(65536, 65536).isEmpty();
    setrlimit(RLIMIT_AS, &theOld);
    EXPECT_TRUE(theRefused);
    ASSERT_EQ(theRecorder.errors().size(), 1u);
    EXPECT_NE(theRecorder.errors()[0].itsMessage.find(u"cannot create an image larger than"),
        std::u16string::npos);
}
#endif

TEST_F(GameWindow, AnImageOfTheViewShowsTheMazeInsideATransparentMargin)
{
    itsController->resetButton(1)->click();
    QByteArray theTIFF = view()->imageAsTIFFofSize(300, 200);
    ASSERT_FALSE(theTIFF.isEmpty());

    // Read it back through libtiff from memory.
    TIFFInMemory theFile(theTIFF.constData(), (size_t)theTIFF.size());
    ASSERT_NE(theFile.get(), nullptr);
    uint32_t w = 0, h = 0;
    TIFFGetField(theFile.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(theFile.get(), TIFFTAG_IMAGELENGTH, &h);
    EXPECT_EQ(w, 300u);
    EXPECT_EQ(h, 200u);
    std::vector<uint32_t> thePixels(w * h);
    ASSERT_EQ(
        TIFFReadRGBAImageOriented(theFile.get(), w, h, thePixels.data(), ORIENTATION_TOPLEFT, 0),
        1);

    // The wide image leaves its side margins empty; the middle shows colour.
    EXPECT_EQ(TIFFGetA(thePixels[100 * w + 2]), 0u);
    EXPECT_EQ(TIFFGetA(thePixels[100 * w + w - 3]), 0u);
    int theOpaque = 0;
    for (uint32_t y = 50; y < 150; y++)
        for (uint32_t x = 100; x < 200; x++)
            theOpaque += TIFFGetA(thePixels[y * w + x]) > 200;
    EXPECT_GT(theOpaque, 1000);
}

TEST_F(GameWindow, AZeroImageSizeIsRefusedWithItsMessage)
{
    // The alert is answered by the error recorder in this test's process.
    ErrorRecorder theRecorder;
    EXPECT_TRUE(view()->imageAsTIFFofSize(0, 300).isEmpty());
    EXPECT_TRUE(view()->imageAsTIFFofSize(0.9, 300).isEmpty());
    ASSERT_EQ(theRecorder.errors().size(), 2u);
    EXPECT_EQ(theRecorder.errors()[0].itsMessage, u"Image width or height is zero.");
    EXPECT_EQ(theRecorder.errors()[0].itsTitle, u"Error in -imageAsBitmapImageRep");
}

TEST_F(GameWindow, InFullScreenTheStandardFrameIsTheDefaultFrame)
{
    QRect theDefault(0, 0, 1000, 800);
    EXPECT_NE(itsController->windowWillUseStandardFrame(theDefault), theDefault);
    // F11 is the window's full-screen key.
    QAction *theF11 = nullptr;
    for (QAction *theAction : itsController->window()->actions())
        if (theAction->shortcuts().contains(QKeySequence(Qt::Key_F11)))
            theF11 = theAction;
    ASSERT_NE(theF11, nullptr);
    theF11->trigger();
    ASSERT_TRUE(ProcessEventsUntil([this] { return itsController->window()->isFullScreen(); }));
    EXPECT_EQ(itsController->windowWillUseStandardFrame(theDefault), theDefault);
    itsController->toggleFullScreen();  // what F11 does
    EXPECT_TRUE(ProcessEventsUntil([this] { return !itsController->window()->isFullScreen(); }));
}

// The size of a window as the X server has it, in device pixels.
QSize NativeSize(WId aWindow)
{
    std::string theCommand = "/usr/bin/python3 -c 'from Xlib import display; "
                             "g = display.Display().create_resource_object(\"window\", "
        + std::to_string(aWindow) + ").get_geometry(); print(g.width, g.height)'";
    FILE *theOutput = popen(theCommand.c_str(), "r");
    int w = 0, h = 0;
    if (theOutput != nullptr) {
        if (fscanf(theOutput, "%d %d", &w, &h) != 2)
            w = h = 0;
        pclose(theOutput);
    }
    return QSize(w, h);
}

// Run with QT_SCALE_FACTOR=1.5 (its own CTest entry): an odd size in points
// is a half pixel on the device, and the view draws into every pixel its
// native window has, the last column and row included.
TEST_F(GameWindow, AtAFractionalScaleTheViewDrawsAtItsNativeWindowsSize)
{
    if (std::abs(view()->devicePixelRatio() - 1.5) > 0.01)
        GTEST_SKIP() << "needs a device pixel ratio of 1.5";
    itsController->window()->setContentSize(1533, 701);
    ASSERT_TRUE(ProcessEventsUntil([this] { return view()->width() % 2 == 1; }));
    ProcessEventsFor(200);
    QSize theNative = NativeSize(view()->winId());
    ASSERT_FALSE(theNative.isEmpty());
    TarvexViewSize theSize = view()->viewSize();
    EXPECT_EQ((int)theSize.itsPixelWidth, theNative.width()) << view()->width() << " points";
    EXPECT_EQ((int)theSize.itsPixelHeight, theNative.height()) << view()->height() << " points";
}

// Run with QT_SCALE_FACTOR=2 (its own CTest entry): the view draws and
// captures at device pixels while the layout stays in points.
TEST_F(GameWindow, OnAHighDensityScreenTheViewDrawsAtDevicePixels)
{
    if (view()->devicePixelRatio() < 1.5)
        GTEST_SKIP() << "needs a device pixel ratio of 2";
    TarvexViewSize theSize = view()->viewSize();
    EXPECT_EQ(theSize.itsPixelWidth, (unsigned int)(2 * theSize.itsWidth));
    EXPECT_EQ(theSize.itsPixelHeight, (unsigned int)(2 * theSize.itsHeight));
    EXPECT_EQ(itsController->controlPanelFrame().itsWidth, 352);

    itsController->resetButton(0)->click();
    QByteArray theTIFF = view()->imageAsTIFF();
    ASSERT_FALSE(theTIFF.isEmpty());
    // The TIFF's width and height tags hold the pixel size.
    TIFFInMemory theFile(theTIFF.constData(), (size_t)theTIFF.size());
    ASSERT_NE(theFile.get(), nullptr);
    uint32_t w = 0, h = 0;
    TIFFGetField(theFile.get(), TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(theFile.get(), TIFFTAG_IMAGELENGTH, &h);
    EXPECT_EQ(w, theSize.itsPixelWidth);
    EXPECT_EQ(h, theSize.itsPixelHeight);
}

}  // namespace
