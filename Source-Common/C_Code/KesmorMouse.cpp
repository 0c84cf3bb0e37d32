// SPDX-License-Identifier: GPL-3.0-or-later
// The mouse gestures: grabbing and dragging the ball, turning the maze as a
// trackball, and what a turning drag leaves behind when it ends.
#include "KesmorMouse.h"

#include "KesmorAnimations.h"
#include "KesmorFrameMatrices.h"
#include "KesmorKeyboard.h"
#include "KesmorSlider.h"
#include "TarvexFailures.h"
#include "TarvexMatrices.h"
#include "TarvexRotations.h"

#include <cmath>

namespace {

// Faster spins than this (4 radians per second) are hard to follow.
const double kMaxDragVelocity = 2.0;

// cos of half of about 5.1 degrees: closer than this to an axis-aligned
// orientation, a turning drag ends exactly on it.
const double kSnapScore = 0.999;

}  // namespace

Vector4 MouseLocationToViewPoint(MouseLocation aLocation)
{
    return ScreenToViewPoint(
        aLocation.itsX, aLocation.itsY, aLocation.itsViewWidth, aLocation.itsViewHeight);
}

HitTestRay MakeHitTestRay(ModelData *md, Vector4 aViewPoint)
{
    if (aViewPoint.z != kFramePlaneZ)
        AssertionFailure(__FILE__, __LINE__, "MakeHitTestRay", "Internal error 1");
    if (aViewPoint.w != 1.0)
        AssertionFailure(__FILE__, __LINE__, "MakeHitTestRay", "Internal error 2");

    const Vector4 theEye = {0.0, 0.0, -kEyeDistance, 1.0};
    const Vector4 theFramePoint = {aViewPoint.x, aViewPoint.y, aViewPoint.z, 1.0};

    Matrix4 R, theInverse;
    MakeMatrixFromIsometry(GeometrySpherical, &md->itsOrientation, R);
    InvertIsometryMatrix(R, theInverse);

    HitTestRay theRay;
    ViewToGrid(md->itsMazeSize, theInverse, &theEye, theRay.itsNearPoint);
    ViewToGrid(md->itsMazeSize, theInverse, &theFramePoint, theRay.itsFarPoint);
    return theRay;
}

Vector4 GetTrackballPoint(Vector4 aViewPoint)
{
    // The trackball fills the view's shorter side.
    const double u = aViewPoint.x / kHalfShortSide;
    const double v = aViewPoint.y / kHalfShortSide;
    const double rho = std::sqrt(u * u + v * v);
    if (rho < 1.0)
        return {u, v, -std::sqrt(1.0 - rho * rho), 1.0};  // the hemisphere facing the viewer
    return {u / rho, v / rho, 0.0, 1.0};
}

namespace {

// The whole line through the eye and the mouse's point counts, so the test
// needs no notion of which side of the eye the ball lies.
bool RayHitsSlider(ModelData *md, const HitTestRay &aRay)
{
    Vector4 theCentre;
    GetSliderPosition(md, &theCentre);
    const double s[3] = {theCentre.x, theCentre.y, theCentre.z};
    const double r = md->itsSliderRadius;

    double AD = 0.0, DD = 0.0, AA = 0.0;
    for (int k = 0; k < 3; k++) {
        const double A = aRay.itsNearPoint[k] - s[k];
        const double D = aRay.itsFarPoint[k] - aRay.itsNearPoint[k];
        AD += A * D;
        DD += D * D;
        AA += A * A;
    }
    const double theDiscriminant = (2.0 * AD) * (2.0 * AD) - 4.0 * DD * (AA - r * r);
    return theDiscriminant >= 0.0;  // a tangent line counts
}

}  // namespace

void HandleMouseDown(ModelData *md, MouseLocation aLocation, double aTime)
{
    FinishKeyboardMotion(md);  // the hand takes over from the keys
    md->itsGestures.itsDragInProgress = true;
    const Vector4 p = MouseLocationToViewPoint(aLocation);
    md->itsGestures.itsPrevDragPoint = p;
    md->itsGestures.itsPrevDragTime = aTime;
    md->itsAngularVelocity = {0.0, 0.0, 0.0};  // a touch stops the spin at once
    md->itsSpinIsTheStartingOne = false;

    bool theHit = false;
    if (md->itsMazeSize >= 2) {
        const HitTestRay theRay = MakeHitTestRay(md, p);
        // A solved maze's ball can no longer be grabbed.
        theHit = !md->itsMazeIsSolved && RayHitsSlider(md, theRay);
    }

    if (theHit) {
        SimulationSliderGrabbed(md);
        md->itsGestures.itsDragType = DragSlider;
    } else {
        md->itsGestures.itsDragVelocity = {0.0, 0.0, 0.0};
        md->itsGestures.itsDragType = DragRotate;
    }
    md->itsRedrawNeeded = true;
}

void HandleMouseDragged(ModelData *md, MouseLocation aLocation, double aTime)
{
    if (!md->itsGestures.itsDragInProgress)
        return;

    const Vector4 p = MouseLocationToViewPoint(aLocation);
    const double dt = aTime - md->itsGestures.itsPrevDragTime;
    md->itsGestures.itsPrevDragTime = aTime;
    if (dt <= 0.0)
        return;  // no velocity can be measured from it

    switch (md->itsGestures.itsDragType) {
        case DragSlider:
            DragSliderFromNode(md, &p);
            break;
        case DragRotate: {
            const Vector4 a = GetTrackballPoint(md->itsGestures.itsPrevDragPoint);
            const Vector4 b = GetTrackballPoint(p);
            Vector4 theAxis;
            CrossProduct(&a, &b, &theAxis);
            Negate3D(&theAxis);
            Normalize3D(&theAxis);  // zero when a and b are parallel
            const double h = SafeAcos(DotProduct3D(&a, &b)) / 2.0;

            // The turn that carries a onto b in view space (i about z, j about x, k about y).
            const double theSin = std::sin(h);
            const Isometry theDelta = {
                std::cos(h), theSin * theAxis.z, theSin * theAxis.x, theSin * theAxis.y};
            const double theRate = h / dt;
            md->itsGestures.itsDragVelocity = {
                theRate * theAxis.z, theRate * theAxis.x, theRate * theAxis.y};
            ComposeIsometries(
                GeometrySpherical, &md->itsOrientation, &theDelta, &md->itsOrientation);
            md->itsGestures.itsPrevDragPoint = p;
            break;
        }
        default:
            break;
    }
    md->itsRedrawNeeded = true;
}

void HandleMouseUp(ModelData *md)
{
    if (!md->itsGestures.itsDragInProgress)
        return;

    switch (md->itsGestures.itsDragType) {
        case DragSlider:
            ReleaseSlider(md);
            break;
        case DragRotate: {
            Vector3 &v = md->itsGestures.itsDragVelocity;
            const double theLength = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
            if (theLength > kMaxDragVelocity) {
                const double theFactor = kMaxDragVelocity / theLength;
                v = {v.x * theFactor, v.y * theFactor, v.z * theFactor};
            }

            Isometry theBest;
            const double theBestScore =
                FindNearestAxisAlignedOrientation(md->itsOrientation, &theBest);
            if (theBestScore > kSnapScore) {
                md->itsOrientation = theBest;
                md->itsAngularVelocity = {0.0, 0.0, 0.0};
            } else {
                md->itsAngularVelocity = md->itsInertia ? v : Vector3 {0.0, 0.0, 0.0};
            }
            break;
        }
        default:
            break;
    }

    md->itsGestures.itsDragInProgress = false;
    md->itsGestures.itsDragType = DragNone;
    md->itsRedrawNeeded = true;
}
