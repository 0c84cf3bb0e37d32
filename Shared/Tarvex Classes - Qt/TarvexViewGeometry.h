// SPDX-License-Identifier: GPL-3.0-or-later
// Frames as the game's layout describes them, with y growing upwards from
// the parent's lower-left corner, and the one conversion to Qt's geometry
// (y growing downwards from the top-left corner).
#pragma once

#include <QRect>
#include <QWidget>

#include <vector>

struct TarvexRect {
    double itsX, itsY, itsWidth, itsHeight;
};

// The Qt geometry of aFrame inside a parent aParentHeight high. Fractions are
// rounded at the edges, so neighbours that share an edge stay flush.
QRect QtGeometryFromFrame(const TarvexRect &aFrame, double aParentHeight);

// A plain view whose children keep their distance from its top edge and
// stretch with its width (flexible width and flexible bottom margin).
class TarvexAutoresizingView : public QWidget {
public:
    explicit TarvexAutoresizingView(QWidget *aParent = nullptr);

    // Places aChild at aFrame for the view's current size and keeps it there.
    void addAutoresizingChild(QWidget *aChild, const TarvexRect &aFrame);

protected:
    void resizeEvent(QResizeEvent *anEvent) override;

private:
    struct Child {
        QWidget *itsWidget;
        QRect itsGeometry;  // at the reference width
        int itsReferenceWidth;
    };
    std::vector<Child> itsChildren;
};
