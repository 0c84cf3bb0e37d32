// SPDX-License-Identifier: GPL-3.0-or-later
// The game in a native Wayland session (a headless compositor, which the
// test's wrapper starts): the view shows on screen although the toolkit may
// never expose it, a button press puts a maze there, a drag turns it, and
// closing the window ends the event loop with status 0. What is on screen
// is read from the compositor's own screenshot.
#include "KesmorAppDelegate.h"
#include "KesmorGameView.h"
#include "KesmorModelData.h"
#include "KesmorWindowController.h"
#include "ProcessEvents.h"
#include "TarvexAudio.h"
#include "TarvexModel.h"
#include "TarvexWindowQt.h"

#include <QApplication>
#include <QDir>
#include <QExposeEvent>
#include <QImage>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <thread>

namespace {

// The whole output as the compositor shows it, into gLastScreen.
QImage gLastScreen;
bool TakeScreenshot()
{
    QDir theFolder(QDir::tempPath() + "/kesmor-wayland-shots-" + QString::number(getpid()));
    theFolder.removeRecursively();
    theFolder.mkpath(".");
    std::string theCommand =
        "cd '" + theFolder.path().toStdString() + "' && timeout 20 weston-screenshooter";
    if (std::system(theCommand.c_str()) != 0)
        return false;
    QStringList theShots = theFolder.entryList({"*.png"});
    if (theShots.isEmpty())
        return false;
    gLastScreen =
        QImage(theFolder.filePath(theShots.first())).convertToFormat(QImage::Format_RGB32);
    theFolder.removeRecursively();
    return !gLastScreen.isNull();
}

// Pixels of the whole output in the maze's strong hues; the window's light
// blue, the box's white and the compositor's greys are far from them.
int HuePixelsOnScreen()
{
    if (!TakeScreenshot())
        return -1;
    int theCount = 0;
    for (int y = 0; y < gLastScreen.height(); y++)
        for (int x = 0; x < gLastScreen.width(); x++) {
            QColor c = gLastScreen.pixelColor(x, y);
            theCount += c.hsvSaturationF() > 0.6 && c.valueF() > 0.3;
        }
    return theCount;
}

// The compositor's socket opens before its shell has put up the background
// and the panel, and a window maximised before then is given the whole
// output. A session a player starts a game in has long had them.
bool WaitForTheDesktop()
{
    for (int i = 0; i < 100; i++) {
        if (TakeScreenshot() && gLastScreen.height() > 2) {
            const QRgb theTop = gLastScreen.pixel(gLastScreen.width() / 2, 0);
            const QRgb theMiddle =
                gLastScreen.pixel(gLastScreen.width() / 2, gLastScreen.height() / 2);
            if (qGray(theMiddle) > 0 && theTop != theMiddle)
                return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

class WaylandSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QGuiApplication::platformName().startsWith("wayland"))
            GTEST_SKIP() << "needs a Wayland session";
        static const bool theDesktopIsUp = WaitForTheDesktop();
        ASSERT_TRUE(theDesktopIsUp) << "the compositor's shell put up no panel";
        itsDelegate.reset(new KesmorAppDelegate);
        ASSERT_TRUE(
            ProcessEventsUntil([this] { return itsDelegate->hasFinishedLaunching(); }, 10000));
        ASSERT_NE(controller(), nullptr);
        ASSERT_TRUE(ProcessEventsUntil([this] { return view()->isShownOnScreen(); }, 10000));
    }
    void TearDown() override { itsDelegate.reset(); }

    KesmorWindowController *controller() const { return itsDelegate->gameWindowController(); }
    KesmorGameView *view() const { return controller()->gameView(); }

    // Waits until a frame drawn after now has had time to reach the screen.
    bool WaitForFrames(int aCount)
    {
        uint64_t theBefore = view()->framesDrawn();
        bool theDrawn =
            ProcessEventsUntil([&] { return view()->framesDrawn() >= theBefore + aCount; }, 10000);
        ProcessEventsFor(300);
        return theDrawn;
    }

    void SendMouse(QEvent::Type aType, QPointF aPoint, Qt::MouseButtons aButtons)
    {
        QMouseEvent theEvent(
            aType, aPoint, view()->mapToGlobal(aPoint), Qt::LeftButton, aButtons, Qt::NoModifier);
        QCoreApplication::sendEvent(view(), &theEvent);
    }

    std::unique_ptr<KesmorAppDelegate> itsDelegate;
};

// Pixels of a row of the last screenshot in the control panel's light blue.
int PanelPixelsInRow(int aRow)
{
    int theCount = 0;
    for (int x = 0; x < gLastScreen.width(); x++) {
        QColor c = gLastScreen.pixelColor(x, aRow);
        theCount += std::abs(c.red() - 159) < 4 && std::abs(c.green() - 191) < 4
            && std::abs(c.blue() - 223) < 4;
    }
    return theCount;
}

// The compositor's panel takes part of the output, which Wayland does not
// tell a client: the zoomed window must still end above the output's
// bottom edge, its game view square.
TEST_F(WaylandSession, TheZoomedWindowFitsTheUsableAreaWithASquareGameView)
{
    bool theFits = false;
    for (int i = 0; i < 60 && !theFits; i++) {  // up to 15 s: a loaded machine settles slowly
        ProcessEventsFor(250);
        ASSERT_GE(HuePixelsOnScreen(), 0);
        theFits = PanelPixelsInRow(gLastScreen.height() - 1) == 0
            && PanelPixelsInRow(gLastScreen.height() - 40) > 100
            && view()->width() == view()->height();
    }
    EXPECT_TRUE(theFits) << "panel pixels in the last row: "
                         << PanelPixelsInRow(gLastScreen.height() - 1) << ", view "
                         << view()->width() << " x " << view()->height();
}

// The game's view as the toolkit before Qt 6.7 treats it here: never exposed
// itself, and never told of an exposure.
class NeverExposedView : public KesmorGameView {
public:
    using KesmorGameView::KesmorGameView;

protected:
    bool isExposedItself() const override { return false; }
    void exposeEvent(QExposeEvent *) override { }
};

// A never exposed view in a plain top-level window, drawn by exposures
// alone: its display link is shut down.
class WaylandEmbeddedView : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!QGuiApplication::platformName().startsWith("wayland"))
            GTEST_SKIP() << "needs a Wayland session";
        itsWindow.reset(new QWidget);
        itsWindow->resize(320, 240);
    }
    void TearDown() override { itsWindow.reset(); }

    // A view with a game of its own, placed in the window.
    NeverExposedView *AddView(QRect aFrame)
    {
        std::shared_ptr<TarvexModel> theModel(TarvexModel::Create());
        if (theModel == nullptr)
            return nullptr;
        NeverExposedView *theView = new NeverExposedView(theModel);  // its container owns it
        if (!theView->isValid()) {
            delete theView;
            return nullptr;
        }
        theView->embedIn(itsWindow.get());
        theView->widget()->setGeometry(aFrame);
        theView->shutDownDisplayLink();
        return theView;
    }
    bool ShowWindow()
    {
        itsWindow->show();
        return ProcessEventsUntil([&] { return itsWindow->windowHandle()->isExposed(); }, 10000);
    }

    std::unique_ptr<QWidget> itsWindow;
};

// The view draws all the same once its top-level window is exposed, and
// when it is put into a window already exposed. The window then goes with
// its views before they made their programs and buffers (their first frame
// does not): the GL objects go while the surfaces are still there, as a GL
// entry point never called before cannot be looked up without a current
// context. (Run in a process of its own, where nothing has looked them up.)
TEST_F(WaylandEmbeddedView, AViewNeverExposedItselfDrawsWhileItsTopLevelIsExposed)
{
    NeverExposedView *theView = AddView({0, 0, 320, 240});
    ASSERT_NE(theView, nullptr);
    ASSERT_TRUE(ShowWindow());
    EXPECT_TRUE(theView->isShownOnScreen());
    EXPECT_TRUE(ProcessEventsUntil([&] { return theView->framesDrawn() > 0; }, 10000));

    NeverExposedView *theLater = AddView({160, 120, 160, 120});
    ASSERT_NE(theLater, nullptr);
    theLater->widget()->show();
    EXPECT_TRUE(ProcessEventsUntil([&] { return theLater->framesDrawn() > 0; }, 10000))
        << "shown in a window already exposed";
    itsWindow.reset();
    EXPECT_EQ(TarvexModel::LiveModelCount(), 0u);
}

TEST_F(WaylandEmbeddedView, AViewNeverExposedItselfDrawsWhenShownAgain)
{
    NeverExposedView *theView = AddView({0, 0, 320, 240});
    ASSERT_NE(theView, nullptr);
    ASSERT_TRUE(ShowWindow());
    ASSERT_TRUE(ProcessEventsUntil([&] { return theView->framesDrawn() > 0; }, 10000));
    theView->widget()->hide();
    ASSERT_TRUE(ProcessEventsUntil([&] { return !theView->isShownOnScreen(); }, 10000));
    ProcessEventsFor(200);
    const uint64_t theHidden = theView->framesDrawn();
    theView->widget()->show();
    EXPECT_TRUE(ProcessEventsUntil([&] { return theView->framesDrawn() > theHidden; }, 10000))
        << "shown again in a window that stayed exposed";
}

TEST_F(WaylandSession, AMazeAppearsOnScreenTurnsWithADragAndClosingEndsWithStatusZero)
{
    int theEmpty = HuePixelsOnScreen();
    ASSERT_GE(theEmpty, 0) << "no screenshot from the compositor";

    controller()->resetButton(1)->click();
    ASSERT_TRUE(WaitForFrames(1));
    int theMaze = HuePixelsOnScreen();
    EXPECT_GT(theMaze, theEmpty + 2000) << "no maze on screen";
    QImage theBefore = gLastScreen;

    // A drag on the box's corner, away from the ball, turns the maze.
    ModelData *md = nullptr;
    controller()->model()->lockModelData(&md);
    md->itsAngularVelocity = {0, 0, 0};
    controller()->model()->unlockModelData(&md);
    QPointF theStart(view()->width() * 0.1, view()->height() * 0.1);
    SendMouse(QEvent::MouseButtonPress, theStart, Qt::LeftButton);
    for (int i = 1; i <= 10; i++)
        SendMouse(QEvent::MouseMove, theStart + QPointF(8.0 * i, 5.0 * i), Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, theStart + QPointF(80, 50), Qt::NoButton);
    controller()->model()->lockModelData(&md);
    md->itsAngularVelocity = {0, 0, 0};  // and stays where the drag left it
    md->itsRedrawNeeded = true;
    controller()->model()->unlockModelData(&md);
    ASSERT_TRUE(WaitForFrames(1));
    ASSERT_GT(HuePixelsOnScreen(), theEmpty + 2000);
    int theChanged = 0;
    for (int y = 0; y < gLastScreen.height(); y++)
        for (int x = 0; x < gLastScreen.width(); x++)
            theChanged += gLastScreen.pixel(x, y) != theBefore.pixel(x, y);
    EXPECT_GT(theChanged, 2000) << "the drag did not turn the maze on screen";

    QTimer::singleShot(0, [this] { controller()->window()->close(); });
    QTimer::singleShot(15000, [] { QCoreApplication::exit(99); });
    EXPECT_EQ(QApplication::exec(), 0);
}

}  // namespace
