// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexFocusFrame.h"

#include <QPainter>

#include <algorithm>

// One edge of the frame, filled with the frame's colour.
class TarvexFocusFrame::Strip : public QRasterWindow {
public:
    Strip(QWindow *aParent, const QColor &aColor)
        : QRasterWindow(aParent)
        , itsColor(aColor)
    {
        // Input falls through to the window beneath, so a click on an edge still reaches it.
        setFlag(Qt::WindowTransparentForInput);
    }
    void setColor(const QColor &aColor)
    {
        itsColor = aColor;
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

// The strips start hidden and with an invalid colour, so setColor belongs before the first
// setShown(true). Each strip is a child of aWindow but owned here, so the frame must be destroyed
// before the window deletes its children.
TarvexFocusFrame::TarvexFocusFrame(QWindow *aWindow)
    : itsWindow(aWindow)
{
    for (std::unique_ptr<Strip> &theStrip : itsStrips)
        theStrip.reset(new Strip(itsWindow, itsColor));
    layOut();
}

// Defined here because Strip is incomplete in the header, where unique_ptr could not delete it.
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
    // Placed before they are shown, so the strips do not appear at an outdated size.
    layOut();
    for (std::unique_ptr<Strip> &theStrip : itsStrips) {
        theStrip->setVisible(aShown);
        if (aShown)
            theStrip->raise();
    }
}

void TarvexFocusFrame::layOut()
{
    const int w = std::max(1, itsWindow->width()), h = std::max(1, itsWindow->height());
    // A window thinner than kWidth gets a thinner frame: a height of 1 gives t = 1.
    const int t = std::min(kWidth, std::min(w, h));
    itsStrips[0]->setGeometry(0, 0, w, t);  // top
    itsStrips[1]->setGeometry(0, h - t, w, t);  // bottom
    // The sides leave the corners to the top and bottom strips. For 100 by 50, t is 2 and each
    // side runs from y = 2 for 46 points. A height of 2 would give -2, hence the minimum of 1.
    itsStrips[2]->setGeometry(0, t, t, std::max(1, h - 2 * t));  // left
    itsStrips[3]->setGeometry(w - t, t, t, std::max(1, h - 2 * t));  // right
}
