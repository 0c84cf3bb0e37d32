// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexViewGeometry.h"

#include <algorithm>
#include <cmath>

// Flips frames measured from the parent's bottom edge into Qt rectangles, and on each resize
// recomputes every child's width from the geometry and view width recorded when it was added.
QRect QtGeometryFromFrame(const TarvexRect &aFrame, double aParentHeight)
{
    double theTop = aParentHeight - (aFrame.itsY + aFrame.itsHeight);
    int theLeft = (int)std::lround(aFrame.itsX);
    // With x 0.4 and width 10.2 the edges round to 0 and 11, giving a width of 11, not 10.
    int theRight = (int)std::lround(aFrame.itsX + aFrame.itsWidth);
    int theTopEdge = (int)std::lround(theTop);
    int theBottomEdge = (int)std::lround(theTop + aFrame.itsHeight);
    return QRect(theLeft, theTopEdge, theRight - theLeft, theBottomEdge - theTopEdge);
}

TarvexAutoresizingView::TarvexAutoresizingView(QWidget *aParent)
    : QWidget(aParent)
{
}

void TarvexAutoresizingView::addAutoresizingChild(QWidget *aChild, const TarvexRect &aFrame)
{
    QRect theGeometry = QtGeometryFromFrame(aFrame, height());
    aChild->setParent(this);
    aChild->setGeometry(theGeometry);
    itsChildren.push_back({aChild, theGeometry, width()});
}

void TarvexAutoresizingView::resizeEvent(QResizeEvent *)
{
    for (const Child &theChild : itsChildren) {
        QRect theGeometry = theChild.itsGeometry;
        // Starting from the recorded width keeps the clamp reversible: a child 50 wide added at
        // view width 100 gets 0 at 40, and 50 again at 100.
        theGeometry.setWidth(
            std::max(0, theGeometry.width() + width() - theChild.itsReferenceWidth));
        theChild.itsWidget->setGeometry(theGeometry);
    }
}
