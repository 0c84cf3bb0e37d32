// SPDX-License-Identifier: GPL-3.0-or-later
// The game with the keyboard alone, through the real window and the X
// server's own key events: Tab through the view, the buttons and the
// slider; Ctrl and a size for a new maze; the arrows and the Page keys walk
// the ball to the goal; Shift and an arrow turn the maze, Space squares it
// up; the focus frame shows only once the keyboard is in use in the view.
#include "AppSupport.h"
#include "KeyPlanner.h"
#include "SoundRecorder.h"

#include "KesmorFrameMatrices.h"
#include "KesmorMouse.h"
#include "TarvexImage.h"

#include <QColor>
#include <QKeyEvent>
#include <QPushButton>

#include <cmath>
#include <string>

namespace {

// Within rounding of a square-on view: the frames after a turn keep
// renormalising the orientation.
bool IsSquareOn(const Isometry &q)
{
    Isometry theNearest;
    return FindNearestAxisAlignedOrientation(q, &theNearest) > 1.0 - 1e-12;
}

class KeyboardGame : public LaunchedGame {
protected:
    bool Key(const QString &aKey) { return Xdo({"key", "--clearmodifiers", aKey}); }

    QWidget *FocusWidget() const { return QApplication::focusWidget(); }
    bool ViewHasKeyboard() const { return QGuiApplication::focusWindow() == view(); }
    bool WidgetHasKeyboard(const QWidget *aWidget) const
    {
        return FocusWidget() == aWidget && QGuiApplication::focusWindow() != view();
    }
    bool AtRest()
    {
        return WithModel([](ModelData *md) { return !KeyboardMotionIsRunning(md); });
    }

    // Presses a new-maze key and waits for the maze; with aSeed, a known one.
    bool NewMaze(unsigned int aSize, unsigned int aSeed)
    {
        srandom(aSeed);
        if (!Key("ctrl+" + QString::number(aSize)))
            return false;
        return ProcessEventsUntil(
            [&] { return WithModel([](ModelData *md) { return md->itsMazeSize; }) == aSize; });
    }
    // Space, and the turn it starts played out: the maze at rest, square on.
    bool SquareUp()
    {
        if (!Key("space"))
            return false;
        return ProcessEventsUntil([this] {
            return WithModel([](ModelData *md) {
                return !KeyboardMotionIsRunning(md) && md->itsAngularVelocity.x == 0.0
                    && md->itsAngularVelocity.y == 0.0 && md->itsAngularVelocity.z == 0.0
                    && IsSquareOn(md->itsOrientation);
            });
        });
    }

    static QString KeyName(const PlannedKey &k)
    {
        if (k.itsIsTurn) {
            const char *theNames[] = {"shift+Left", "shift+Right", "shift+Up", "shift+Down"};
            return theNames[k.itsTurnKey];
        }
        const char *theNames[] = {"Left", "Right", "Up", "Down", "Prior", "Next"};
        return theNames[k.itsBallKey];
    }

    // The planned keys, one at a time, each waited for until its motion is over.
    void PlayToTheGoal()
    {
        std::vector<PlannedKey> theKeys =
            WithModel([](ModelData *md) { return PlanKeysToGoal(*md); });
        ASSERT_FALSE(theKeys.empty());
        for (size_t i = 0; i < theKeys.size(); i++) {
            const PlannedKey &k = theKeys[i];
            ASSERT_FALSE(WithModel([](ModelData *md) { return md->itsMazeIsSolved; }))
                << "solved before the goal, key " << i;
            ASSERT_TRUE(Key(KeyName(k)));
            ASSERT_TRUE(ProcessEventsUntil([&] {
                return WithModel([&](ModelData *md) {
                    return !KeyboardMotionIsRunning(md)
                        && md->itsSlider.itsPlacement == SliderAtNode
                        && SameNode(md->itsSlider.itsNode, k.itsBallAfter);
                });
            })) << "key "
                << i << " (" << KeyName(k).toStdString() << ") of " << theKeys.size();
        }
    }
};

TEST_F(KeyboardGame, EachSizeIsSolvedTurnedAndSnappedWithTheKeysAlone)
{
    // At first no control has the keyboard: Tab gives it to the view.
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(ProcessEventsUntil([this] { return ViewHasKeyboard(); }));
    const struct {
        unsigned int itsSize, itsSeed;
    } theGames[] = {{2, 5}, {3, 6}, {4, 7}};
    for (const auto &theGame : theGames) {
        SoundRecorder theSounds(PlaySoundQt);
        ASSERT_TRUE(NewMaze(theGame.itsSize, theGame.itsSeed)) << "size " << theGame.itsSize;
        ASSERT_TRUE(SquareUp());
        PlayToTheGoal();
        if (HasFatalFailure())
            return;
        // Read under the lock: the sound is asked for on the animation's thread.
        EXPECT_TRUE(WithModel([](ModelData *md) { return md->itsMazeIsSolved; }));
        const std::vector<std::u16string> theHeard =
            WithModel([&](ModelData *) { return theSounds.sounds(); });
        ASSERT_EQ(theHeard.size(), 1u) << "size " << theGame.itsSize;
        EXPECT_EQ(theHeard[0], u"MazeSolved.mid");

        // A quarter turn, and back to a square-on view.
        const Isometry theBefore = WithModel([](ModelData *md) { return md->itsOrientation; });
        ASSERT_TRUE(Key("shift+Right"));
        ASSERT_TRUE(ProcessEventsUntil([this] { return AtRest(); }));
        const Isometry theAfter = WithModel([](ModelData *md) { return md->itsOrientation; });
        EXPECT_TRUE(IsSquareOn(theAfter));
        EXPECT_LT(std::fabs(theBefore.a * theAfter.a + theBefore.b * theAfter.b
                      + theBefore.c * theAfter.c + theBefore.d * theAfter.d),
            0.8)
            << "turned a quarter turn";
        ASSERT_TRUE(Key("shift+Up"));
        ASSERT_TRUE(SquareUp());
        EXPECT_EQ(WithModel([&](ModelData *) { return theSounds.sounds().size(); }), 1u);
    }
}

TEST_F(KeyboardGame, TabRunsThroughTheViewTheButtonsAndTheSliderAndBack)
{
    ASSERT_TRUE(FocusGameView());
    QWidget *const theChain[] = {controller()->resetButton(0), controller()->resetButton(1),
        controller()->resetButton(2), controller()->shearSlider()};
    for (QWidget *theWidget : theChain) {
        ASSERT_TRUE(Key("Tab"));
        EXPECT_TRUE(ProcessEventsUntil([&] { return WidgetHasKeyboard(theWidget); }))
            << theWidget->metaObject()->className();
    }
    ASSERT_TRUE(Key("Tab"));
    EXPECT_TRUE(ProcessEventsUntil([this] { return ViewHasKeyboard(); }));

    // And backwards, from the view to the slider and on.
    ASSERT_TRUE(Key("shift+Tab"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return WidgetHasKeyboard(theChain[3]); }));
    ASSERT_TRUE(Key("shift+Tab"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return WidgetHasKeyboard(theChain[2]); }));

    // Space presses the focused button.
    ASSERT_TRUE(Key("space"));
    EXPECT_TRUE(ProcessEventsUntil(
        [this] { return WithModel([](ModelData *md) { return md->itsMazeSize; }) == 4u; }));

    // The slider's own keys, on the real slider.
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(ProcessEventsUntil([&] { return WidgetHasKeyboard(theChain[3]); }));
    auto Shear = [this] { return WithModel([](ModelData *md) { return md->its4DShearFactor; }); };
    ASSERT_TRUE(Key("End"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return Shear() == kMaxShearFactor; }));
    ASSERT_TRUE(Key("Prior"));  // a tenth of the range, beyond the end: stays
    ASSERT_TRUE(Key("Left"));
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return std::fabs(Shear() - (kMaxShearFactor - (kMaxShearFactor - kMinShearFactor) / 50))
            < 1e-9;
    }));
    ASSERT_TRUE(Key("Next"));
    EXPECT_TRUE(ProcessEventsUntil([&] {
        return std::fabs(
                   Shear() - (kMaxShearFactor - (kMaxShearFactor - kMinShearFactor) * (0.02 + 0.1)))
            < 1e-9;
    }));
    ASSERT_TRUE(Key("Home"));
    EXPECT_TRUE(ProcessEventsUntil([&] { return Shear() == kMinShearFactor; }));

    // Ctrl and a size from the slider, too; the keyboard stays where it was.
    ASSERT_TRUE(NewMaze(2, 1));
    EXPECT_TRUE(WidgetHasKeyboard(theChain[3]));
}

TEST_F(KeyboardGame, AHeldTurnKeyTurnsOnceAndAHeldArrowWalksOn)
{
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(ProcessEventsUntil([this] { return ViewHasKeyboard(); }));
    ASSERT_TRUE(NewMaze(3, 9));
    ASSERT_TRUE(SquareUp());
    auto Send = [this](Qt::Key aKey, Qt::KeyboardModifiers aModifiers, bool anAutoRepeat) {
        QKeyEvent theEvent(QEvent::KeyPress, aKey, aModifiers, QString(), anAutoRepeat);
        QCoreApplication::sendEvent(view(), &theEvent);
    };
    // The key repeated by a held key, as the server sends it.
    Send(Qt::Key_Right, Qt::ShiftModifier, true);
    EXPECT_TRUE(AtRest());
    Send(Qt::Key_Right, Qt::ShiftModifier, false);
    Send(Qt::Key_Space, Qt::NoModifier, true);  // would end the turn where it began
    EXPECT_FALSE(AtRest());
    ASSERT_TRUE(ProcessEventsUntil([this] { return AtRest(); }));
    Send(Qt::Key_Right, Qt::ShiftModifier, false);
    EXPECT_FALSE(AtRest());
    ASSERT_TRUE(ProcessEventsUntil([this] { return AtRest(); }));

    const std::vector<PlannedKey> theKeys =
        WithModel([](ModelData *md) { return PlanKeysToGoal(*md); });
    ASSERT_FALSE(theKeys.empty());
    if (theKeys[0].itsIsTurn)
        GTEST_SKIP() << "this maze starts with a turn";
    const Qt::Key theArrows[] = {
        Qt::Key_Left, Qt::Key_Right, Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown};
    Send(theArrows[theKeys[0].itsBallKey], Qt::NoModifier, true);
    EXPECT_FALSE(AtRest());
}

// Whether the screen shows the highlight colour all along the view's edges.
class FocusFrame : public KeyboardGame {
protected:
    int HighlightedEdgePoints()
    {
        const QRect theRect(view()->mapToGlobal(QPoint(0, 0)), view()->size());
        const QImage theScreen = CaptureScreen(theRect);
        const QColor theHighlight = view()->widget()->palette().color(QPalette::Highlight);
        int theCount = 0;
        const int w = theScreen.width(), h = theScreen.height();
        const QPoint thePoints[] = {{w / 3, 0}, {w / 2, 1}, {w / 3, h - 1}, {0, h / 2},
            {w - 1, h / 3}, {w - 2, h / 2}, {1, h / 3}, {2 * w / 3, h - 2}};
        for (QPoint p : thePoints) {
            const QColor c = theScreen.pixelColor(p);
            theCount += std::abs(c.red() - theHighlight.red()) < 8
                && std::abs(c.green() - theHighlight.green()) < 8
                && std::abs(c.blue() - theHighlight.blue()) < 8;
        }
        return theCount;
    }
    bool FrameSeen(bool aSeen)
    {
        return ProcessEventsUntil([&] {
            return view()->focusFrame().isShown() == aSeen
                && (HighlightedEdgePoints() == 8) == aSeen
                && (aSeen || HighlightedEdgePoints() == 0);
        });
    }
};

TEST_F(FocusFrame, ShowsOnlyOnceTheKeyboardIsInUseInTheView)
{
    ASSERT_TRUE(Key("ctrl+3"));
    ASSERT_TRUE(ProcessEventsUntil(
        [this] { return WithModel([](ModelData *md) { return md->itsMazeSize; }) == 3u; }));
    ProcessEventsFor(300);
    EXPECT_TRUE(FrameSeen(false)) << "the window as it opens";

    // A click puts the keyboard in the view, but the hand is on the mouse.
    ASSERT_TRUE(FocusGameView());
    ProcessEventsFor(300);
    EXPECT_TRUE(FrameSeen(false));

    ASSERT_TRUE(Key("space"));
    EXPECT_TRUE(FrameSeen(true)) << "a key of the view";
    ASSERT_TRUE(Key("Tab"));
    EXPECT_TRUE(FrameSeen(false)) << "the keyboard on the first button";
    ASSERT_TRUE(Key("shift+Tab"));
    EXPECT_TRUE(FrameSeen(true)) << "back in the view by Tab";

    // Pictures of the view know nothing of it: the margin stays transparent.
    const QImage theImage = view()->imageAsBitmapImageRepOfSize(300, 200);
    ASSERT_FALSE(theImage.isNull());
    EXPECT_EQ(qAlpha(theImage.pixel(2, 100)), 0);
    EXPECT_EQ(qAlpha(theImage.pixel(297, 100)), 0);
    const QColor theHighlight = view()->widget()->palette().color(QPalette::Highlight);
    EXPECT_NE(QColor(theImage.pixel(150, 0)).rgb(), theHighlight.rgb());

    ASSERT_TRUE(FocusGameView());
    EXPECT_TRUE(FrameSeen(false)) << "a click in the view";
}

}  // namespace
