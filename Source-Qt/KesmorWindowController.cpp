// SPDX-License-Identifier: GPL-3.0-or-later
#include "KesmorWindowController.h"

#include "KesmorGameView.h"
#include "KesmorHighlights.h"
#include "KesmorKeyboard.h"
#include "KesmorMaze.h"
#include "KesmorProgress.h"
#include "KesmorProgressPanel.h"
#include "KesmorScene.h"
#include "KesmorSlider.h"
#include "TarvexAccessible.h"
#include "TarvexFocusFrame.h"
#include "TarvexLanguage.h"
#include "TarvexStringQt.h"
#include "TarvexWindowQt.h"

#include <QGuiApplication>
#include <QKeySequence>
#include <QMessageBox>
#include <QPalette>

#include <cmath>

namespace {

// Builds the game window and ties its view, control panel, commands and the shared model together.
// The set-up registers each command with a rule that tells whether it can act, and the widgets
// follow when the subviews are made, so code that can run earlier checks for null. Slots and rules
// reach the model's data through a ModelDataLock held briefly, and a method that refreshes
// commands or widgets itself lets go of the lock first. Changes seen by the view come back as a
// queued signal that updates the progress panel and the commands. The clock's pause is worked out
// again whenever the application, window or panel state changes.
const double kControlPanelWidth = 352.0;
const double kThresholdContentWidth = 704.0;  // twice the panel
// The hint below the slider: as wide as the buttons, four lines high.
const double kEmptyViewHintWidth = 288.0;
const double kEmptyViewHintHeight = 68.0;
// The progress lines under the hint, as wide as it.
const double kProgressTop = 270.0;  // below the panel's top margin

// A row's index is also the index into itsResetButtons and itsNewMazeCommands, so the lookups by
// size hold only while all three keep one order and one length.
const struct {
    int32_t itsMazeSize;
    const Char16 *itsTitleKey;
} kResetButtons[3] = {
    {2, u"NewMaze-Size2"},
    {3, u"NewMaze-Size3"},
    {4, u"NewMaze-Size4"},
};

// The text is looked up at each call and not kept, so widgets must be given it again when the
// language changes.
QString Localized(const Char16 *aKey)
{
    return GetQStringFromZeroTerminatedString(GetLocalizedText(aKey));
}

// Leaves out empty sequences and ones already listed. Where the desktop's undo binding is Ctrl+Z
// too, UndoKeys still holds it once.
void AddKeys(QList<QKeySequence> *aKeys, const QList<QKeySequence> &aMore)
{
    for (const QKeySequence &theKey : aMore)
        if (!theKey.isEmpty() && !aKeys->contains(theKey))
            aKeys->append(theKey);
}

}  // namespace

KesmorWindowController::KesmorWindowController()
    : TarvexWindowController(KesmorRecordKind())
{
}

KesmorWindowController::~KesmorWindowController() = default;

bool KesmorWindowController::init()
{
    // The lines below dereference itsWindow, so they must not run when the base set-up has failed.
    if (!TarvexWindowController::init())
        return false;

    QPalette thePalette = itsWindow->palette();
    thePalette.setColor(QPalette::Window, QColor::fromRgbF(0.625f, 0.75f, 0.875f, 1.0f));
    itsWindow->setPalette(thePalette);
    itsWindow->setAutoFillBackground(true);
    // 608 is under the 704 threshold, so the narrowest window gets the halved layout, 304 for each
    // view.
    itsWindow->setContentMinimumSize(608, 256);

    // Full screen on and off; the shortcut must fire while the embedded GL
    // view has the keyboard.
    itsFullScreenCommand = addCommand(
        "toggleFullScreen", [this] { return itsWindow != nullptr; }, FullScreenKeys());
    connect(itsFullScreenCommand, &TarvexCommand::performed, this,
        &KesmorWindowController::toggleFullScreen);
    // Ctrl and the size, anywhere in the window, as a press of the button
    // (a button's own shortcut would take the keyboard from the view).
    for (int i = 0; i < 3; i++) {
        // The lambdas below outlive the loop, so they capture this size by value.
        const int32_t theSize = kResetButtons[i].itsMazeSize;
        // The rule finds no button until createSubviews has run, so the shortcut cannot act before
        // then.
        itsNewMazeCommands[i] = addCommand(
            "resetMaze", [this, theSize] { return resetButtonOfSize(theSize) != nullptr; },
            NewMazeKeys(theSize), Qt::WindowShortcut);
        // click() emits the button's own clicked signal, so the shortcut ends in resetMaze with
        // the same tag as a press by mouse.
        connect(itsNewMazeCommands[i], &TarvexCommand::performed, this, [this, theSize] {
            if (QPushButton *theButton = resetButtonOfSize(theSize))
                theButton->click();
        });
    }
    // The game's own commands, within the window: H must stay a letter in
    // any other window's text field.
    const struct {
        // The address of the member that receives the command, which lets one loop fill five
        // different fields.
        TarvexCommand **itsCommand;
        const char *itsName;
        bool (KesmorWindowController::*itsRule)() const;
        void (KesmorWindowController::*itsSlot)();
        QList<QKeySequence> itsKeys;
    } thePlayCommands[] = {
        {&itsRestartCommand, "restartMaze", &KesmorWindowController::canRestart,
            &KesmorWindowController::restartMaze, RestartKeys()},
        {&itsUndoCommand, "undoMove", &KesmorWindowController::canUndo,
            &KesmorWindowController::undoMove, UndoKeys()},
        {&itsRedoCommand, "redoMove", &KesmorWindowController::canRedo,
            &KesmorWindowController::redoMove, RedoKeys()},
        {&itsHintCommand, "showHint", &KesmorWindowController::canShowHint,
            &KesmorWindowController::showHint, HintKeys()},
        {&itsShowBallAndGoalCommand, "showBallAndGoal", &KesmorWindowController::canShowBallAndGoal,
            &KesmorWindowController::showBallAndGoal, ShowBallAndGoalKeys()},
    };
    for (const auto &thePlay : thePlayCommands) {
        // A copy, because the rule's lambda is called long after the local table is gone; a
        // captured reference to the row would dangle.
        auto theRule = thePlay.itsRule;
        *thePlay.itsCommand = addCommand(
            thePlay.itsName, [this, theRule] { return (this->*theRule)(); }, thePlay.itsKeys,
            Qt::WindowShortcut);
        connect(*thePlay.itsCommand, &TarvexCommand::performed, this, thePlay.itsSlot);
    }
    // Only the menu offers it: it asks first.
    itsClearBestTimesCommand = addCommand("clearBestTimes",
        [this] { return itsProgressPanel != nullptr && itsProgressPanel->hasBestTimes(); }, {});
    connect(itsClearBestTimesCommand, &TarvexCommand::performed, this,
        &KesmorWindowController::clearBestTimes);

    connect(
        qGuiApp, &QGuiApplication::applicationStateChanged, this, [this] { updateClockPause(); });
    // The signal reports changes only, so the state at start-up has to be applied once by hand.
    updateClockPause();
    return true;
}

QList<QKeySequence> KesmorWindowController::RestartKeys()
{
    return {QKeySequence(Qt::CTRL | Qt::Key_R)};
}

QList<QKeySequence> KesmorWindowController::UndoKeys()
{
    QList<QKeySequence> theKeys = {QKeySequence(Qt::CTRL | Qt::Key_Z)};
    AddKeys(&theKeys, QKeySequence::keyBindings(QKeySequence::Undo));
    return theKeys;
}

QList<QKeySequence> KesmorWindowController::RedoKeys()
{
    // Ctrl+Shift+Z everywhere, and the desktop's own (Ctrl+Y on some).
    QList<QKeySequence> theKeys = {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)};
    AddKeys(&theKeys, QKeySequence::keyBindings(QKeySequence::Redo));
    // Offers Ctrl+Y even on desktops that do not bind it; where the line above has already added
    // it, AddKeys drops it.
    AddKeys(&theKeys, {QKeySequence(Qt::CTRL | Qt::Key_Y)});
    return theKeys;
}

QList<QKeySequence> KesmorWindowController::HintKeys()
{
    return {QKeySequence(Qt::Key_H)};
}

QList<QKeySequence> KesmorWindowController::ShowBallAndGoalKeys()
{
    return {QKeySequence(Qt::CTRL | Qt::Key_L)};
}

QList<QKeySequence> KesmorWindowController::FullScreenKeys()
{
    // F11 everywhere, plus the desktop's own full-screen key where it has another.
    QList<QKeySequence> theKeys = {QKeySequence(Qt::Key_F11)};
    for (const QKeySequence &theKey : QKeySequence::keyBindings(QKeySequence::FullScreen))
        if (!theKeys.contains(theKey))
            theKeys.append(theKey);
    return theKeys;
}

QList<QKeySequence> KesmorWindowController::NewMazeKeys(int aMazeSize)
{
    // Qt numbers the digit keys in sequence, so size 3 gives Key_3 and thus Ctrl+3. This holds for
    // a single digit only.
    return {QKeySequence(Qt::CTRL | (Qt::Key_0 + aMazeSize))};
}

void KesmorWindowController::toggleFullScreen()
{
    if (itsWindow->isFullScreen())
        itsWindow->showNormal();
    else
        itsWindow->showFullScreen();
}

void KesmorWindowController::LayOutViews(
    double aWidth, double aHeight, TarvexRect *aGameViewFrame, TarvexRect *aPanelFrame)
{
    // A width of 1000 gives the game 648 and the panel 352; a width of 608 gives 304 each. At
    // exactly 704 both formulas give 352, so the layout does not jump as the window crosses the
    // threshold.
    double theGameWidth =
        aWidth >= kThresholdContentWidth ? aWidth - kControlPanelWidth : aWidth / 2;
    double thePanelWidth = aWidth >= kThresholdContentWidth ? kControlPanelWidth : aWidth / 2;
    *aGameViewFrame = {0, 0, theGameWidth, aHeight};
    *aPanelFrame = {theGameWidth, 0, thePanelWidth, aHeight};
}

QRect KesmorWindowController::StandardContentRect(const QRect &aDefaultContent)
{
    QRect theContent = aDefaultContent;
    if (theContent.width() >= kThresholdContentWidth) {
        // The game view becomes a square beside a full-width panel. A content of 1920 by 1000 has
        // side min(1568, 1000) = 1000 and becomes 1352 by 1000; one of 1000 by 900 has side 648
        // and becomes 1000 by 648. The top left corner stays put, and narrower contents are
        // returned unchanged.
        int theSide = std::min(theContent.width() - (int)kControlPanelWidth, theContent.height());
        theContent.setWidth(theSide + (int)kControlPanelWidth);
        theContent.setHeight(theSide);
    }
    return theContent;
}

void KesmorWindowController::createSubviews()
{
    QWidget *theContent = itsWindow->contentView();
    double W = theContent->width(), H = theContent->height();

    itsKesmorGameView = new KesmorGameView(itsModel);
    itsKesmorGameView->embedIn(theContent);
    itsMainView = itsKesmorGameView;

    itsControlPanelView = new TarvexAutoresizingView(theContent);
    SetAccessibleRole(itsControlPanelView, QAccessible::Pane);
    // The panel starts at its full 352 whatever the window's width, because the children's frames
    // below are worked out for that width. A later resize applies the halved layout where it is
    // due.
    itsGameViewFrame = {0, 0, W - kControlPanelWidth, H};
    itsControlPanelFrame = {W - kControlPanelWidth, 0, kControlPanelWidth, H};
    // The panel takes its size before any child is added, so the child frames are measured against
    // its real height.
    applyFrames();

    const double bw = kControlPanelWidth, bh = H, top = bh - 20;
    QFont theButtonFont = itsControlPanelView->font();
    theButtonFont.setPixelSize(13);
    for (int i = 0; i < 3; i++) {
        QPushButton *theButton = new QPushButton(Localized(kResetButtons[i].itsTitleKey));
        // resetMaze reads the maze size from this property and ignores a sender without it.
        theButton->setProperty("tag", kResetButtons[i].itsMazeSize);
        theButton->setFont(theButtonFont);
        theButton->setEnabled(true);
        // With a height of 600, top is 580 and the buttons' lower edges lie at 548, 512 and 476:
        // 32 high with gaps of 4. The left edge is (352 - 288) / 2 = 32.
        itsControlPanelView->addAutoresizingChild(
            theButton, {(bw - 288) / 2, top - 32 - 36 * i, 288, 32});
        connect(
            theButton, &QPushButton::clicked, this, [this, theButton] { resetMaze(theButton); });
        itsResetButtons[i] = theButton;
        new TarvexFocusRing(theButton);
    }

    its4DShearFactorSlider = new TarvexDoubleSlider;
    its4DShearFactorSlider->setDoubleRange(kMinShearFactor, kMaxShearFactor);
    // The temporary lock lasts until the end of this statement, long enough to copy the number
    // out.
    double theFactor = ModelDataLock(*itsModel)->its4DShearFactor;
    // Set before valueChanged is connected, so showing the model's value does not write the
    // slider's rounding of it back.
    its4DShearFactorSlider->setDoubleValue(theFactor);
    itsControlPanelView->addAutoresizingChild(
        its4DShearFactorSlider, {(bw - 256) / 2, top - 161, 256, 21});
    connect(its4DShearFactorSlider, &QSlider::valueChanged, this,
        [this] { set4DShearFactor(its4DShearFactorSlider); });
    new TarvexFocusRing(its4DShearFactorSlider);

    its4DShearFactorLabel = new TarvexCaptionLabel;
    QFont theLabelFont = itsControlPanelView->font();
    theLabelFont.setPixelSize(14);
    its4DShearFactorLabel->setFont(theLabelFont);
    its4DShearFactorLabel->setAlignment(Qt::AlignCenter);
    its4DShearFactorLabel->setEnabled(false);
    // A caption, not a control: keep it readable although it takes no input.
    QPalette theLabelPalette = its4DShearFactorLabel->palette();
    theLabelPalette.setColor(QPalette::Disabled, QPalette::WindowText,
        theLabelPalette.color(QPalette::Active, QPalette::WindowText));
    its4DShearFactorLabel->setPalette(theLabelPalette);
    // It names the slider; screen readers hear it as text, not as a control
    // that is unavailable.
    its4DShearFactorLabel->setBuddy(its4DShearFactorSlider);
    its4DShearFactorLabel->setAutoFillBackground(false);
    // The caption's upper edge, top - 161, is the slider's lower edge, so the two touch.
    itsControlPanelView->addAutoresizingChild(
        its4DShearFactorLabel, {(bw - 256) / 2, top - 178.5, 256, 17.5});

    // What a new player does first; it goes with the first maze. A widget of
    // the panel, so no picture of the view ever holds it.
    itsEmptyViewHint = new QLabel;
    itsEmptyViewHint->setObjectName("empty view hint");
    QFont theHintFont = itsControlPanelView->font();
    theHintFont.setPixelSize(13);
    itsEmptyViewHint->setFont(theHintFont);
    itsEmptyViewHint->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    itsEmptyViewHint->setWordWrap(true);
    // The hint reaches from 12 below the caption, at top - 190.5, down to top - 258.5, which is
    // 11.5 above the line where the progress begins.
    itsControlPanelView->addAutoresizingChild(itsEmptyViewHint,
        {(bw - kEmptyViewHintWidth) / 2, top - 190.5 - kEmptyViewHintHeight, kEmptyViewHintWidth,
            kEmptyViewHintHeight});

    itsProgressPanel.reset(new KesmorProgressPanel(itsModel, itsControlPanelView,
        (bw - kEmptyViewHintWidth) / 2, top - kProgressTop, kEmptyViewHintWidth));
    // Queued: the view tells of a change while it holds the model's lock,
    // and often on its animation thread.
    connect(
        itsKesmorGameView, &TarvexViewQt::modelStateDidChange, this,
        [this] {
            itsProgressPanel->modelDidChange();
            invalidateCommands();
        },
        Qt::QueuedConnection);

    itsKesmorGameView->viewDidMoveToWindow(true);
    // Gives the hint its first visibility: if the model already holds a maze, the hint is hidden
    // from the start.
    mazeDidChange();
}

bool KesmorWindowController::mazeIsShown() const
{
    // A size of 0 stands for no maze.
    return ModelDataLock(*itsModel)->itsMazeSize != 0;
}

void KesmorWindowController::mazeDidChange()
{
    if (itsEmptyViewHint != nullptr)
        itsEmptyViewHint->setVisible(!mazeIsShown());
    if (itsProgressPanel != nullptr)
        itsProgressPanel->update();
    invalidateCommands();
}

void KesmorWindowController::updateClockPause()
{
    // Application state changes are connected in init and may arrive while there is no model or
    // window to act on.
    if (itsModel == nullptr || itsWindow == nullptr)
        return;
    // Worked out afresh from all three causes and never toggled, so the end of one cannot start
    // the clock while another lasts: closing a question in a minimised window leaves it paused.
    const bool thePaused = QGuiApplication::applicationState() != Qt::ApplicationActive
        || itsWindow->isMinimized() || itsSheetsUp > 0;
    ModelDataLock theModelData(*itsModel);
    SetProgressClockPaused(theModelData.get(), thePaused, TarvexViewQt::CurrentTime());
}

void KesmorWindowController::windowDidMiniaturize()
{
    TarvexWindowController::windowDidMiniaturize();
    updateClockPause();
}

void KesmorWindowController::windowDidDeminiaturize()
{
    TarvexWindowController::windowDidDeminiaturize();
    updateClockPause();
}

void KesmorWindowController::windowWillBeginSheet()
{
    // A count, not a flag: with two panels up, closing one leaves 1 and the clock stays paused.
    itsSheetsUp++;
    updateClockPause();
}

void KesmorWindowController::windowDidEndSheet()
{
    // Stops at zero when an end comes without a beginning. A count of -1 would be raised to 0 by
    // the next panel, and the clock would run beneath it.
    if (itsSheetsUp > 0)
        itsSheetsUp--;
    updateClockPause();
}

void KesmorWindowController::applyFrames()
{
    // The stored frames measure y upwards while Qt measures it downwards, so the conversion needs
    // the height of the parent.
    double H = itsWindow->contentView()->height();
    itsKesmorGameView->widget()->setGeometry(QtGeometryFromFrame(itsGameViewFrame, H));
    itsControlPanelView->setGeometry(QtGeometryFromFrame(itsControlPanelFrame, H));
}

void KesmorWindowController::windowWillClose()
{
    if (itsKesmorGameView != nullptr)
        itsKesmorGameView->pauseAnimation();
    TarvexWindowController::windowWillClose();
}

QRect KesmorWindowController::windowWillUseStandardFrame(const QRect &aDefaultFrame)
{
    if (itsWindow->isFullScreen())
        return aDefaultFrame;
    // The square is fitted to the content without the window's borders, then the borders are added
    // back.
    QRect theContent = StandardContentRect(contentRectForFrameRect(aDefaultFrame));
    return frameRectForContentRect(theContent);
}

void KesmorWindowController::windowDidResize()
{
    // A resize can come before createSubviews has made both views.
    if (itsKesmorGameView == nullptr || itsControlPanelView == nullptr)
        return;
    QWidget *theContent = itsWindow->contentView();
    LayOutViews(
        theContent->width(), theContent->height(), &itsGameViewFrame, &itsControlPanelFrame);
    applyFrames();
    theContent->update();
}

bool KesmorWindowController::canRestart() const
{
    ModelDataLock theModelData(*itsModel);
    const ModelData *md = theModelData.get();
    const GameProgress &p = md->itsProgress;
    // The path includes the node it starts from, so a length of 1 means no move yet. A solved or
    // assisted game can be restarted even then.
    return md->itsMazeSize >= 2 && (p.itsPathLength > 1 || md->itsMazeIsSolved || p.itsAssisted);
}

// A glide in progress lands before the command acts: it does not hold the
// ball here. A drag of the ball with the mouse does.
bool KesmorWindowController::canUndo() const
{
    ModelDataLock theModelData(*itsModel);
    const ModelData *md = theModelData.get();
    // Only a drag of type DragSlider blocks the command; a drag of another type leaves it
    // available.
    const bool theDragged =
        md->itsGestures.itsDragInProgress && md->itsGestures.itsDragType == DragSlider;
    // With the cursor at 0 a glide is enough, because undoMove lands the ball before it takes the
    // move back.
    return md->itsMazeSize >= 2
        && (md->itsProgress.itsPathCursor > 0 || md->itsGestures.itsKeyboardMotion.itsBallIsGliding)
        && !theDragged;
}

bool KesmorWindowController::canRedo() const
{
    ModelDataLock theModelData(*itsModel);
    const ModelData *md = theModelData.get();
    const GameProgress &p = md->itsProgress;
    const bool theDragged =
        md->itsGestures.itsDragInProgress && md->itsGestures.itsDragType == DragSlider;
    // The cursor is an index into the path. With length 4 and cursor 2 one move is left to redo;
    // at cursor 3 there is none, as 3 + 1 is not below 4.
    return md->itsMazeSize >= 2 && p.itsPathCursor + 1 < p.itsPathLength && !theDragged;
}

bool KesmorWindowController::canShowHint() const
{
    ModelDataLock theModelData(*itsModel);
    const ModelData *md = theModelData.get();
    const bool theDragged =
        md->itsGestures.itsDragInProgress && md->itsGestures.itsDragType == DragSlider;
    if (md->itsMazeSize < 2 || theDragged)
        return false;
    // The search must be given somewhere to put its step, but this rule uses only whether one was
    // found.
    unsigned int d;
    bool theForward;
    // During a glide no route is sought, since showHint lands the ball first. Otherwise the ball
    // must rest at a node from which a step toward the goal exists.
    return md->itsGestures.itsKeyboardMotion.itsBallIsGliding
        || (md->itsSlider.itsPlacement == SliderAtNode
            && FindNextStepToward(md, md->itsSlider.itsNode, md->itsGoal, &d, &theForward));
}

bool KesmorWindowController::canShowBallAndGoal() const
{
    return ModelDataLock(*itsModel)->itsMazeSize >= 2;
}

TarvexCommand *KesmorWindowController::newMazeCommand(int aMazeSize) const
{
    for (int i = 0; i < 3; i++)
        if (kResetButtons[i].itsMazeSize == aMazeSize)
            return itsNewMazeCommands[i];
    return nullptr;
}

// Null also for a valid size while the buttons are not yet made; the new-maze commands' rule
// depends on this.
QPushButton *KesmorWindowController::resetButtonOfSize(int aMazeSize) const
{
    for (int i = 0; i < 3; i++)
        if (kResetButtons[i].itsMazeSize == aMazeSize)
            return itsResetButtons[i];
    return nullptr;
}

void KesmorWindowController::languageDidChange()
{
    TarvexWindowController::languageDidChange();
    for (int i = 0; i < 3; i++)
        if (itsResetButtons[i] != nullptr)
            itsResetButtons[i]->setText(Localized(kResetButtons[i].itsTitleKey));
    // The caption and the hint are created without text and receive it here, the first time as
    // well as after a change of language.
    if (its4DShearFactorLabel != nullptr)
        its4DShearFactorLabel->setText(Localized(u"4D Shear"));
    if (itsEmptyViewHint != nullptr)
        itsEmptyViewHint->setText(Localized(u"EmptyViewHint"));
    if (itsControlPanelView != nullptr)
        itsControlPanelView->setAccessibleName(Localized(u"ControlPanelName"));
    if (itsKesmorGameView != nullptr)
        itsKesmorGameView->languageDidChange();
    if (itsProgressPanel != nullptr)
        itsProgressPanel->update();
}

void KesmorWindowController::resetMaze(QObject *aSender)
{
    bool theOk = false;
    // A null sender leaves theOk false, and so does a missing or non-numeric tag, so both end at
    // the check below.
    int theSize = aSender != nullptr ? aSender->property("tag").toInt(&theOk) : 0;
    if (!theOk || theSize < 2 || theSize > 4)
        return;  // only the new-maze buttons send this
    {
        // The inner block frees the model before mazeDidChange, which takes the lock again through
        // mazeIsShown.
        ModelDataLock theModelData(*itsModel);
        ResetMaze(theModelData.get(), (unsigned int)theSize);
    }
    mazeDidChange();
}

void KesmorWindowController::set4DShearFactor(QObject *aSender)
{
    TarvexDoubleSlider *theSlider = qobject_cast<TarvexDoubleSlider *>(aSender);
    if (theSlider == nullptr)
        return;
    // Read before locking, so the model is held just for the store.
    double theValue = theSlider->doubleValue();
    ModelDataLock theModelData(*itsModel);
    Set4DShearFactor(theModelData.get(), theValue);
}

void KesmorWindowController::restartMaze()
{
    {
        // The lock ends with this block because the commands' rules lock the model themselves.
        ModelDataLock theModelData(*itsModel);
        RestartMaze(theModelData.get());
    }
    invalidateCommands();
}

void KesmorWindowController::undoMove()
{
    // One lock covers both steps, so the animation thread cannot change the model between the
    // landing and the undo.
    ModelDataLock theModelData(*itsModel);
    FinishKeyboardMotion(theModelData.get());  // a glide lands on its node first
    UndoMove(theModelData.get());
}

void KesmorWindowController::redoMove()
{
    ModelDataLock theModelData(*itsModel);
    // canRedo does not look at glides, so one may be under way here and has to land first.
    FinishKeyboardMotion(theModelData.get());
    RedoMove(theModelData.get());
}

void KesmorWindowController::showHint()
{
    ModelDataLock theModelData(*itsModel);
    // canShowHint accepts a glide without seeking a route, so only after this landing is the
    // ball's node settled for the hint.
    FinishKeyboardMotion(theModelData.get());
    StartHint(theModelData.get());
}

void KesmorWindowController::showBallAndGoal()
{
    // Unlike undo, redo and the hint, this does not land a glide first.
    ModelDataLock theModelData(*itsModel);
    StartBallAndGoalBlink(theModelData.get());
}

void KesmorWindowController::clearBestTimes()
{
    // Made on the heap because this method returns before the player answers; WA_DeleteOnClose
    // frees it once it closes.
    QMessageBox *theQuestion = new QMessageBox(itsWindow.get());
    theQuestion->setObjectName("clear best times");
    theQuestion->setIcon(QMessageBox::Question);
    theQuestion->setWindowTitle(Localized(u"WindowTitle"));
    theQuestion->setText(Localized(u"ClearBestTimesQuestion"));
    theQuestion->setInformativeText(Localized(u"ClearBestTimesDetail"));
    QPushButton *theClear =
        theQuestion->addButton(Localized(u"ClearBestTimesButton"), QMessageBox::DestructiveRole);
    theClear->setObjectName("clear");
    QPushButton *theCancel = theQuestion->addButton(Localized(u"Cancel"), QMessageBox::RejectRole);
    theCancel->setObjectName("cancel");
    // Enter and Escape both lead to Cancel, so clearing takes a deliberate choice of the other
    // button.
    theQuestion->setDefaultButton(theCancel);
    theQuestion->setEscapeButton(theCancel);
    theQuestion->setWindowModality(Qt::WindowModal);
    theQuestion->setAttribute(Qt::WA_DeleteOnClose);
    // Stops the clock while the question is up. Each call needs its windowDidEndSheet, made in the
    // finished handler, or the clock would stay paused.
    windowWillBeginSheet();
    connect(theQuestion, &QMessageBox::finished, this, [this, theQuestion, theClear] {
        // Compares the button itself, since the result code for custom buttons is an opaque value
        // in Qt.
        if (theQuestion->clickedButton() == theClear && itsProgressPanel != nullptr) {
            itsProgressPanel->clearBestTimes();
            // With the times gone, the rule of the clearing command may give a new answer.
            invalidateCommands();
        }
        // Outside the condition, so the count goes down after Cancel too.
        windowDidEndSheet();
    });
    // Returns at once, unlike exec(), and the answer arrives through finished.
    theQuestion->open();
}
