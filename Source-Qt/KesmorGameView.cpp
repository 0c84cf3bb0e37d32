// SPDX-License-Identifier: GPL-3.0-or-later
#include "KesmorGameView.h"

#include "KesmorCapture.h"
#include "KesmorModelData.h"
#include "KesmorMouse.h"
#include "TarvexImage.h"

#include <QMouseEvent>

KesmorGameView::KesmorGameView(std::shared_ptr<TarvexModel> aModel)
    : TarvexViewQt(std::move(aModel), true, true, true, false, false)
{
}

ErrorText KesmorGameView::renderImageToBuffer(
    ModelData *md, bool aDepthBufferWanted, uint32_t aWidth, uint32_t aHeight, uint8_t *aBuffer)
{
    // RenderFrame in strips when the picture is large.
    return RenderFrameToBuffer(md, aDepthBufferWanted, aWidth, aHeight, aBuffer);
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
    ModelDataLock theModelData(*itsModel);
    HandleMouseDown(theModelData.get(), mouseLocation(anEvent), CurrentTime());
}

void KesmorGameView::mouseMoveEvent(QMouseEvent *anEvent)
{
    if (!(anEvent->buttons() & Qt::LeftButton))
        return;  // a drag, not a hover
    ModelDataLock theModelData(*itsModel);
    HandleMouseDragged(theModelData.get(), mouseLocation(anEvent), CurrentTime());
}

void KesmorGameView::mouseReleaseEvent(QMouseEvent *anEvent)
{
    if (anEvent->button() != Qt::LeftButton)
        return;
    ModelDataLock theModelData(*itsModel);
    HandleMouseUp(theModelData.get());
}
