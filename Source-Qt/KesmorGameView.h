// SPDX-License-Identifier: GPL-3.0-or-later
// The game's view: draws the maze and turns the mouse into ball drags and
// trackball turns.
#pragma once

#include "KesmorMouse.h"
#include "TarvexViewQt.h"

class KesmorGameView : public TarvexViewQt {
    Q_OBJECT
public:
    // Opaque, with a depth buffer and multisampling; no stereo, no stencil.
    explicit KesmorGameView(std::shared_ptr<TarvexModel> aModel);

    // The mouse event's place in the view (points, y upwards) and the view's size.
    MouseLocation mouseLocation(const QMouseEvent *anEvent) const;

protected:
    ErrorText renderImageToBuffer(ModelData *md, bool aDepthBufferWanted, uint32_t aWidth,
        uint32_t aHeight, uint8_t *aBuffer) override;
    void mousePressEvent(QMouseEvent *anEvent) override;
    void mouseMoveEvent(QMouseEvent *anEvent) override;
    void mouseReleaseEvent(QMouseEvent *anEvent) override;
};
