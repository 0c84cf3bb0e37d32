// SPDX-License-Identifier: GPL-3.0-or-later
// An independent model of what each pixel should show: the camera's ray
// through the pixel's centre, cast at ideal spheres, tubes and square frames
// placed where the game puts its objects, and the colour the light gives a
// surface with a known normal. The pictures are judged against this model,
// never against the renderer's own matrices or meshes.
//
// Everything is in frame coordinates (grid 0..n−1 onto −1..1, box walls at
// ±kBoxHalfWidth); the maze's rotation R takes a frame point p to the
// view-aligned point p·R. Only the camera's numbers come from the game
// (KesmorFrameMatrices.h): the eye, the frame plane and its span.
#pragma once

#include "KesmorFrameMatrices.h"
#include "KesmorModelData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

struct V3 {
    double x = 0, y = 0, z = 0;
};
inline V3 operator+(V3 a, V3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline V3 operator-(V3 a, V3 b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 operator*(double s, V3 a)
{
    return {s * a.x, s * a.y, s * a.z};
}
inline double Dot(V3 a, V3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline V3 Unit(V3 a)
{
    return (1.0 / std::sqrt(Dot(a, a))) * a;
}

// The light, fixed to the viewer, in view-aligned coordinates; the shaders
// dot these very vectors (not normalised) with the unit normal.
const V3 kTowardTheLight = {-0.27, 0.27, -0.92};
const V3 kHighlight = {-0.14, 0.14, -0.98};
constexpr double kAmbient = 0.3, kDiffuse = 0.7, kSpecular = 0.35, kShininess = 40.0;

// The lit colour of a surface of colour aBase whose unit normal, in
// view-aligned coordinates, is aNormal; components 0..1.
inline V3 LitColor(V3 aBase, V3 aNormal)
{
    const double d = std::max(Dot(aNormal, kTowardTheLight), 0.0);
    const double s = kSpecular * std::pow(std::max(Dot(aNormal, kHighlight), 0.0), kShininess);
    const double f = kAmbient + kDiffuse * d;
    return {std::min(aBase.x * f + s, 1.0), std::min(aBase.y * f + s, 1.0),
        std::min(aBase.z * f + s, 1.0)};
}

// The game's hue scale from its six key colours (0 red, 1/6 yellow, 2/6
// green, 3/6 cyan, 4/6 blue, 5/6 magenta), linear between them.
inline V3 HueKeyColor(double aHue)
{
    static const V3 kKeys[6] = {
        {1, 0, 0}, {0.875, 0.875, 0}, {0, 0.875, 0}, {0, 0.75, 0.75}, {0, 0, 1}, {0.875, 0, 0.875}};
    const double x = 6.0 * std::clamp(aHue, 0.0, 1.0);
    const unsigned int k = (unsigned int)std::floor(x);
    const double f = x - k;
    return (1.0 - f) * kKeys[k % 6] + f * kKeys[(k + 1) % 6];
}

// The camera of a W × H picture, with the maze's rotation R (frame to view).
struct SceneCamera {
    unsigned int itsWidth, itsHeight;
    Matrix4 itsRotation;

    V3 FrameToView(V3 p) const
    {
        const Matrix4 &R = itsRotation;
        return {p.x * R[0][0] + p.y * R[1][0] + p.z * R[2][0],
            p.x * R[0][1] + p.y * R[1][1] + p.z * R[2][1],
            p.x * R[0][2] + p.y * R[1][2] + p.z * R[2][2]};
    }
    V3 ViewToFrame(V3 v) const
    {
        const Matrix4 &R = itsRotation;
        return {Dot(v, {R[0][0], R[0][1], R[0][2]}), Dot(v, {R[1][0], R[1][1], R[1][2]}),
            Dot(v, {R[2][0], R[2][1], R[2][2]})};
    }
    // The ray through the centre of pixel (x, y), y counted from the bottom,
    // in frame coordinates; its direction is a unit vector.
    void PixelRay(double x, double y, V3 *anOrigin, V3 *aDirection) const
    {
        const double theUnit = 2.0 * kHalfShortSide / std::min(itsWidth, itsHeight);
        const V3 theView = {(x + 0.5 - 0.5 * itsWidth) * theUnit,
            (y + 0.5 - 0.5 * itsHeight) * theUnit, kFramePlaneDistance};
        *anOrigin = ViewToFrame({0, 0, -kEyeDistance});
        *aDirection = Unit(ViewToFrame(theView));
    }
    // Where a frame point lands, in pixels from the bottom left.
    void FramePointToPixel(V3 p, double *x, double *y) const
    {
        const V3 v = FrameToView(p);
        const double theScale = kFramePlaneDistance / (v.z + kEyeDistance)
            / (2.0 * kHalfShortSide / std::min(itsWidth, itsHeight));
        *x = 0.5 * itsWidth + v.x * theScale;
        *y = 0.5 * itsHeight + v.y * theScale;
    }
};

// One ideal object of the scene. Spheres and tubes show only their outer
// side (back faces are culled); a frame is a square of half-width itsRadius
// with a square hole of 3/4 of its width, seen from both sides.
struct SceneShape {
    enum Kind { Sphere, Tube, Frame } itsKind = Sphere;
    V3 itsCentre;
    V3 itsAxis;  // unit: a tube's axis, from weight 0 to weight 1; a frame's normal
    double itsRadius = 0;
    double itsHalfLength = 0;  // tubes
    V3 itsBase;  // the surface colour
    double itsHueA = -1, itsHueB = -1;  // a tube whose colour runs from one hue to another
    int itsGroup = 0;  // what the test reports it as
    bool itsJudged = true;  // false: it only hides what is behind it
};

struct SceneHit {
    int itsShape = -1;  // -1: nothing, only the box or the margin
    double itsDistance = std::numeric_limits<double>::infinity();
    V3 itsNormal;  // unit, frame coordinates, facing the viewer
    V3 itsBase;
};

// The first visible surface along the ray, or none.
inline SceneHit CastRay(const std::vector<SceneShape> &aShapes, V3 o, V3 d)
{
    SceneHit theHit;
    for (size_t i = 0; i < aShapes.size(); i++) {
        const SceneShape &s = aShapes[i];
        const V3 oc = o - s.itsCentre;
        double t = -1;
        V3 theNormal, theBase = s.itsBase;
        if (s.itsKind == SceneShape::Sphere) {
            const double b = Dot(oc, d), c = Dot(oc, oc) - s.itsRadius * s.itsRadius;
            const double theDiscriminant = b * b - c;
            if (theDiscriminant < 0)
                continue;
            t = -b - std::sqrt(theDiscriminant);
            theNormal = Unit(oc + t * d);
        } else if (s.itsKind == SceneShape::Tube) {
            // Only the entering root: the exit is the tube's inside, culled.
            const V3 dp = d - Dot(d, s.itsAxis) * s.itsAxis;
            const V3 op = oc - Dot(oc, s.itsAxis) * s.itsAxis;
            const double a = Dot(dp, dp), b = Dot(op, dp),
                         c = Dot(op, op) - s.itsRadius * s.itsRadius;
            const double theDiscriminant = b * b - a * c;
            if (a <= 0 || theDiscriminant < 0)
                continue;
            t = (-b - std::sqrt(theDiscriminant)) / a;
            const V3 p = oc + t * d;
            const double theAlong = Dot(p, s.itsAxis);
            if (std::fabs(theAlong) > s.itsHalfLength)
                continue;
            theNormal = Unit(p - theAlong * s.itsAxis);
            if (s.itsHueA >= 0) {
                const double theWeight = theAlong / (2 * s.itsHalfLength) + 0.5;
                theBase = HueKeyColor(s.itsHueA + (s.itsHueB - s.itsHueA) * theWeight);
            }
        } else {
            const double theTowards = Dot(d, s.itsAxis);
            if (std::fabs(theTowards) < 1e-9)
                continue;
            t = -Dot(oc, s.itsAxis) / theTowards;
            const V3 p = oc + t * d;
            // Two in-plane axes: the components of p off the normal.
            const V3 q = p - Dot(p, s.itsAxis) * s.itsAxis;
            const double theExtent = std::max({std::fabs(q.x), std::fabs(q.y), std::fabs(q.z)});
            if (theExtent > s.itsRadius || theExtent < 0.75 * s.itsRadius)
                continue;
            theNormal = theTowards < 0 ? s.itsAxis : -1.0 * s.itsAxis;
        }
        if (t > 0 && t < theHit.itsDistance) {
            theHit.itsShape = (int)i;
            theHit.itsDistance = t;
            theHit.itsNormal = theNormal;
            theHit.itsBase = theBase;
        }
    }
    // Beyond the box's far walls nothing shows.
    double theExit = std::numeric_limits<double>::infinity();
    for (double V3::*c : {&V3::x, &V3::y, &V3::z})
        if (d.*c != 0)
            theExit =
                std::min(theExit, ((d.*c > 0 ? kBoxHalfWidth : -kBoxHalfWidth) - o.*c) / (d.*c));
    if (theHit.itsDistance > theExit)
        theHit = SceneHit {};
    return theHit;
}

enum SceneGroup {
    GroupNode,
    GroupTrackX,
    GroupTrackY,
    GroupTrackZ,
    GroupTrackW,
    GroupBall,
    GroupGoal,
    kSceneGroups
};
inline const char *const kSceneGroupNames[kSceneGroups] = {
    "node", "x track", "y track", "z track", "w track", "ball", "goal"};

// The maze of md as ideal shapes: a sphere at every node in its level's hue,
// a tube along every edge, the ball (pale, at its place along its edge) and
// the goal, here only a sphere round its cube that hides what is behind it.
inline std::vector<SceneShape> MazeScene(const ModelData *md)
{
    const unsigned int n = md->itsMazeSize;
    const double k = 1.0 / (n - 1), h = md->its4DShear, theScale = 2.0 * k;
    auto Shift = [&](double w) { return w * k * 2.0 * h - h; };
    auto ToFrame = [&](V3 aGrid) { return V3 {-1, -1, -1} + theScale * aGrid; };
    auto Hue = [&](double w) { return 0.75 * w * k; };
    std::vector<SceneShape> theShapes;
    const V3 kAxes[4] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, Unit({1, 1, 1})};
    for (unsigned int x = 0; x < n; x++)
        for (unsigned int y = 0; y < n; y++)
            for (unsigned int z = 0; z < n; z++)
                for (unsigned int w = 0; w < n; w++) {
                    const double s = Shift(w);
                    const V3 theNode = {x + s, y + s, z + s};
                    SceneShape theSphere;
                    theSphere.itsCentre = ToFrame(theNode);
                    theSphere.itsRadius = md->itsNodeRadius * theScale;
                    theSphere.itsBase = HueKeyColor(Hue(w));
                    theSphere.itsGroup = GroupNode;
                    theShapes.push_back(theSphere);
                    for (int d = 0; d < 4; d++) {
                        if (!md->itsNodes[x][y][z][w].itsOutbound[d])
                            continue;
                        SceneShape theTube;
                        theTube.itsKind = SceneShape::Tube;
                        theTube.itsAxis = kAxes[d];
                        theTube.itsRadius = md->itsTrackRadius * theScale;
                        theTube.itsBase = HueKeyColor(Hue(w));
                        theTube.itsGroup = GroupTrackX + d;
                        if (d < 3) {
                            theTube.itsCentre = ToFrame(theNode + 0.5 * kAxes[d]);
                            theTube.itsHalfLength = 0.5 * theScale;
                        } else {
                            // From this node to its +w neighbour, shifted further along the
                            // diagonal.
                            const V3 theNext = {
                                x + Shift(w + 1), y + Shift(w + 1), z + Shift(w + 1)};
                            theTube.itsCentre = ToFrame(0.5 * (theNode + theNext));
                            theTube.itsHalfLength = 0.5 * theScale
                                * std::sqrt(Dot(theNext - theNode, theNext - theNode));
                            theTube.itsHueA = Hue(w);
                            theTube.itsHueB = Hue(w + 1);
                        }
                        theShapes.push_back(theTube);
                    }
                }

    const SliderPosition &b = md->itsSlider;
    double p[4] = {
        (double)b.itsNode.x, (double)b.itsNode.y, (double)b.itsNode.z, (double)b.itsNode.w};
    if (b.itsPlacement == SliderOnEdge)
        p[b.itsDirection] += b.itsDistance;
    SceneShape theBall;
    theBall.itsCentre = ToFrame({p[0] + Shift(p[3]), p[1] + Shift(p[3]), p[2] + Shift(p[3])});
    theBall.itsRadius = md->itsSliderRadius * theScale;
    theBall.itsBase = V3 {0.625, 0.625, 0.625} + 0.375 * HueKeyColor(Hue(p[3]));
    theBall.itsGroup = GroupBall;
    theShapes.push_back(theBall);

    const MazePoint &g = md->itsGoal;
    SceneShape theGoal;
    theGoal.itsCentre = ToFrame({g.x + Shift(g.w), g.y + Shift(g.w), g.z + Shift(g.w)});
    theGoal.itsRadius = md->itsGoalSize * theScale * std::sqrt(3.0);
    theGoal.itsGroup = GroupGoal;
    theGoal.itsJudged = false;
    theShapes.push_back(theGoal);
    return theShapes;
}

// How well the lit pixels of a group of shapes follow the light.
struct LightVerdict {
    int itsChecked = 0;
    double itsWorst = 0;  // largest difference of a channel, 0..255
    int itsX = -1, itsY = -1;  // where it was
    V3 itsExpected;  // there, 0..255
    int itsSeen[3] = {0, 0, 0};
};

// Compares every aStride-th pixel with the colour the light gives the
// surface the model sees there. Only pixels at least aMargin pixels inside
// one surface, and where it faces the eye within 60 degrees, are judged:
// edges blend, and the meshes are polygons, whose normals stray most where
// the eye grazes them. aGroup sorts a hit into the verdicts.
template <typename PictureT, typename GroupF>
std::vector<LightVerdict> JudgeLitPixels(const PictureT &aPicture, const SceneCamera &aCamera,
    const std::vector<SceneShape> &aShapes, int aMargin, int aStride, int aGroupCount,
    GroupF aGroup)
{
    const int W = (int)aCamera.itsWidth, H = (int)aCamera.itsHeight;
    std::vector<SceneHit> theHits((size_t)W * H);
    std::vector<double> theFacing((size_t)W * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            V3 o, d;
            aCamera.PixelRay(x, y, &o, &d);
            theHits[(size_t)y * W + x] = CastRay(aShapes, o, d);
            theFacing[(size_t)y * W + x] = -Dot(d, theHits[(size_t)y * W + x].itsNormal);
        }
    std::vector<LightVerdict> theVerdicts((size_t)aGroupCount);
    for (int y = aMargin; y < H - aMargin; y += aStride)
        for (int x = aMargin; x < W - aMargin; x += aStride) {
            const SceneHit &theHit = theHits[(size_t)y * W + x];
            if (theHit.itsShape < 0 || !aShapes[(size_t)theHit.itsShape].itsJudged
                || theFacing[(size_t)y * W + x] < 0.5)
                continue;
            bool theInside = true;
            for (int dy = -aMargin; dy <= aMargin && theInside; dy += aMargin)
                for (int dx = -aMargin; dx <= aMargin; dx += aMargin)
                    theInside = theInside
                        && theHits[(size_t)(y + dy) * W + (x + dx)].itsShape == theHit.itsShape;
            if (!theInside)
                continue;
            const V3 e = 255.0 * LitColor(theHit.itsBase, aCamera.FrameToView(theHit.itsNormal));
            const auto q = aPicture.at(x, y);
            const double theError =
                std::max({std::fabs(q.r - e.x), std::fabs(q.g - e.y), std::fabs(q.b - e.z)});
            LightVerdict &v = theVerdicts[(size_t)aGroup(aShapes[(size_t)theHit.itsShape], theHit)];
            v.itsChecked++;
            if (theError >= v.itsWorst) {
                v = LightVerdict {v.itsChecked, theError, x, y, e, {q.r, q.g, q.b}};
            }
        }
    return theVerdicts;
}
