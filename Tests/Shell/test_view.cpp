// SPDX-License-Identifier: GPL-3.0-or-later
// TarvexViewQt with a fake scene and no game: which scene methods it calls,
// under which locks, on both threads; the capture through the scene; and the
// view's size, one value per frame while the window is resized.
#include "FakeScene.h"
#include "ProcessEvents.h"
#include "TarvexViewQt.h"

#include <QExposeEvent>
#include <QGuiApplication>
#include <QResizeEvent>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <set>
#include <thread>

namespace {

const PixelPair kFirstSize {200, 120};

// The view's own handler, called straight from the test: with no toolkit
// frame on its stack, a thread sanitizer does not take a race of its for
// one of the toolkit's (tools/tsan.supp).
class ProbedView : public TarvexViewQt {
public:
    using TarvexViewQt::TarvexViewQt;
    void resizeToTheSameSize()
    {
        QResizeEvent theEvent(size(), size());
        resizeEvent(&theEvent);
    }
    void exposeAgain()
    {
        QExposeEvent theEvent(QRegion(QRect(QPoint(), size())));
        exposeEvent(&theEvent);
    }
};

class SceneView : public ::testing::Test {
protected:
    void SetUp() override
    {
        itsModel = TarvexModel::Create(FakeRecordKind());
        ASSERT_TRUE(itsModel);
        auto theScene = std::make_unique<FakeScene>(itsModel, itsLog);
        FakeScene *theFake = theScene.get();
        itsView = std::make_unique<ProbedView>(
            itsModel, std::move(theScene), true, false, false, false, false);
        ASSERT_TRUE(itsView->isValid());
        theFake->drawsOn(itsView.get());
        itsView->resize((int)kFirstSize.first, (int)kFirstSize.second);
        itsView->show();
        itsView->viewDidMoveToWindow(true);
        ASSERT_TRUE(ProcessEventsUntil([&] { return itsView->framesDrawn() > 0; }, 30000));
    }
    void TearDown() override
    {
        itsView.reset();
        EXPECT_EQ(itsLog->faults(), std::vector<std::string> {});
    }

    void setWantsUpdates(bool aFlag)
    {
        ModelDataLock theModelData(*itsModel);
        theModelData->itsWantsUpdates = aFlag;
    }
    unsigned int updates()
    {
        ModelDataLock theModelData(*itsModel);
        return theModelData->itsUpdates;
    }
    bool drewFrameOf(PixelPair aSize)
    {
        const std::vector<PixelPair> theSizes = itsLog->frameSizes();
        return std::find(theSizes.begin(), theSizes.end(), aSize) != theSizes.end();
    }
    PixelPair pixelSize() const
    {
        const TarvexViewSize theSize = itsView->viewSize();
        return {theSize.itsPixelWidth, theSize.itsPixelHeight};
    }

    std::shared_ptr<FakeSceneLog> itsLog = std::make_shared<FakeSceneLog>();
    std::shared_ptr<TarvexModel> itsModel;
    std::unique_ptr<ProbedView> itsView;
};

TEST_F(SceneView, CallsEachSceneMethodWithTheModelLockedAndGLOnesWithItsContextCurrent)
{
    // Frames of both threads: the exposure's above, the display link's here.
    setWantsUpdates(true);
    ASSERT_TRUE(ProcessEventsUntil([&] { return updates() >= 3; }, 30000));

    QByteArray theTIFF;
    const QImage theImage = itsView->imageAsBitmapImageRepOfSize(5, 3, &theTIFF);
    ASSERT_EQ(theImage.size(), QSize(5, 3));
    EXPECT_EQ(theImage.pixel(4, 2), qRgba(64, 128, 191, 255));
    EXPECT_FALSE(theTIFF.isEmpty());

    // A change beside the picture, noted at the unlock, reaches the window.
    int theChanges = 0;
    QObject::connect(
        itsView.get(), &TarvexViewQt::modelStateDidChange, itsView.get(), [&] { theChanges++; },
        Qt::QueuedConnection);
    {
        ModelDataLock theModelData(*itsModel);
        theModelData->itsShownStateChanged = true;
    }
    EXPECT_TRUE(ProcessEventsUntil([&] { return theChanges == 1; }, 10000));

    itsView.reset();
    for (const char *theMethod : {"setUpGraphicsAsNeeded", "canDeferGraphicsSetUp",
             "renderWindowFrame", "lastWindowFrameDamage", "renderImageToBuffer",
             "shutDownGraphics", "simulationWantsUpdates", "simulationUpdate",
             "simulationFrameInterval", "noteModelChange"})
        EXPECT_GT(itsLog->calls(theMethod), 0) << theMethod;
}

// A frame may leave a square of pixels for the view to put on the window
// (X11), which never reaches the back buffer; after an exposure the next
// frame presents all of itself, so it is not offered that.
TEST_F(SceneView, TheFrameAfterAnExposureIsNotOfferedToLeavePixels)
{
    if (QGuiApplication::platformName() != "xcb")
        GTEST_SKIP() << "pixels are put on X11 windows only";
    setWantsUpdates(true);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] {
            const std::vector<bool> theOffers = itsLog->pixelsOffered();
            return theOffers.size() > 3 && theOffers.back();
        },
        30000));
    for (int theExposure = 0; theExposure < 3; theExposure++) {
        const size_t theBefore = itsLog->pixelsOffered().size();
        itsView->exposeAgain();
        ASSERT_TRUE(ProcessEventsUntil(
            [&] { return itsLog->pixelsOffered().size() > theBefore + 2; }, 30000));
        const std::vector<bool> theOffers = itsLog->pixelsOffered();
        // The exposure's own frame, drawn at once, or the link's next.
        EXPECT_GT(std::count(theOffers.begin() + (long)theBefore, theOffers.end(), false), 0)
            << "exposure " << theExposure;
        EXPECT_TRUE(theOffers.back()) << "exposure " << theExposure;
    }
}

TEST_F(SceneView, AParkedLinkWakesWhenTheSceneWantsFramesAgain)
{
    setWantsUpdates(true);
    ASSERT_TRUE(ProcessEventsUntil([&] { return updates() > 0; }, 30000));
    // Declined twice in one tick, whether to draw and whether to stay awake:
    // the link parks after it.
    setWantsUpdates(false);
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return itsLog->linkCalls("simulationWantsUpdates declined") >= 2; }, 30000));
    const unsigned int theUpdates = updates();
    setWantsUpdates(true);  // the unlock asks the scene and wakes the link
    EXPECT_TRUE(ProcessEventsUntil([&] { return updates() > theUpdates; }, 30000));
}

// The display link draws all the time while the main thread resizes the
// window: every frame has one of the sizes set, never a width of one and
// a height of another, and its frame interval the same size. Between two
// sizes, resize events that change nothing still write the size while the
// link draws, with no other lock between the two threads, so that a thread
// sanitizer sees a frame that reads it unguarded.
TEST_F(SceneView, WhileTheWindowIsResizedEachFrameGetsOneOfTheSizesSet)
{
    std::set<PixelPair> theSet {kFirstSize};
    setWantsUpdates(true);
    for (unsigned int i = 1; i <= 40; i++) {
        const PixelPair theSize {kFirstSize.first + 7 * i, kFirstSize.second + 300 - 5 * i};
        theSet.insert(theSize);
        itsView->resize((int)theSize.first, (int)theSize.second);
        ASSERT_TRUE(ProcessEventsUntil([&] { return pixelSize() == theSize; }, 30000))
            << FakeScene::Text(theSize);
        const uint64_t theFrames = itsView->framesDrawn();
        const auto theEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (itsView->framesDrawn() < theFrames + 2 && std::chrono::steady_clock::now() < theEnd)
            itsView->resizeToTheSameSize();
        ASSERT_GE(itsView->framesDrawn(), theFrames + 2) << "the link stopped drawing";
    }
    itsView.reset();
    for (const PixelPair &theSize : itsLog->frameSizes())
        EXPECT_TRUE(theSet.count(theSize)) << FakeScene::Text(theSize) << " was never set";
}

// A resize that lands while a display link's frame is drawn: the frame's
// interval is still reckoned at the size the frame was drawn at.
TEST_F(SceneView, TheFrameIntervalHasTheSizeOfItsFrameWhenAResizeComesBetween)
{
    setWantsUpdates(true);
    ASSERT_TRUE(ProcessEventsUntil([&] { return updates() > 0; }, 30000));
    std::atomic<bool> theArmed {true}, theHolding {false}, theHeld {false}, theResized {false};
    itsLog->setLinkFrameHook([&](PixelPair aSize) {
        if (!theArmed.exchange(false))
            return;
        // Waits, with both locks held, for the main thread's resize.
        theHolding = true;
        const auto theEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (pixelSize() == aSize && std::chrono::steady_clock::now() < theEnd)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        theResized = pixelSize() != aSize;
        theHeld = true;
    });
    ASSERT_TRUE(ProcessEventsUntil([&] { return theHolding.load(); }, 30000));
    const PixelPair theSecond {kFirstSize.first + 100, kFirstSize.second + 50};
    itsView->resize((int)theSecond.first, (int)theSecond.second);
    ASSERT_TRUE(ProcessEventsUntil([&] { return theHeld.load(); }, 60000));
    EXPECT_TRUE(theResized) << "the resize did not come while the frame was drawn";
    // The held frame's interval comes before the next frame.
    EXPECT_TRUE(ProcessEventsUntil([&] { return drewFrameOf(theSecond); }, 30000));
    itsLog->setLinkFrameHook(nullptr);
}

}  // namespace
