// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse gestures: pressing on the ball grabs it and dragging moves it
// along the tracks; pressing elsewhere turns the maze like a trackball, with
// inertia on release and a snap onto a nearby axis-aligned orientation.
//
// The mouse's points are view points on the frame plane; the spaces and the
// camera are those of KesmorFrameMatrices.h.
//
// All handlers run with the model data locked; they never draw, they only
// set itsRedrawNeeded.
#pragma once

#include "KesmorModelData.h"

typedef struct {
    float itsX;  // points from the view's left edge
    float itsY;  // points from the view's bottom edge, upwards
    float itsViewWidth;  // the view's bounds
    float itsViewHeight;
} MouseLocation;

// A line through the eye and the mouse's point on the frame plane, in the
// maze's grid coordinates (the rotation undone, nodes at 0..n−1).
typedef struct {
    double itsNearPoint[3];  // the eye
    double itsFarPoint[3];  // the mouse's point on the frame plane
} HitTestRay;

void HandleMouseDown(ModelData *md, MouseLocation aLocation, double aTime);
void HandleMouseDragged(ModelData *md, MouseLocation aLocation, double aTime);
void HandleMouseUp(ModelData *md);

// (x, y, kFramePlaneZ, 1) in view space.
Vector4 MouseLocationToViewPoint(MouseLocation aLocation);
// aViewPoint must lie on the frame plane (z = kFramePlaneZ, w = 1).
HitTestRay MakeHitTestRay(ModelData *md, Vector4 aViewPoint);
// The view point on a trackball of radius kHalfShortSide about the view's
// centre, scaled to the unit sphere; outside the ball's circle, the nearest rim point.
Vector4 GetTrackballPoint(Vector4 aViewPoint);
