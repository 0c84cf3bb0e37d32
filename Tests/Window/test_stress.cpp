// SPDX-License-Identifier: GPL-3.0-or-later
// Both threads at once: the display link draws a spinning maze while the
// main thread sends a burst of mouse, button, slider and capture events.
// Run under ThreadSanitizer in CI; here it checks that nothing deadlocks and
// no event is lost.
#include "KesmorGameView.h"
#include "KesmorWindowController.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>

#include <gtest/gtest.h>

#include <chrono>
#include <random>

namespace {

TEST(Stress, DrawingAndEventsInterleaveWithoutRaceOrLoss)
{
    KesmorWindowController theController;
    ASSERT_TRUE(theController.init());
    KesmorGameView *theView = theController.gameView();
    auto theDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!theView->isExposed() && std::chrono::steady_clock::now() < theDeadline)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(theView->isExposed());
    ASSERT_TRUE(theView->isAnimationRunning());

    std::mt19937 theRandom(7);
    std::uniform_real_distribution<double> theX(0, theView->width()), theY(0, theView->height());
    auto Mouse = [&](QEvent::Type aType, Qt::MouseButtons aButtons) {
        QPointF thePoint(theX(theRandom), theY(theRandom));
        QMouseEvent theEvent(aType, thePoint, theView->mapToGlobal(thePoint), Qt::LeftButton,
            aButtons, Qt::NoModifier);
        QCoreApplication::sendEvent(theView, &theEvent);
    };
    auto MazeSize = [&] {
        ModelData *md = nullptr;
        theController.model()->lockModelData(&md);
        unsigned int theSize = md->itsMazeSize;
        md->itsAngularVelocity = {0.3, 0.2, 0.1};  // keep the display link drawing
        theController.model()->unlockModelData(&md);
        return theSize;
    };

    uint64_t theFramesBefore = theView->framesDrawn();
    int theLostPresses = 0, theCaptures = 0;
    for (int i = 0; i < 150; i++) {
        int theButton = i % 3;
        theController.resetButton(theButton)->click();
        if (MazeSize() != (unsigned int)(theButton + 2))
            theLostPresses++;
        Mouse(QEvent::MouseButtonPress, Qt::LeftButton);
        for (int k = 0; k < 4; k++)
            Mouse(QEvent::MouseMove, Qt::LeftButton);
        Mouse(QEvent::MouseButtonRelease, Qt::NoButton);
        theController.shearSlider()->setValue(i * 67 % 10000);
        if (i % 15 == 0 && !theView->imageAsTIFFofSize(64, 48).isEmpty())
            theCaptures++;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QApplication::processEvents(QEventLoop::AllEvents, 100);

    EXPECT_EQ(theLostPresses, 0);
    EXPECT_EQ(theCaptures, 10);
    EXPECT_GT(theView->framesDrawn(), theFramesBefore);
    // The slider's last value reached the model.
    ModelData *md = nullptr;
    theController.model()->lockModelData(&md);
    double theFactor = md->its4DShearFactor;
    theController.model()->unlockModelData(&md);
    EXPECT_DOUBLE_EQ(theFactor, theController.shearSlider()->doubleValue());
}

}  // namespace
