// SPDX-License-Identifier: GPL-3.0-or-later
#include "KesmorGameView.h"

#include "KesmorCapture.h"
#include "KesmorGraphics.h"
#include "KesmorKeyboard.h"
#include "KesmorModelData.h"
#include "KesmorMouse.h"
#include "KesmorWindowFrame.h"
#include "TarvexImage.h"
#include "TarvexLanguage.h"
#include "TarvexStringQt.h"

#include <QFocusEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>

#include <map>
#include <memory>
#include <mutex>

namespace {

// The GL record of each model's view, beside its context: made at its first
// use and dropped when the view releases its graphics. The view calls the
// game with the record's model only, so the record is found by it here; the
// map has its own lock, the record the view's context lock.
std::mutex gGraphicsLock;
std::map<const ModelData *, std::unique_ptr<GraphicsDataGL>> gGraphics;

GraphicsDataGL *GraphicsOf(const ModelData *md)
{
    std::lock_guard<std::mutex> theLock(gGraphicsLock);
    std::unique_ptr<GraphicsDataGL> &theRecord = gGraphics[md];
    if (theRecord == nullptr)
        theRecord = std::make_unique<GraphicsDataGL>();  // zeroed: nothing made yet
    return theRecord.get();
}

}  // namespace

const GraphicsDataGL *FindGraphicsOf(const ModelData *md)
{
    std::lock_guard<std::mutex> theLock(gGraphicsLock);
    const auto theEntry = gGraphics.find(md);
    return theEntry != gGraphics.end() ? theEntry->second.get() : nullptr;
}

ErrorText SetUpGraphicsAsNeeded(ModelData *md)
{
    return SetUpGraphicsAsNeeded(md, GraphicsOf(md));
}

bool CanDeferGraphicsSetUp(ModelData *md)
{
    return CanDeferGraphicsSetUp(md, GraphicsOf(md));
}

ErrorText RenderWindowFrame(ModelData *md, unsigned int aWidth, unsigned int aHeight,
    double aLastFrameSeconds, double aRefreshRate, bool aMultisamplingWanted)
{
    return RenderWindowFrame(
        md, GraphicsOf(md), aWidth, aHeight, aLastFrameSeconds, aRefreshRate, aMultisamplingWanted);
}

bool GetLastWindowFrameDamage(const ModelData *md, int aSquare[4])
{
    return GetLastWindowFrameDamage(GraphicsOf(md), aSquare);
}

void ShutDownGraphics(ModelData *md)
{
    ShutDownGraphics(GraphicsOf(md));
    std::lock_guard<std::mutex> theLock(gGraphicsLock);
    gGraphics.erase(md);
}

KesmorGameView::KesmorGameView(std::shared_ptr<TarvexModel> aModel)
    : TarvexViewQt(std::move(aModel), true, true, true, false, false)
    , itsFocusFrame(new TarvexFocusFrame(this))
{
}

KesmorGameView::~KesmorGameView() = default;

void KesmorGameView::embedIn(QWidget *aParent)
{
    TarvexViewQt::embedIn(aParent);
    widget()->installEventFilter(this);
    languageDidChange();
    // The description follows the game: the model tells of each change it
    // shows beside the picture, from whichever thread made it.
    connect(this, &TarvexViewQt::modelStateDidChange, this,
        &KesmorGameView::updateAccessibleDescription, Qt::QueuedConnection);
}

namespace {

QString Localized(const Char16 *aKey)
{
    return GetQStringFromZeroTerminatedString(GetLocalizedText(aKey));
}

}  // namespace

QString KesmorGameView::AccessibleDescription(uint32_t aMazeSize, bool aSolved)
{
    if (aMazeSize == 0)
        return Localized(u"GameViewNoMaze");
    const QString theSide = QString::number(aMazeSize);
    const QString theSize = QStringList {theSide, theSide, theSide, theSide}.join(QChar(0x00D7));
    return Localized(aSolved ? u"GameViewSolved" : u"GameViewUnsolved").arg(theSize);
}

void KesmorGameView::languageDidChange()
{
    if (widget() == nullptr)
        return;
    widget()->setAccessibleName(Localized(u"GameViewName"));
    updateAccessibleDescription();
}

void KesmorGameView::updateAccessibleDescription()
{
    if (widget() == nullptr)
        return;
    uint32_t theSize = 0;
    bool theSolved = false;
    {
        ModelDataLock theModelData(*itsModel);
        theSize = theModelData->itsMazeSize;
        // Whether a maze is solved means nothing before the first one.
        theSolved = theSize != 0 && theModelData->itsMazeIsSolved;
    }
    widget()->setAccessibleDescription(AccessibleDescription(theSize, theSolved));
}

ErrorText KesmorGameView::renderImageToBuffer(ModelData *md, bool aDepthBufferWanted,
    uint32_t aWidth, uint32_t aHeight, uint8_t *aBuffer, const ImageRows &anOrder)
{
    // A picture asked for before the window's set-up frame makes the set-up itself.
    if (aBuffer != nullptr) {
        ErrorText theError = SetUpGraphicsAsNeeded(md);
        if (theError != nullptr)
            return theError;
    }
    // RenderFrame in strips when the picture is large.
    return RenderFrameToBuffer(
        md, GraphicsOf(md), aDepthBufferWanted, aWidth, aHeight, aBuffer, anOrder);
}

MouseLocation KesmorGameView::mouseLocation(const QMouseEvent *anEvent) const
{
    QPointF thePoint = anEvent->position();
    MouseLocation theLocation;
    theLocation.itsX = (float)thePoint.x();
    // Qt counts y downwards from the top, the model's mouse code gets it upwards from the bottom:
    // in a view 600 high, a press at y 150 is passed on as 450. Position and view size are in the
    // same logical pixels, so no display scale is applied.
    theLocation.itsY = (float)(height() - thePoint.y());
    theLocation.itsViewWidth = (float)width();
    theLocation.itsViewHeight = (float)height();
    return theLocation;
}

void KesmorGameView::mousePressEvent(QMouseEvent *anEvent)
{
    // The hand is back on the mouse: the focus frame goes until the next key.
    itsKeyboardIsInUse = false;
    // Done before the button test, so a right or middle press hides the frame too.
    itsFocusFrame->setShown(false);
    if (anEvent->button() != Qt::LeftButton)
        return;
    ModelDataLock theModelData(*itsModel);
    HandleMouseDown(theModelData.get(), mouseLocation(anEvent), CurrentTime());
}

void KesmorGameView::mouseMoveEvent(QMouseEvent *anEvent)
{
    // A move event carries no button of its own, so the held ones are tested here, unlike in the
    // press and release handlers.
    if (!(anEvent->buttons() & Qt::LeftButton))
        return;  // a drag, not a hover
    ModelDataLock theModelData(*itsModel);
    HandleMouseDragged(theModelData.get(), mouseLocation(anEvent), CurrentTime());
}

void KesmorGameView::mouseReleaseEvent(QMouseEvent *anEvent)
{
    // Releasing another button while the left one is still down must not end the drag.
    if (anEvent->button() != Qt::LeftButton)
        return;
    ModelDataLock theModelData(*itsModel);
    HandleMouseUp(theModelData.get());
}

// True means the key is used up, even when nothing moved; false lets keyPressEvent hand it to the
// base class.
bool KesmorGameView::handleGameKey(const QKeyEvent *anEvent)
{
    // The keypad's arrows count as arrows.
    const Qt::KeyboardModifiers theModifiers = anEvent->modifiers() & ~Qt::KeypadModifier;
    const int theKey = anEvent->key();
    const bool theArrow = theKey == Qt::Key_Left || theKey == Qt::Key_Right || theKey == Qt::Key_Up
        || theKey == Qt::Key_Down;

    // A held turn key would pile up quarter turns faster than they can be
    // seen: one turn a press. A held ball key walks on, one edge at a time.
    if ((theModifiers == Qt::ShiftModifier && theArrow)
        || (theModifiers == Qt::NoModifier && theKey == Qt::Key_Space)) {
        // A swallowed repeat still counts as handled, or it would travel on to the window.
        if (anEvent->isAutoRepeat())
            return true;
    }
    if (theModifiers == Qt::ShiftModifier && theArrow) {
        const TurnKey theTurn = theKey == Qt::Key_Left ? TurnKeyLeft
            : theKey == Qt::Key_Right                  ? TurnKeyRight
            : theKey == Qt::Key_Up                     ? TurnKeyUp
                                                       : TurnKeyDown;
        ModelDataLock theModelData(*itsModel);
        HandleTurnKey(theModelData.get(), theTurn);
        return true;
    }
    // Shift with Space or Page Up ends here as well as Ctrl or Alt with an arrow: the keys below
    // work only bare.
    if (theModifiers != Qt::NoModifier)
        return false;

    if (theKey == Qt::Key_Space) {
        ModelDataLock theModelData(*itsModel);
        HandleSnapKey(theModelData.get());
        return true;
    }
    BallKey theBallKey;
    switch (theKey) {
        case Qt::Key_Left:
            theBallKey = BallKeyLeft;
            break;
        case Qt::Key_Right:
            theBallKey = BallKeyRight;
            break;
        case Qt::Key_Up:
            theBallKey = BallKeyUp;
            break;
        case Qt::Key_Down:
            theBallKey = BallKeyDown;
            break;
        case Qt::Key_PageUp:
            theBallKey = BallKeyUpInW;
            break;
        case Qt::Key_PageDown:
            theBallKey = BallKeyDownInW;
            break;
        default:
            return false;
    }
    // Locked only now, so a key the game does not use never touches the model.
    ModelDataLock theModelData(*itsModel);
    HandleBallKey(theModelData.get(), theBallKey);
    return true;
}

void KesmorGameView::keyPressEvent(QKeyEvent *anEvent)
{
    if (!handleGameKey(anEvent)) {
        TarvexViewQt::keyPressEvent(anEvent);  // Tab leaves; the rest goes to the window
        return;
    }
    anEvent->accept();
    itsKeyboardIsInUse = true;
    showFocusFrameIfKeyboardInUse();
}

void KesmorGameView::showFocusFrameIfKeyboardInUse()
{
    // Both conditions are needed: the flag outlives a loss of focus, so it alone would show a
    // frame on a view that gets no keys.
    const bool theShown = itsKeyboardIsInUse && QGuiApplication::focusWindow() == this;
    if (theShown && widget() != nullptr)
        itsFocusFrame->setColor(widget()->palette().color(QPalette::Active, QPalette::Highlight));
    itsFocusFrame->setShown(theShown);
}

void KesmorGameView::focusInEvent(QFocusEvent *anEvent)
{
    TarvexViewQt::focusInEvent(anEvent);
    showFocusFrameIfKeyboardInUse();
}

void KesmorGameView::focusOutEvent(QFocusEvent *anEvent)
{
    TarvexViewQt::focusOutEvent(anEvent);
    // itsKeyboardIsInUse stays as it was, so focusInEvent can bring the frame back when the focus
    // returns.
    itsFocusFrame->setShown(false);
}

void KesmorGameView::resizeEvent(QResizeEvent *anEvent)
{
    TarvexViewQt::resizeEvent(anEvent);
    itsFocusFrame->layOut();
}

bool KesmorGameView::eventFilter(QObject *anObject, QEvent *anEvent)
{
    // Tab into the view reaches its container first, which hands the
    // keyboard on to the view.
    if (anObject == widget() && anEvent->type() == QEvent::FocusIn) {
        const Qt::FocusReason theReason = static_cast<QFocusEvent *>(anEvent)->reason();
        // Focus that comes by a click or by window activation leaves the flag alone.
        if (theReason == Qt::TabFocusReason || theReason == Qt::BacktabFocusReason) {
            itsKeyboardIsInUse = true;
            // If the view does not have the focus yet, this shows nothing; the flag is already
            // set, and focusInEvent shows the frame once the focus arrives.
            showFocusFrameIfKeyboardInUse();
        }
    }
    return TarvexViewQt::eventFilter(anObject, anEvent);
}
