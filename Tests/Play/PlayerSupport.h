// SPDX-License-Identifier: GPL-3.0-or-later
// A player at the mouse, for the tests: where the renderer's camera shows a
// grid point in an 800 × 600 view, a recorder of the sounds the game asks for,
// and the gestures themselves.
#pragma once

#include "KesmorFrameMatrices.h"
#include "KesmorMaze.h"
#include "KesmorMouse.h"
#include "KesmorSlider.h"
#include "MazeWalk.h"
#include "SoundRecorder.h"
#include "TarvexMatrices.h"
#include "TarvexSound.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

const float kViewWidth = 800.0f;
const float kViewHeight = 600.0f;

struct ScreenPoint {
    double x, y;  // points from the view's lower-left corner
};

inline std::string NodeText(const MazePoint &p)
{
    return "(" + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ","
        + std::to_string(p.w) + ")";
}

// Where the renderer places a node's sphere, in grid coordinates.
inline Vector4 NodeGridPoint(const ModelData *md, const MazePoint &p)
{
    double s = GetScaled4DShear(md->itsMazeSize, md->its4DShear, p.w);
    return {p.x + s, p.y + s, p.z + s, 1.0};
}

// A grid point as the renderer's matrices put it into view-aligned coordinates
// (before the projection): eye at (0, 0, −6).
inline Vector4 ViewAlignedPoint(const ModelData *md, const Vector4 &aGridPoint)
{
    GraphicsDataGL theScratch {};
    SetUpFrameMatrices(md, &theScratch, (unsigned int)kViewWidth, (unsigned int)kViewHeight);
    Vector4 v;
    RowVectorTimesMatrix(&aGridPoint, theScratch.itsViewPlacement, &v);
    RowVectorTimesMatrix(&v, theScratch.itsOrientationMatrix, &v);
    return v;
}

// The pixel of the view where the renderer draws a grid point.
inline ScreenPoint PictureOf(ModelData *md, const Vector4 &aGridPoint)
{
    Vector4 v = ViewAlignedPoint(md, aGridPoint);
    Matrix4 theProjection;
    MakeFrameProjection((unsigned int)kViewWidth, (unsigned int)kViewHeight, theProjection);
    Vector4 theClip;
    RowVectorTimesMatrix(&v, theProjection, &theClip);
    return {(theClip.x / theClip.w + 1.0) * 0.5 * kViewWidth,
        (theClip.y / theClip.w + 1.0) * 0.5 * kViewHeight};
}

inline ScreenPoint PictureOfNode(ModelData *md, const MazePoint &p)
{
    return PictureOf(md, NodeGridPoint(md, p));
}

inline ScreenPoint PictureOfBall(ModelData *md)
{
    Vector4 theBall;
    GetSliderPosition(md, &theBall);
    return PictureOf(md, theBall);
}

inline MouseLocation At(double x, double y)
{
    return {(float)x, (float)y, kViewWidth, kViewHeight};
}

inline MouseLocation At(const ScreenPoint &p)
{
    return At(p.x, p.y);
}

// A model with a maze made from a known generator, turned to a view where no
// edge is seen end-on, and not spinning.
inline std::unique_ptr<ModelData> MakeMaze(unsigned int aMazeSize, unsigned int aSeed)
{
    std::unique_ptr<ModelData> md(new ModelData);
    SetUpModelData(md.get());
    srandom(aSeed);
    ResetMaze(md.get(), aMazeSize);
    double a = 0.93, b = 0.17, c = 0.29, d = -0.14;
    double theLength = std::sqrt(a * a + b * b + c * c + d * d);
    md->itsOrientation = {a / theLength, b / theLength, c / theLength, d / theLength};
    md->itsAngularVelocity = {0.0, 0.0, 0.0};
    return md;
}

// MakeMaze's 3 × 3 × 3 × 3 model with every edge taken away and the goal at
// the origin, for a test that lays the edges it needs itself.
inline std::unique_ptr<ModelData> MakeMazeWithoutEdges()
{
    std::unique_ptr<ModelData> md = MakeMaze(3, 1);
    for (auto &theX : md->itsNodes)
        for (auto &theY : theX)
            for (auto &theZ : theY)
                for (MazeNode &theNode : theZ)
                    theNode = MazeNode {};
    md->itsGoal = {0, 0, 0, 0};
    return md;
}

// The edge from aLower along direction d, in both nodes' records.
inline void AddMazeEdge(ModelData *md, MazePoint aLower, int d)
{
    MazePoint theUpper = aLower;
    NodeCoordinate(theUpper, d)++;
    md->itsNodes[aLower.x][aLower.y][aLower.z][aLower.w].itsOutbound[d] = true;
    md->itsNodes[theUpper.x][theUpper.y][theUpper.z][theUpper.w].itsInbound[d] = true;
}

// The gestures, with the time stamps a player's events would carry.
class Player {
public:
    explicit Player(ModelData *md)
        : md(md)
    {
    }

    void Press(const ScreenPoint &p) { HandleMouseDown(md, At(p), itsTime); }
    void MoveTo(const ScreenPoint &p)
    {
        itsTime += 1.0 / 60.0;
        HandleMouseDragged(md, At(p), itsTime);
    }
    void Release() { HandleMouseUp(md); }

    // Presses on the ball and moves the mouse in small steps along the
    // picture of the edge towards aTarget's picture and on, watching the ball,
    // until the ball sits on aTarget; then lets go. False if it never got there.
    bool DragBallTo(const MazePoint &aTarget)
    {
        const ScreenPoint a = PictureOfBall(md);
        const ScreenPoint b = PictureOfNode(md, aTarget);
        const double ex = b.x - a.x, ey = b.y - a.y;
        const double theLength = std::sqrt(ex * ex + ey * ey);
        const double theStep = 2.0;  // points
        Press(a);
        bool theArrived = false;
        for (int i = 1; i * theStep < theLength + 60.0 && !theArrived; i++) {
            double t = i * theStep / theLength;
            MoveTo({a.x + t * ex, a.y + t * ey});
            theArrived = md->itsSlider.itsPlacement == SliderAtNode
                && SameNode(md->itsSlider.itsNode, aTarget);
        }
        Release();
        return theArrived;
    }

    double itsTime = 1000.0;

private:
    ModelData *md;
};
