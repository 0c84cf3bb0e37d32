// SPDX-License-Identifier: GPL-3.0-or-later
// A whole game through the real window: the new-maze button pressed and the
// ball dragged along the path to the goal with the X server's own mouse
// events; the goal is seen to turn white and the solved sound is asked for.
#include "AppSupport.h"
#include "SoundRecorder.h"

#include "KesmorFrameMatrices.h"
#include "KesmorMaze.h"
#include "KesmorSlider.h"
#include "MazeWalk.h"
#include "TarvexGL.h"
#include "TarvexMatrices.h"
#include "TarvexSound.h"

#include <QColor>
#include <QMouseEvent>

#include <cmath>
#include <string>

namespace {

// The last mouse event the view has handled.
class MouseWatcher : public QObject {
public:
    bool eventFilter(QObject *, QEvent *anEvent) override
    {
        if (anEvent->type() == QEvent::MouseMove || anEvent->type() == QEvent::MouseButtonPress
            || anEvent->type() == QEvent::MouseButtonRelease) {
            itsLastType = anEvent->type();
            itsLastPoint = static_cast<QMouseEvent *>(anEvent)->position().toPoint();
            itsCount++;
        }
        return false;
    }
    QEvent::Type itsLastType = QEvent::None;
    QPoint itsLastPoint;
    int itsCount = 0;
};

class PlayedGame : public LaunchedGame {
protected:
    // Where the view shows a grid point, in points from its top-left corner.
    QPointF PictureOf(ModelData *md, Vector4 aGridPoint)
    {
        const TarvexViewSize theSize = view()->viewSize();
        GraphicsDataGL theScratch {};  // the renderer's matrices, worked out here
        SetUpFrameMatrices(md, &theScratch, theSize.itsPixelWidth, theSize.itsPixelHeight);
        Vector4 v, theClip;
        RowVectorTimesMatrix(&aGridPoint, theScratch.itsViewPlacement, &v);
        RowVectorTimesMatrix(&v, theScratch.itsOrientationMatrix, &v);
        RowVectorTimesMatrix(&v, theScratch.itsProjection, &theClip);
        return QPointF((theClip.x / theClip.w + 1.0) * 0.5 * theSize.itsWidth,
            (1.0 - theClip.y / theClip.w) * 0.5 * theSize.itsHeight);
    }
    QPointF PictureOfNode(ModelData *md, const MazePoint &p, double anOffset = 0.0)
    {
        double s = GetScaled4DShear(md->itsMazeSize, md->its4DShear, p.w);
        return PictureOf(md, {p.x + s + anOffset, p.y + s, p.z + s, 1.0});
    }
    QPointF PictureOfBall(ModelData *md)
    {
        Vector4 theBall;
        GetSliderPosition(md, &theBall);
        return PictureOf(md, theBall);
    }

    // One line to the xdotool that stays running; waits until the view has
    // handled the event the line makes.
    bool Mouse(const QString &aCommand, QPointF aViewPoint, QEvent::Type anEventType)
    {
        QPoint theLocal = aViewPoint.toPoint();
        QPoint theGlobal = view()->mapToGlobal(theLocal);
        int theCount = itsWatcher.itsCount;
        QString theLine = QString("mousemove %1 %2").arg(theGlobal.x()).arg(theGlobal.y());
        if (!aCommand.isEmpty())
            theLine += " " + aCommand;
        itsMouse.write((theLine + "\n").toUtf8());
        return ProcessEventsUntil(
            [&] {
                return itsWatcher.itsCount > theCount && itsWatcher.itsLastType == anEventType
                    && (anEventType != QEvent::MouseMove || itsWatcher.itsLastPoint == theLocal);
            },
            2000);
    }

    // Presses on the ball, moves along the picture of the edge to aTarget's
    // picture and a little beyond until the ball sits on aTarget, and lets go.
    bool DragBallTo(const MazePoint &aTarget)
    {
        QPointF a = WithModel([this](ModelData *md) { return PictureOfBall(md); });
        QPointF b = WithModel([&](ModelData *md) { return PictureOfNode(md, aTarget); });
        QPointF e = b - a;
        double theLength = std::hypot(e.x(), e.y());
        if (!Mouse("mousedown 1", a, QEvent::MouseButtonPress))
            return false;
        bool theArrived = false;
        for (int i = 1; i * 3.0 < theLength + 60.0 && !theArrived; i++) {
            QPointF p = a + e * (i * 3.0 / theLength);
            if (p.toPoint() == itsWatcher.itsLastPoint)
                continue;
            if (!Mouse("", p, QEvent::MouseMove))
                return false;
            theArrived = WithModel([&](ModelData *md) {
                return md->itsSlider.itsPlacement == SliderAtNode
                    && SameNode(md->itsSlider.itsNode, aTarget);
            });
        }
        return Mouse("mouseup 1", itsWatcher.itsLastPoint, QEvent::MouseButtonRelease)
            && theArrived;
    }

    void SetUp() override
    {
        LaunchedGame::SetUp();
        view()->installEventFilter(&itsWatcher);
        itsMouse.start("xdotool", {"-"});
        ASSERT_TRUE(itsMouse.waitForStarted());
    }
    void TearDown() override
    {
        itsMouse.closeWriteChannel();
        itsMouse.waitForFinished();
        LaunchedGame::TearDown();
    }

    MouseWatcher itsWatcher;
    QProcess itsMouse;
};

bool IsOfHue(QRgb aPixel, double aHue)
{
    QColor c(aPixel);
    double theDistance = std::fabs(c.hsvHueF() - aHue);
    return c.hsvSaturationF() > 0.5 && c.valueF() > 0.2
        && std::min(theDistance, 1 - theDistance) < 0.06;
}

bool IsWhite(QRgb aPixel)
{
    QColor c(aPixel);
    return c.hsvSaturationF() < 0.15 && c.valueF() > 0.35;
}

TEST_F(PlayedGame, TheBallDraggedToTheGoalSolvesTheMazeAndTheGoalTurnsWhite)
{
    SoundRecorder theSounds(PlaySoundQt);  // records, then plays as the launch set up

    ASSERT_TRUE(ClickAt(CenterOf(controller()->resetButton(0))));
    ASSERT_TRUE(ProcessEventsUntil(
        [this] { return WithModel([](ModelData *md) { return md->itsMazeSize; }) == 2u; }));

    // A view where no track is seen end-on, and no spin.
    WithModel([](ModelData *md) {
        double a = 0.93, b = 0.17, c = 0.29, d = -0.14,
               n = std::sqrt(a * a + b * b + c * c + d * d);
        md->itsOrientation = {a / n, b / n, c / n, d / n};
        md->itsAngularVelocity = {0, 0, 0};
        md->itsRedrawNeeded = true;
        return 0;
    });
    ProcessEventsFor(300);

    const QRect theViewRect(view()->mapToGlobal(QPoint(0, 0)), view()->size());
    QPointF theGoal, theCorner;
    double theGoalHue = 0, theBallRadius = 0;
    std::vector<MazePoint> thePath = WithModel([&](ModelData *md) {
        theGoal = PictureOfNode(md, md->itsGoal);
        theCorner = PictureOfNode(md, md->itsGoal, md->itsGoalSize * std::sqrt(3.0));
        theBallRadius =
            std::hypot((PictureOfNode(md, md->itsGoal, md->itsSliderRadius) - theGoal).x(),
                (PictureOfNode(md, md->itsGoal, md->itsSliderRadius) - theGoal).y());
        double theColor[4];
        GetHueColor(0.75 * md->itsGoal.w / (md->itsMazeSize - 1.0), theColor);
        theGoalHue = QColor::fromRgbF(theColor[0], theColor[1], theColor[2]).hsvHueF();
        return PathToGoal(md);
    });
    ASSERT_GE(thePath.size(), 2u);
    const double theGoalRadius = std::hypot((theCorner - theGoal).x(), (theCorner - theGoal).y());
    QImage theBefore = CaptureScreen(theViewRect);

    for (size_t i = 1; i < thePath.size(); i++)
        ASSERT_TRUE(DragBallTo(thePath[i])) << "edge " << i;

    EXPECT_TRUE(WithModel([](ModelData *md) { return md->itsMazeIsSolved; }));
    ASSERT_EQ(theSounds.sounds().size(), 1u);
    EXPECT_EQ(theSounds.sounds()[0], u"MazeSolved.mid");

    // The goal's frames stick out of the ball that now sits inside them:
    // there, what had the goal's hue is white.
    ProcessEventsFor(500);
    QImage theAfter = CaptureScreen(theViewRect);
    int theGoalColoured = 0, theTurnedWhite = 0, theStillColoured = 0;
    for (int y = 0; y < theBefore.height(); y++)
        for (int x = 0; x < theBefore.width(); x++) {
            double r = std::hypot(x - theGoal.x(), y - theGoal.y());
            if (r < 1.1 * theBallRadius || r > theGoalRadius)
                continue;
            if (!IsOfHue(theBefore.pixel(x, y), theGoalHue))
                continue;
            theGoalColoured++;
            theTurnedWhite += IsWhite(theAfter.pixel(x, y));
            theStillColoured += IsOfHue(theAfter.pixel(x, y), theGoalHue);
        }
    // The tracks into the goal keep their hue; the frames are a good part of the rest.
    EXPECT_GT(theTurnedWhite, 40) << theGoalColoured << " pixels of the goal's hue, "
                                  << theStillColoured << " still so";
}

}  // namespace
