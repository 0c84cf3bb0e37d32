// SPDX-License-Identifier: GPL-3.0-or-later
// Slider motion along the maze's edges, and the 4D shear.
//
// The ball moves only along edges. From a node, the edge whose picture on the
// screen best follows the mouse is chosen; on an edge, the ball follows the
// component of the mouse's motion along the edge's picture.
#include "KesmorSlider.h"

#include "KesmorProgress.h"

#include "KesmorFrameMatrices.h"
#include "TarvexFailures.h"
#include "TarvexMatrices.h"
#include "TarvexRotations.h"

#include <cmath>

namespace {

// Below this length in the screen plane a motion from a node is too small to
// tell which edge the player means; it is kept and added to the next one.
const double kDragThreshold = 0.09375;

}  // namespace

void GetSliderPosition(ModelData *md, Vector4 *aPosition)
{
    const SliderPosition &theSlider = md->itsSlider;
    const MazePoint &p = theSlider.itsNode;
    const bool theOnEdge = theSlider.itsPlacement == SliderOnEdge;

    double theW = p.w;
    if (theOnEdge && theSlider.itsDirection == 3)
        theW = (float)p.w + theSlider.itsDistance;
    const double s = GetScaled4DShear(md->itsMazeSize, md->its4DShear, theW);

    double theCoordinates[3] = {p.x + s, p.y + s, p.z + s};
    if (theOnEdge && theSlider.itsDirection < 3)
        theCoordinates[theSlider.itsDirection] += theSlider.itsDistance;

    *aPosition = {theCoordinates[0], theCoordinates[1], theCoordinates[2], 1.0};
}

void DragSliderFromNode(ModelData *md, const Vector4 *aMousePoint)
{
    SliderPosition &theSlider = md->itsSlider;
    if (theSlider.itsPlacement == SliderOnEdge) {
        DragSliderAlongEdge(md, aMousePoint);
        return;
    }
    if (theSlider.itsPlacement != SliderAtNode)
        return;

    Vector4 theMotion;
    SubtractVector4(aMousePoint, &md->itsGestures.itsPrevDragPoint, &theMotion);
    if (Length3D(&theMotion) <= kDragThreshold)
        return;

    if (md->itsMazeSize < 2)
        AssertionFailure(__FILE__, __LINE__, "DragSliderFromNode", "Maze size must be at least 2");

    unsigned int theDirection = 0;
    bool theForward = false;
    if (!ChooseSliderEdge(md, theMotion.x, theMotion.y, &theDirection, &theForward))
        return;
    if (!PutSliderOnEdge(&theSlider, theDirection, theForward))
        AssertionFailure(__FILE__, __LINE__, "DragSliderFromNode",
            "Internal error:  maze contains invalid inbound edge");

    // The motion that chose the edge also moves the ball along it.
    DragSliderAlongEdge(md, aMousePoint);
}

void GetSliderScreenDirections(ModelData *md, double aDirections[4][2])
{
    Vector4 theGridPoint;
    GetSliderPosition(md, &theGridPoint);

    Matrix4 R;
    MakeMatrixFromIsometry(GeometrySpherical, &md->itsOrientation, R);
    const double theGrid[3] = {theGridPoint.x, theGridPoint.y, theGridPoint.z};
    Vector4 v;
    GridToView(md->itsMazeSize, R, theGrid, &v);
    const double theDepth = GetEyeDepth(&v);
    const double f = GetFramePlaneScale(theDepth);
    const double g = -f / theDepth;

    // J: the derivative of the projection onto the screen plane at v.
    const Matrix4 J = {
        {f, 0.0, 0.0, 0.0}, {0.0, f, 0.0, 0.0}, {g * v.x, g * v.y, 0.0, 0.0}, {0.0, 0.0, 0.0, 0.0}};
    // E: a step in each of the four maze directions, in maze space.
    const Matrix4 E = {{1.0, 0.0, 0.0, 0.0}, {0.0, 1.0, 0.0, 0.0}, {0.0, 0.0, 1.0, 0.0},
        {kUnitDiagonal, kUnitDiagonal, kUnitDiagonal, 0.0}};
    Matrix4 S;
    MultiplyMatrices(E, R, S);
    MultiplyMatrices(S, J, S);
    for (int d = 0; d < 4; d++) {
        const double theLength = std::sqrt(S[d][0] * S[d][0] + S[d][1] * S[d][1]);
        if (theLength > 0.0) {
            S[d][0] /= theLength;
            S[d][1] /= theLength;
        }
        aDirections[d][0] = S[d][0];
        aDirections[d][1] = S[d][1];
    }
}

bool ChooseSliderEdge(
    ModelData *md, double aMotionX, double aMotionY, unsigned int *aDirection, bool *aForward)
{
    double S[4][2];
    GetSliderScreenDirections(md, S);

    // Strictly greater only: among equal values the lower direction, and
    // within a direction forward, wins.
    const MazePoint &p = md->itsSlider.itsNode;
    const MazeNode &theNode = md->itsNodes[p.x][p.y][p.z][p.w];
    double theBest = 0.0;
    int theDirection = -1;
    bool theForward = false;
    for (int d = 0; d < 4; d++) {
        const double t = aMotionX * S[d][0] + aMotionY * S[d][1];
        if (theNode.itsOutbound[d] && t > theBest) {
            theDirection = d;
            theForward = true;
            theBest = t;
        } else if (theNode.itsInbound[d] && -t > theBest) {
            theDirection = d;
            theForward = false;
            theBest = -t;
        }
    }
    if (theDirection < 0)
        return false;
    *aDirection = (unsigned int)theDirection;
    *aForward = theForward;
    return true;
}

bool PutSliderOnEdge(SliderPosition *aSlider, unsigned int aDirection, bool aForward)
{
    if (aForward) {
        aSlider->itsDistance = 0.0f;
    } else {
        uint8_t &theCoordinate = MazePointCoordinate(aSlider->itsNode, aDirection);
        if (theCoordinate == 0)
            return false;
        theCoordinate--;
        aSlider->itsDistance = 1.0f;
    }
    aSlider->itsPlacement = SliderOnEdge;
    aSlider->itsDirection = (uint8_t)aDirection;
    return true;
}

void DragSliderAlongEdge(ModelData *md, const Vector4 *aMousePoint)
{
    const unsigned int n = md->itsMazeSize;
    if (n < 2)
        AssertionFailure(__FILE__, __LINE__, "DragSliderAlongEdge", "Maze size must be at least 2");

    Vector4 theMotion;
    SubtractVector4(aMousePoint, &md->itsGestures.itsPrevDragPoint, &theMotion);
    CopyVector4(&md->itsGestures.itsPrevDragPoint, aMousePoint);

    SliderPosition &theSlider = md->itsSlider;
    const MazePoint &p = theSlider.itsNode;
    const unsigned int theDirection = theSlider.itsDirection;

    double A[3] = {(double)p.x, (double)p.y, (double)p.z};
    double B[3] = {A[0], A[1], A[2]};
    if (theDirection < 3)
        B[theDirection] += 1.0;
    const double sA = GetScaled4DShear(n, md->its4DShear, p.w);
    const double sB = theDirection == 3 ? GetScaled4DShear(n, md->its4DShear, p.w + 1.0) : sA;
    for (int k = 0; k < 3; k++) {
        A[k] += sA;
        B[k] += sB;
    }

    Matrix4 R;
    MakeMatrixFromIsometry(GeometrySpherical, &md->itsOrientation, R);
    Vector4 theViewA, theViewB;
    GridToView(n, R, A, &theViewA);
    GridToView(n, R, B, &theViewB);
    const double theDepthA = GetEyeDepth(&theViewA);
    const double theDepthB = GetEyeDepth(&theViewB);
    if (theDepthA <= 0.0 || theDepthB <= 0.0)
        return;  // an end behind the eye has no picture to follow

    const double fA = GetFramePlaneScale(theDepthA), fB = GetFramePlaneScale(theDepthB);
    const double ax = fA * theViewA.x, ay = fA * theViewA.y;
    const double bx = fB * theViewB.x, by = fB * theViewB.y;
    const double ex = bx - ax, ey = by - ay;
    const double L = std::sqrt(ex * ex + ey * ey);
    if (L < 0.001)
        return;  // seen end-on: no screen direction to follow

    theSlider.itsDistance =
        (float)((double)theSlider.itsDistance + (theMotion.x * ex / L + theMotion.y * ey / L) / L);

    // A ball pushed to or past an end stops on that node; the rest of the
    // motion is dropped, and the next event starts from the node.
    SnapSliderToNode(&theSlider, n, 0.0);
    NoteBallPlace(md);
}

void SnapSliderToNode(SliderPosition *aSlider, unsigned int aMazeSize, double aTolerance)
{
    if (aSlider->itsPlacement != SliderOnEdge)
        return;

    const double d = aSlider->itsDistance;
    if (d <= aTolerance) {
        // the ball goes to itsNode
    } else if (d >= 1.0 - aTolerance) {
        uint8_t &theCoordinate = MazePointCoordinate(aSlider->itsNode, aSlider->itsDirection);
        if ((int)theCoordinate > (int)aMazeSize - 2)
            AssertionFailure(__FILE__, __LINE__, "SnapSliderToNode",
                "Internal error:  maze contains invalid outbound edge");
        theCoordinate++;
    } else {
        return;
    }

    aSlider->itsPlacement = SliderAtNode;
    aSlider->itsDirection = 0;
    aSlider->itsDistance = 0.0f;
}

void ReleaseSlider(ModelData *md)
{
    if (md->itsSlider.itsPlacement == SliderOnEdge)
        SnapSliderToNode(&md->itsSlider, md->itsMazeSize, 0.125);

    NoteBallPlace(md);
    // Only here: passing through the goal during a drag does not count.
    SolveIfBallIsOnGoal(md);
}

void Set4DShearFactor(ModelData *md, double aFactor)
{
    // Written so that a value that is not a number fails the test too.
    if (aFactor >= kMinShearFactor && aFactor <= kMaxShearFactor) {
        md->its4DShearFactor = aFactor;
        md->its4DShear = aFactor * md->itsTrackRadius;
        md->itsRedrawNeeded = true;
    }
}
