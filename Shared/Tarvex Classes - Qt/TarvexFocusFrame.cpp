// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexFocusFrame.h"

#include <QEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cmath>

// One edge of the frame, filled with the frame's colour.
class TarvexFocusFrame::Strip : public QRasterWindow {
public:
    // The window becomes the strip's Qt parent, while itsStrips holds the same object through a
    // unique_ptr. The frame must therefore be destroyed before its window, whose destructor
    // deletes the children it still has.
    Strip(QWindow *aParent, const QColor &aColor)
        : QRasterWindow(aParent)
        , itsColor(aColor)
    {
        setFlag(Qt::WindowTransparentForInput);
    }
    void setColor(const QColor &aColor)
    {
        itsColor = aColor;
        // Asks for a repaint, since a visible strip would otherwise keep its old colour.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(0, 0), size()), itsColor);
    }

private:
    QColor itsColor;
};

TarvexFocusFrame::TarvexFocusFrame(QWindow *aWindow)
    : itsWindow(aWindow)
{
    for (std::unique_ptr<Strip> &theStrip : itsStrips)
        theStrip.reset(new Strip(itsWindow, itsColor));
    layOut();
}

// Defaulted here because Strip is complete only in this file, and unique_ptr needs the complete
// type to delete it.
TarvexFocusFrame::~TarvexFocusFrame() = default;

void TarvexFocusFrame::setColor(const QColor &aColor)
{
    itsColor = aColor;
    for (std::unique_ptr<Strip> &theStrip : itsStrips)
        theStrip->setColor(aColor);
}

void TarvexFocusFrame::setShown(bool aShown)
{
    if (aShown == itsShown)
        return;
    itsShown = aShown;
    // The strips get their places before they appear, and are raised once shown so that they lie
    // above the window's other children.
    layOut();
    for (std::unique_ptr<Strip> &theStrip : itsStrips) {
        theStrip->setVisible(aShown);
        if (aShown)
            theStrip->raise();
    }
}

// The side strips run between the top and bottom ones, so no corner is covered twice. In a 100 by
// 80 window the top is 100 by 2 at y 0, the bottom 100 by 2 at y 78, and the sides are 2 by 76
// from y 2.
void TarvexFocusFrame::layOut()
{
    const int w = std::max(1, itsWindow->width()), h = std::max(1, itsWindow->height());
    // A window thinner than the frame limits the thickness to its shorter side, and the lower
    // bounds of 1 keep every strip's size positive.
    const int t = std::min(kWidth, std::min(w, h));
    itsStrips[0]->setGeometry(0, 0, w, t);  // top
    itsStrips[1]->setGeometry(0, h - t, w, t);  // bottom
    itsStrips[2]->setGeometry(0, t, t, std::max(1, h - 2 * t));  // left
    itsStrips[3]->setGeometry(w - t, t, t, std::max(1, h - 2 * t));  // right
}

namespace {

// Undoes the sRGB transfer curve for a channel from 0 to 1: 0.5 becomes about 0.214.
double Linear(double aChannel)
{
    return aChannel <= 0.04045 ? aChannel / 12.92 : std::pow((aChannel + 0.055) / 1.055, 2.4);
}

double RelativeLuminance(const QColor &aColor)
{
    // The weights add up to 1, so white gives 1 and black 0.
    return 0.2126 * Linear(aColor.redF()) + 0.7152 * Linear(aColor.greenF())
        + 0.0722 * Linear(aColor.blueF());
}

}  // namespace

double TarvexFocusFrame::ContrastRatio(const QColor &aColor, const QColor &anOther)
{
    const double a = RelativeLuminance(aColor), b = RelativeLuminance(anOther);
    // The order of the two colours does not matter. White and black give 1.05 / 0.05 = 21, equal
    // colours 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

QColor TarvexFocusFrame::ContrastingColor(
    const QColor &aColor, std::initializer_list<QColor> aBackgrounds, double aRatio)
{
    QColor theColor = aColor.toRgb();
    // Each pass scales all three channels by 0.85, which darkens the colour but keeps their
    // proportions. White on white at a ratio of 4.5 takes five passes: at 0.522 the ratio is about
    // 3.7, at 0.444 about 4.9. After 40 passes some 0.15% of the start is left, so black takes
    // over. An empty list returns the colour as it came.
    for (int i = 0; i < 40; i++) {
        bool theAllPass = true;
        for (const QColor &theBackground : aBackgrounds)
            theAllPass = theAllPass && ContrastRatio(theColor, theBackground) >= aRatio;
        if (theAllPass)
            return theColor;
        theColor = QColor::fromRgbF(
            theColor.redF() * 0.85f, theColor.greenF() * 0.85f, theColor.blueF() * 0.85f);
    }
    return QColor(Qt::black);
}

// Watches the control for the keyboard's arrival and the mouse.
class TarvexFocusRing::Watcher : public QObject {
public:
    explicit Watcher(TarvexFocusRing *aRing)
        : QObject(aRing)
        , itsRing(aRing)
    {
    }

protected:
    // Only observes: the base class returns false, so the control still receives the event. Qt
    // moves the focus before it sends FocusIn or FocusOut, so hasFocus() in followControl()
    // already gives the new state.
    bool eventFilter(QObject *anObject, QEvent *anEvent) override
    {
        switch (anEvent->type()) {
            case QEvent::FocusIn: {
                const Qt::FocusReason theReason = static_cast<QFocusEvent *>(anEvent)->reason();
                // Other reasons, such as the window becoming active again, leave the flag as it
                // was.
                if (theReason == Qt::TabFocusReason || theReason == Qt::BacktabFocusReason
                    || theReason == Qt::ShortcutFocusReason)
                    itsRing->itsKeyboardIsInUse = true;
                else if (theReason == Qt::MouseFocusReason)
                    itsRing->itsKeyboardIsInUse = false;
                break;
            }
            case QEvent::FocusOut: {
                // A menu or another window takes the keyboard for a while: the
                // ring comes back with it.
                const Qt::FocusReason theReason = static_cast<QFocusEvent *>(anEvent)->reason();
                if (theReason != Qt::ActiveWindowFocusReason && theReason != Qt::PopupFocusReason)
                    itsRing->itsKeyboardIsInUse = false;
                break;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                itsRing->itsKeyboardIsInUse = false;
                // The style's own focus marks follow the window's last Tab;
                // with the hand on the mouse they go as well.
                if (QWidget *theWindow =
                        itsRing->itsControl ? itsRing->itsControl->window() : nullptr)
                    theWindow->setAttribute(Qt::WA_KeyboardFocusChange, false);
                break;
            case QEvent::KeyPress:
                // A key pressed after a click brings the ring back without the focus having to
                // move.
                itsRing->itsKeyboardIsInUse = true;
                break;
            default:
                return QObject::eventFilter(anObject, anEvent);
        }
        itsRing->followControl();
        return QObject::eventFilter(anObject, anEvent);
    }

private:
    TarvexFocusRing *itsRing;
};

TarvexFocusRing::TarvexFocusRing(QWidget *aControl)
    : QFocusFrame(aControl->parentWidget())
    , itsControl(aControl)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The watcher is the ring's child and goes with it. The control may go first: itsControl is a
    // QPointer and then turns null.
    aControl->installEventFilter(new Watcher(this));
}

QColor TarvexFocusRing::ColorFor(const QPalette &aPalette)
{
    // The panel beside the ring and the control's own edge within it.
    const QColor theWindow = aPalette.color(QPalette::Active, QPalette::Window);
    return TarvexFocusFrame::ContrastingColor(aPalette.color(QPalette::Active, QPalette::Highlight),
        {theWindow, theWindow.darker(140), aPalette.color(QPalette::Active, QPalette::Button)},
        4.5);
}

void TarvexFocusRing::followControl()
{
    const bool theRinging = itsControl != nullptr && itsControl->hasFocus() && itsKeyboardIsInUse;
    // Nothing to do unless the state changes, so the colour is picked once each time the ring
    // appears, and a new palette shows the next time.
    if (theRinging == isRinging())
        return;
    if (theRinging) {
        itsColor = ColorFor(itsControl->palette());
        setWidget(itsControl);  // shows the frame around it
        raise();
    } else {
        setWidget(nullptr);  // hides it
    }
}

void TarvexFocusRing::resizeEvent(QResizeEvent *anEvent)
{
    QFocusFrame::resizeEvent(anEvent);
    const QRect theOuter = rect();
    // Cuts the middle out, leaving a band kWidth wide: a 40 by 20 ring gets a 36 by 16 hole. The
    // mask does not grow with the widget, so each resize builds it anew.
    setMask(QRegion(theOuter) - QRegion(theOuter.adjusted(kWidth, kWidth, -kWidth, -kWidth)));
}

void TarvexFocusRing::paintEvent(QPaintEvent *)
{
    QPainter thePainter(this);
    const QRect theOuter = rect();
    thePainter.fillRect(QRect(0, 0, theOuter.width(), kWidth), itsColor);
    thePainter.fillRect(QRect(0, theOuter.height() - kWidth, theOuter.width(), kWidth), itsColor);
    thePainter.fillRect(QRect(0, 0, kWidth, theOuter.height()), itsColor);
    thePainter.fillRect(QRect(theOuter.width() - kWidth, 0, kWidth, theOuter.height()), itsColor);
}
