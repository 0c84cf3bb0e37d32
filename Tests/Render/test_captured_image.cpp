// SPDX-License-Identifier: GPL-3.0-or-later
// An image captured from the game view for Copy and Save is top row first:
// a scene with nothing but the ball, off in one corner, lands in that
// corner of the image, not in its mirror image. Its TIFF, compressed while
// the picture is drawn, is the finished bitmap's.
#include "KesmorGameView.h"
#include "KesmorMaze.h"
#include "KesmorWindowController.h"
#include "SceneRays.h"
#include "TarvexMatrices.h"

#include <QApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

class CapturedImage : public ::testing::Test {
protected:
    void SetUp() override
    {
        itsController.reset(new KesmorWindowController);
        ASSERT_TRUE(itsController->init());
        const auto theEnd = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!itsController->gameView()->isExposed() && std::chrono::steady_clock::now() < theEnd)
            QApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(itsController->gameView()->isExposed());
    }
    void TearDown() override { itsController.reset(); }

    std::unique_ptr<KesmorWindowController> itsController;
};

// Pale red: the ball of level 0, wherever the light leaves it.
bool IsBall(QRgb p)
{
    return qAlpha(p) == 255 && qRed(p) > qGreen(p) + 8 && std::abs(qGreen(p) - qBlue(p)) <= 3;
}

TEST_F(CapturedImage, IsTopRowFirst)
{
    // Only the ball, large, near the top left front corner of the box.
    SceneCamera theCamera = {300, 200, {}};
    V3 theBall;
    ModelData *md = nullptr;
    itsController->model()->lockModelData(&md);
    srandom(12);
    ResetMaze(md, 2);
    md->itsOrientation = {1, 0, 0, 0};
    md->itsSimulation = SimulationNone;
    md->itsNodeRadius = md->itsTrackRadius = md->itsGoalSize = 0;
    md->itsSliderRadius = 0.2;
    md->itsSlider = {SliderAtNode, {0, 1, 0, 0}, 0, {}, 0.0f};
    md->itsRedrawNeeded = true;
    SetIdentity(theCamera.itsRotation);
    const std::vector<SceneShape> theScene = MazeScene(md);
    theBall = theScene[theScene.size() - 2].itsCentre;
    itsController->model()->unlockModelData(&md);
    ASSERT_EQ(theScene[theScene.size() - 2].itsGroup, GroupBall);

    const QImage theImage = itsController->gameView()->imageAsBitmapImageRepOfSize(300, 200);
    ASSERT_EQ(theImage.width(), 300);
    ASSERT_EQ(theImage.height(), 200);

    // Where the ball's centre is seen, counted from the bottom left; in an
    // image whose first row is the top, that is row H − 1 − y.
    double x, y;
    theCamera.FramePointToPixel(theBall, &x, &y);
    ASSERT_LT(x, 120);
    ASSERT_GT(y, 120);
    const int theColumn = (int)x, theRow = 199 - (int)y;
    int theBallPixels = 0, theMirroredPixels = 0;
    for (int dy = -8; dy <= 8; dy++)
        for (int dx = -8; dx <= 8; dx++) {
            theBallPixels += IsBall(theImage.pixel(theColumn + dx, theRow + dy));
            theMirroredPixels += IsBall(theImage.pixel(theColumn + dx, 199 - theRow + dy));
            // Nor is it turned left for right.
            theMirroredPixels += IsBall(theImage.pixel(299 - theColumn + dx, theRow + dy));
        }
    EXPECT_EQ(theBallPixels, 17 * 17);
    EXPECT_EQ(theMirroredPixels, 0);
    // The margins beside the box stay transparent.
    EXPECT_EQ(qAlpha(theImage.pixel(2, 100)), 0);
    EXPECT_EQ(qAlpha(theImage.pixel(297, 100)), 0);
}

// Large enough to be drawn in two strips, whose TIFF is compressed while
// they are drawn: the same data as the finished bitmap's.
TEST_F(CapturedImage, ItsTIFFMadeWhileDrawingIsTheBitmapsTIFF)
{
    ModelData *md = nullptr;
    itsController->model()->lockModelData(&md);
    srandom(5);
    ResetMaze(md, 3);
    md->itsSimulation = SimulationNone;
    md->itsRedrawNeeded = true;
    itsController->model()->unlockModelData(&md);

    QByteArray theTIFF = "old";
    const QImage theImage =
        itsController->gameView()->imageAsBitmapImageRepOfSize(2500, 1800, &theTIFF);
    ASSERT_EQ(theImage.width(), 2500);
    ASSERT_FALSE(theTIFF.isEmpty());
    EXPECT_TRUE(theTIFF == itsController->gameView()->TIFFDataFromBitmap(theImage));
    // The picture is there, top row first: the box's floor is near the bottom.
    int theOpaque = 0;
    for (int x = 0; x < 2500; x += 10)
        theOpaque += qAlpha(theImage.pixel(x, 900)) == 255;
    EXPECT_GT(theOpaque, 50);
}

}  // namespace
