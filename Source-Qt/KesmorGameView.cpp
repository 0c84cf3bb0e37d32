// SPDX-License-Identifier: GPL-3.0-or-later
#include "KesmorGameView.h"

#include "KesmorMouse.h"

#include <QMouseEvent>

KesmorGameView::KesmorGameView(std::shared_ptr<TarvexModel> aModel)
    : TarvexViewQt(std::move(aModel), true, true, true, false, false)
{
}

MouseLocation KesmorGameView::mouseLocation(const QMouseEvent *anEvent) const
{
    QPointF thePoint = anEvent->position();
    MouseLocation theLocation;
    theLocation.itsX = (float)thePoint.x();
    theLocation.itsY = (float)(height() - thePoint.y());
    theLocation.itsViewWidth = (float)width();
    theLocation.itsViewHeight = (float)height();
    return theLocation;
}

void KesmorGameView::mousePressEvent(QMouseEvent *anEvent)
{
    if (anEvent->button() != Qt::LeftButton)
        return;
    ModelData *md = nullptr;
    itsModel->lockModelData(&md);
    HandleMouseDown(md, mouseLocation(anEvent), CurrentTime());
    itsModel->unlockModelData(&md);
}

void KesmorGameView::mouseMoveEvent(QMouseEvent *anEvent)
{
    if (!(anEvent->buttons() & Qt::LeftButton))
        return;  // a drag, not a hover
    ModelData *md = nullptr;
    itsModel->lockModelData(&md);
    HandleMouseDragged(md, mouseLocation(anEvent), CurrentTime());
    itsModel->unlockModelData(&md);
}

void KesmorGameView::mouseReleaseEvent(QMouseEvent *anEvent)
{
    if (anEvent->button() != Qt::LeftButton)
        return;
    ModelData *md = nullptr;
    itsModel->lockModelData(&md);
    HandleMouseUp(md);
    itsModel->unlockModelData(&md);
}
