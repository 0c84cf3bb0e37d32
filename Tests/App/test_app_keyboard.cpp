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
#include "KesmorSimulation.h"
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
    // Tab from no control, or from any, on to the view. Each Tab is waited
    // for; one the window did not get yet (the server may hand the window
    // the keyboard after the key) is sent again.
    bool TabIntoTheView()
    {
        if (!ProcessEventsUntil([this] {
                const QWindow *w = QGuiApplication::focusWindow();
                return w == window()->windowHandle() || w == view();
            }))
            return false;
        for (int i = 0; i < 8 && !ViewHasKeyboard(); i++) {
            const QWidget *theWidget = FocusWidget();
            const QWindow *theWindow = QGuiApplication::focusWindow();
            if (!Key("Tab"))
                return false;
            ProcessEventsUntil([&] {
                return FocusWidget() != theWidget || QGuiApplication::focusWindow() != theWindow;
            });
            ProcessEventsUntil([this] { return ViewHasKeyboard(); }, 500);
        }
        return ViewHasKeyboard();
    }
    // A key event as the window system hands it to the view.
    void Send(Qt::Key aKey, Qt::KeyboardModifiers aModifiers, bool anAutoRepeat = false)
    {
        QKeyEvent theEvent(QEvent::KeyPress, aKey, aModifiers, QString(), anAutoRepeat);
        QCoreApplication::sendEvent(view(), &theEvent);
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

    static QString KeyName(const PlannedKey &k) { return QString(XdotoolKeyName(k)); }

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
    ASSERT_TRUE(TabIntoTheView());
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
    ASSERT_TRUE(TabIntoTheView());
    ASSERT_TRUE(NewMaze(3, 9));
    ASSERT_TRUE(SquareUp());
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

TEST_F(KeyboardGame, TheKeypadsArrowsMoveAndTurnLikeTheMainArrows)
{
    ASSERT_TRUE(TabIntoTheView());
    ASSERT_TRUE(NewMaze(3, 11));
    ASSERT_TRUE(SquareUp());
    const struct {
        Qt::Key itsKey;
        BallKey itsBallKey;
        TurnKey itsTurnKey;
    } theArrows[] = {{Qt::Key_Left, BallKeyLeft, TurnKeyLeft},
        {Qt::Key_Right, BallKeyRight, TurnKeyRight}, {Qt::Key_Up, BallKeyUp, TurnKeyUp},
        {Qt::Key_Down, BallKeyDown, TurnKeyDown}};
    int theMoves = 0;
    for (bool theTurn : {false, true})
        for (const auto &a : theArrows) {
            // What the main arrow does, played out on a copy of the game.
            std::unique_ptr<ModelData> theCopy(new ModelData);
            WithModel([&](ModelData *md) {
                *theCopy = *md;
                return 0;
            });
            const MazePoint theBefore = theCopy->itsSlider.itsNode;
            if (theTurn)
                HandleTurnKey(theCopy.get(), a.itsTurnKey);
            else
                HandleBallKey(theCopy.get(), a.itsBallKey);
            for (int i = 0; i < 600 && KeyboardMotionIsRunning(theCopy.get()); i++)
                SimulationUpdate(theCopy.get(), 1.0 / 60.0);
            const bool theBallMoved = !SameNode(theCopy->itsSlider.itsNode, theBefore);
            if (!theTurn && !theBallMoved)
                continue;  // no track that way
            theMoves++;

            Send(a.itsKey, Qt::KeypadModifier | (theTurn ? Qt::ShiftModifier : Qt::NoModifier));
            EXPECT_FALSE(AtRest()) << a.itsKey << (theTurn ? " turning" : "");
            ASSERT_TRUE(ProcessEventsUntil([this] { return AtRest(); }));
            WithModel([&](ModelData *md) {
                EXPECT_TRUE(SameNode(md->itsSlider.itsNode, theCopy->itsSlider.itsNode))
                    << a.itsKey;
                EXPECT_EQ(md->itsSlider.itsPlacement, SliderAtNode);
                const Isometry &p = md->itsOrientation, &q = theCopy->itsOrientation;
                EXPECT_NEAR(std::fabs(p.a * q.a + p.b * q.b + p.c * q.c + p.d * q.d), 1.0, 1e-9)
                    << a.itsKey << (theTurn ? " turning" : "");
                return 0;
            });
        }
    EXPECT_GE(theMoves, 5) << "the four turns and at least one track";
}

// From the view, Tab and Shift+Tab pass over a control that is hidden or
// disabled, on to the next one that can take the keyboard.
TEST_F(KeyboardGame, TabFromTheViewSkipsHiddenAndDisabledControls)
{
    QWidget *const theControls[] = {controller()->resetButton(0), controller()->resetButton(1),
        controller()->resetButton(2), controller()->shearSlider()};
    const struct {
        const char *itsKey;
        int itsDisabled, itsHidden;  // indices in theControls
        int itsNext;
    } theCases[] = {
        {"Tab", 0, 1, 2},
        {"Tab", 1, 0, 2},
        {"shift+Tab", 3, 2, 1},
        {"shift+Tab", 2, 3, 1},
    };
    for (const auto &c : theCases) {
        ASSERT_TRUE(FocusGameView());
        theControls[c.itsDisabled]->setEnabled(false);
        theControls[c.itsHidden]->hide();
        ASSERT_TRUE(Key(c.itsKey));
        EXPECT_TRUE(ProcessEventsUntil([&] { return WidgetHasKeyboard(theControls[c.itsNext]); }))
            << c.itsKey << " past " << c.itsDisabled << " and " << c.itsHidden;
        theControls[c.itsDisabled]->setEnabled(true);
        theControls[c.itsHidden]->show();
    }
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

TEST_F(FocusFrame, ShiftTabIntoTheViewShowsItThoughAClickCameFirst)
{
    ASSERT_TRUE(FocusGameView());  // the hand on the mouse: no frame
    ASSERT_TRUE(Key("Tab"));
    ASSERT_TRUE(
        ProcessEventsUntil([this] { return WidgetHasKeyboard(controller()->resetButton(0)); }));
    EXPECT_TRUE(FrameSeen(false));
    ASSERT_TRUE(Key("shift+Tab"));
    ASSERT_TRUE(ProcessEventsUntil([this] { return ViewHasKeyboard(); }));
    EXPECT_TRUE(FrameSeen(true)) << "back in the view by Shift+Tab";
}

TEST_F(FocusFrame, ShowsOnlyWhileTheViewsWindowHoldsTheKeyboard)
{
    ASSERT_TRUE(TabIntoTheView());
    EXPECT_TRUE(FrameSeen(true));

    // Another window of the program takes the keyboard, and gives it back.
    QWidget theOther;
    theOther.setGeometry(window()->geometry().right() - 120, window()->geometry().top(), 100, 60);
    theOther.show();
    theOther.activateWindow();
    ASSERT_TRUE(ProcessEventsUntil(
        [&] { return QGuiApplication::focusWindow() == theOther.windowHandle(); }));
    EXPECT_TRUE(FrameSeen(false)) << "the keyboard in another window";
    theOther.hide();
    window()->activateWindow();
    ASSERT_TRUE(ProcessEventsUntil([this] { return ViewHasKeyboard(); }));
    EXPECT_TRUE(FrameSeen(true)) << "the keyboard back in the view";
}

}  // namespace
