// SPDX-License-Identifier: GPL-3.0-or-later
// The camera and the spaces a point passes through, with no GL in sight: the
// one home of their numbers and maps, so that the renderer, the mouse, the
// slider and the tests all use the very numbers the renderer draws with.
//
// Coordinate conventions
// - Directions are numbered 0 = x, 1 = y, 2 = z, 3 = w everywhere.
// - Grid coordinates: node (x, y, z, w) sits at (x + s, y + s, z + s), where
//   s = GetScaled4DShear of w moves each w-level along the diagonal (1, 1, 1):
//   −shear at w = 0, +shear at w = n−1. Neighbours are 1 apart; every size in
//   ModelData is in grid units. Each w-level also has its own hue.
// - Maze (frame) coordinates: each grid coordinate c becomes c·2/(n−1) − 1,
//   so the maze fills the cube −1..1; the white box's walls stand at
//   ±kBoxHalfWidth. itsViewPlacement holds this map.
// - View coordinates: the maze point times the matrix of itsOrientation
//   (row vectors); x right, y up, z away from the viewer. itsOrientation is a
//   unit quaternion whose i turns about z, j about x and k about y
//   (TarvexRotations.h).
// - The eye sits at (0, 0, −kEyeDistance) looking along +z. The frame plane
//   (screen plane) is kFramePlaneDistance in front of the eye, at z =
//   kFramePlaneZ; a view point is seen there at kFramePlaneDistance/(z +
//   kEyeDistance)·(x, y), and the shorter side of the view spans
//   ±kHalfShortSide. The mouse's points are view points on this plane.
// - Screen: points from the view's lower-left corner, y up; the view's centre
//   is the view origin, and half its shorter side is kHalfShortSide.
#pragma once

#include "KesmorGraphicsData.h"
#include "KesmorModelData.h"

constexpr double kEyeDistance = 6.0;  // from the eye to the maze's centre
constexpr double kFramePlaneDistance = 4.5;  // from the eye to the frame plane
constexpr double kHalfShortSide = 1.5;  // half the view's shorter side, on the frame plane
constexpr double kFramePlaneZ = kFramePlaneDistance - kEyeDistance;
// The box's front opening lies in the frame plane and fills the shorter side.
constexpr double kBoxHalfWidth = kHalfShortSide;
static_assert(kFramePlaneZ == -kBoxHalfWidth);

// Unit vector along the diagonal (1, 1, 1), along which a step in w moves a node.
constexpr double kUnitDiagonal = 0.5773502691896257;  // 1/√3
// √12: a step in w moves each of x, y, z by 2/(n−1) of the shear.
constexpr double kWStepLengthFactor = 3.4641016151377544;

// The range of the player's 4D shear factor, and its value at start.
constexpr double kMinShearFactor = 0.125;
constexpr double kMaxShearFactor = 2.8284271247461903;  // 2√2
constexpr double kDefaultShearFactor = 1.4142135623730951;  // √2

// The hue of the last w-level; the others are spread evenly below it.
constexpr double kTopLevelHue = 0.75;

// Frame coordinates (after the maze's rotation) to clip coordinates for a
// framebuffer of aWidth × aHeight pixels; still valid for an empty one.
void MakeFrameProjection(unsigned int aWidth, unsigned int aHeight, Matrix4 aProjection);
// The same for one strip of a larger picture, drawn into a framebuffer of
// the strip's size (its rows of the whole picture's projection).
void MakeStripProjection(const ImageStrip *aStrip, Matrix4 aProjection);

// Grid → maze, for a maze of aMazeSize ≥ 2: the matrix, its scale 2/(n−1), and
// the map of one point.
void MakeMazeViewPlacement(unsigned int aMazeSize, Matrix4 aViewPlacement);
double GetGridToMazeScale(unsigned int aMazeSize);
// Grid point (with the shear already added) → view, turned by aRotation.
void GridToView(
    unsigned int aMazeSize, const Matrix4 aRotation, const double aGrid[3], Vector4 *aView);
// View → grid: aView turned back by anUnturn (the rotation's inverse), then
// the maze's placement undone.
void ViewToGrid(
    unsigned int aMazeSize, const Matrix4 anUnturn, const Vector4 *aView, double aGrid[3]);

// View → screen plane: the distance of aView in front of the eye, and the
// factor that takes a view point at that depth onto the frame plane.
double GetEyeDepth(const Vector4 *aView);
double GetFramePlaneScale(double anEyeDepth);
// Screen → view: a point in a view of aWidth × aHeight (from its lower-left
// corner) to (x, y, kFramePlaneZ, 1) on the frame plane.
Vector4 ScreenToViewPoint(float anX, float aY, float aWidth, float aHeight);

// The w-level aW (fractional between levels) of a maze of aMazeSize ≥ 2:
// its share w/(n−1) of the way up, its shear s = (w/(n−1))·2·shear − shear,
// and its hue kTopLevelHue·w/(n−1).
double GetLevelFraction(unsigned int aMazeSize, double aW);
double GetScaled4DShear(unsigned int aMazeSize, double a4DShear, double aW);
double GetLevelHue(unsigned int aMazeSize, double aW);
// One step up in w: its length along the diagonal, and how far halfway along
// it each of x, y, z has moved.
double GetWStepLength(unsigned int aMazeSize, double a4DShear);
double GetHalfWStepShear(unsigned int aMazeSize, double a4DShear);

// The 24 rotations that map each axis onto an axis, each as q and −q.
extern const Isometry AxisAlignedOrientations[48];
// The entry of AxisAlignedOrientations nearest to anOrientation (the largest
// four-component dot product; the first of equals), and that dot product.
double FindNearestAxisAlignedOrientation(const Isometry &anOrientation, Isometry *aNearest);

// How far, in pixels of a view of aWidth × aHeight, the maze's furthest-moving
// point travels on the screen while its orientation turns from aFrom to aTo:
// the nodes' motion, widened by the ball's and the goal's size around them.
double GetLargestScreenMotion(const ModelData *md, const Isometry *aFrom, const Isometry *aTo,
    unsigned int aWidth, unsigned int aHeight);

// Everything a frame needs before it draws, into g's scratch: itsProjection
// always (of itsCaptureStrip when one is set); with a maze (itsMazeSize ≥ 2)
// also itsOrientationMatrix and itsViewPlacement.
void SetUpFrameMatrices(
    const DrawnState *d, GraphicsDataGL *g, unsigned int aWidth, unsigned int aHeight);
