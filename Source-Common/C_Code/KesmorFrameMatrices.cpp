// SPDX-License-Identifier: GPL-3.0-or-later
// The camera's projection and the maps between grid, maze, view and screen.
#include "KesmorFrameMatrices.h"

#include "TarvexMatrices.h"
#include "TarvexRotations.h"

#include <algorithm>
#include <cmath>

// Matrices here act on row vectors, so the translation stands in the last row and the left factor
// of a product applies first. At 800 × 600 the half height is kHalfShortSide and the half width
// 4/3 of it, so a wider window shows more at the sides instead of stretching the maze.
void MakeFrameProjection(unsigned int aWidth, unsigned int aHeight, Matrix4 aProjection)
{
    const unsigned int m = std::min(aWidth, aHeight);
    double hw = 0.5, hh = 0.5, d = 1.0;
    // With either side 0 the units per pixel would divide by zero; the starting values then give a
    // harmless square view.
    if (m > 0) {
        // The shorter side spans 2·kHalfShortSide at distance d.
        const double theUnitsPerPixel = (2.0 * kHalfShortSide) / (double)m;
        hw = (double)aWidth * theUnitsPerPixel * 0.5;
        hh = (double)aHeight * theUnitsPerPixel * 0.5;
        d = kFramePlaneDistance;
    }
    const double theNear = std::max(0.01, d - kHalfShortSide);
    const double theFar = d + kFramePlaneDistance;

    SetIdentity(aProjection);
    // A degenerate frustum leaves the identity set just above. Written as a negated test, it also
    // catches values that are not numbers.
    if (!(theNear < theFar && hw > 0.0 && hh > 0.0 && theNear > 0.0))
        return;

    // The 1 in the third row copies the depth into w, so the later division by w gives the
    // perspective. Depth theNear lands at −1 and theFar at +1.
    Matrix4 thePerspective = {
        {d / hw, 0.0, 0.0, 0.0},
        {0.0, d / hh, 0.0, 0.0},
        {0.0, 0.0, (theFar + theNear) / (theFar - theNear), 1.0},
        {0.0, 0.0, -2.0 * theFar * theNear / (theFar - theNear), 0.0},
    };
    // Move the maze's centre from the eye's position to the origin first.
    Matrix4 theTranslation;
    SetIdentity(theTranslation);
    theTranslation[3][2] = d + kHalfShortSide;
    MultiplyMatrices(theTranslation, thePerspective, aProjection);
}

// The strip must have at least one row, since R divides; SetUpFrameMatrices checks this before it
// calls.
void MakeStripProjection(const ImageStrip *aStrip, Matrix4 aProjection)
{
    Matrix4 theWhole;
    MakeFrameProjection(aStrip->itsWidth, aStrip->itsHeight, theWhole);
    // After the whole picture's projection, its rows of the strip are
    // stretched over the strip's clip space: every point lands on the very
    // pixel it has in the whole picture, less the strip's first row.
    const double H = (double)aStrip->itsHeight, R = (double)aStrip->itsRowCount;
    Matrix4 theStrip;
    SetIdentity(theStrip);
    theStrip[1][1] = H / R;
    // Moves the strip's centre to 0. With H = 3000 and R = 1000, the stretch is 3 and the first
    // strip's shift is 2, so −1 stays at −1 and −1/3 goes to 1; the strip from row 1000 needs no
    // shift. As the shift stands in the row multiplied by w, it survives the perspective division.
    theStrip[3][1] = (H - 2.0 * (double)aStrip->itsFirstRow - R) / R;
    MultiplyMatrices(theWhole, theStrip, aProjection);
}

void MakeMazeViewPlacement(unsigned int aMazeSize, Matrix4 aViewPlacement)
{
    SetIdentity(aViewPlacement);
    const double theScale = GetGridToMazeScale(aMazeSize);
    for (int i = 0; i < 3; i++) {
        aViewPlacement[i][i] = theScale;
        aViewPlacement[3][i] = -1.0;
    }
}

// The size must be at least 2, because n − 1 divides. For n = 4 the scale is 2/3, so node 3 lands
// at 3 · 2/3 − 1 = 1.
double GetGridToMazeScale(unsigned int aMazeSize)
{
    return 2.0 / (double)(aMazeSize - 1);
}

void GridToView(
    unsigned int aMazeSize, const Matrix4 aRotation, const double aGrid[3], Vector4 *aView)
{
    const double theScale = GetGridToMazeScale(aMazeSize);
    Vector4 theMazePoint = {
        aGrid[0] * theScale - 1.0, aGrid[1] * theScale - 1.0, aGrid[2] * theScale - 1.0, 1.0};
    RowVectorTimesMatrix(&theMazePoint, aRotation, aView);
}

// Undoes GridToView when anUnturn is the inverse of its rotation: first the turn, then the shift
// and the scale. For n = 4 the factor is 1.5, so a maze coordinate of 1 gives (1 + 1) · 1.5 = 3.
void ViewToGrid(
    unsigned int aMazeSize, const Matrix4 anUnturn, const Vector4 *aView, double aGrid[3])
{
    Vector4 theMazePoint;
    RowVectorTimesMatrix(aView, anUnturn, &theMazePoint);
    const double theScale = ((double)aMazeSize - 1.0) * 0.5;
    const double m[3] = {theMazePoint.x, theMazePoint.y, theMazePoint.z};
    for (int k = 0; k < 3; k++)
        aGrid[k] = (m[k] + 1.0) * theScale;
}

double GetEyeDepth(const Vector4 *aView)
{
    return aView->z + kEyeDistance;
}

// By similar triangles, a point at twice the frame plane's distance appears at half its size. The
// depth comes from GetEyeDepth and must not be 0.
double GetFramePlaneScale(double anEyeDepth)
{
    return kFramePlaneDistance / anEyeDepth;
}

// Measures from the window's centre in units of half the shorter side, as MakeFrameProjection
// does. In 800 × 600, the point (800, 300) gives x = 4/3 · kHalfShortSide and y = 0. The view's y
// grows with aY, and both sides must be above 0.
Vector4 ScreenToViewPoint(float anX, float aY, float aWidth, float aHeight)
{
    const float dx = (float)((double)anX - 0.5 * (double)aWidth);
    const float dy = (float)((double)aY - 0.5 * (double)aHeight);
    const double s = 0.5 * (double)(aWidth < aHeight ? aWidth : aHeight);
    const float x = (float)(dx / s) * (float)kHalfShortSide;
    const float y = (float)(dy / s) * (float)kHalfShortSide;
    return {(double)x, (double)y, kFramePlaneZ, 1.0};
}

double GetLevelFraction(unsigned int aMazeSize, double aW)
{
    return aW / (double)(aMazeSize - 1);
}

// Spreads the levels evenly from −a4DShear to +a4DShear: for n = 3 the levels 0, 1 and 2 get −s, 0
// and +s. A fractional aW falls between its neighbours.
double GetScaled4DShear(unsigned int aMazeSize, double a4DShear, double aW)
{
    return GetLevelFraction(aMazeSize, aW) * 2.0 * a4DShear - a4DShear;
}

double GetLevelHue(unsigned int aMazeSize, double aW)
{
    return kTopLevelHue * GetLevelFraction(aMazeSize, aW);
}

double GetWStepLength(unsigned int aMazeSize, double a4DShear)
{
    return a4DShear * kWStepLengthFactor * (1.0 / (double)(aMazeSize - 1));
}

// Neighbouring levels in GetScaled4DShear differ by 2 · a4DShear / (n − 1); this is half of that.
double GetHalfWStepShear(unsigned int aMazeSize, double a4DShear)
{
    return a4DShear * (1.0 / (double)(aMazeSize - 1));
}

namespace {

const double kHalf = 0.5;
const double kRoot = 0.7071067811865476;  // 1/√2

}  // namespace

// Pairs q, −q. The order only matters for ties, which never come near an
// orientation that the mouse snaps to.
const Isometry AxisAlignedOrientations[48] = {
    // the identity
    {1.0, 0.0, 0.0, 0.0},
    {-1.0, 0.0, 0.0, 0.0},
    // thirds of a turn about the diagonals
    {kHalf, -kHalf, -kHalf, -kHalf},
    {-kHalf, kHalf, kHalf, kHalf},
    {kHalf, -kHalf, -kHalf, kHalf},
    {-kHalf, kHalf, kHalf, -kHalf},
    {kHalf, -kHalf, kHalf, -kHalf},
    {-kHalf, kHalf, -kHalf, kHalf},
    {kHalf, -kHalf, kHalf, kHalf},
    {-kHalf, kHalf, -kHalf, -kHalf},
    {kHalf, kHalf, -kHalf, -kHalf},
    {-kHalf, -kHalf, kHalf, kHalf},
    {kHalf, kHalf, -kHalf, kHalf},
    {-kHalf, -kHalf, kHalf, -kHalf},
    {kHalf, kHalf, kHalf, -kHalf},
    {-kHalf, -kHalf, -kHalf, kHalf},
    {kHalf, kHalf, kHalf, kHalf},
    {-kHalf, -kHalf, -kHalf, -kHalf},
    // half turns about the axes z, x, y
    {0.0, 1.0, 0.0, 0.0},
    {0.0, -1.0, 0.0, 0.0},
    {0.0, 0.0, 1.0, 0.0},
    {0.0, 0.0, -1.0, 0.0},
    {0.0, 0.0, 0.0, 1.0},
    {0.0, 0.0, 0.0, -1.0},
    // quarter turns about the axes
    {kRoot, -kRoot, 0.0, 0.0},
    {-kRoot, kRoot, 0.0, 0.0},
    {kRoot, kRoot, 0.0, 0.0},
    {-kRoot, -kRoot, 0.0, 0.0},
    {kRoot, 0.0, -kRoot, 0.0},
    {-kRoot, 0.0, kRoot, 0.0},
    {kRoot, 0.0, kRoot, 0.0},
    {-kRoot, 0.0, -kRoot, 0.0},
    {kRoot, 0.0, 0.0, -kRoot},
    {-kRoot, 0.0, 0.0, kRoot},
    {kRoot, 0.0, 0.0, kRoot},
    {-kRoot, 0.0, 0.0, -kRoot},
    // half turns about the diagonals of the faces
    {0.0, kRoot, -kRoot, 0.0},
    {0.0, -kRoot, kRoot, 0.0},
    {0.0, kRoot, kRoot, 0.0},
    {0.0, -kRoot, -kRoot, 0.0},
    {0.0, kRoot, 0.0, -kRoot},
    {0.0, -kRoot, 0.0, kRoot},
    {0.0, kRoot, 0.0, kRoot},
    {0.0, -kRoot, 0.0, -kRoot},
    {0.0, 0.0, kRoot, -kRoot},
    {0.0, 0.0, -kRoot, kRoot},
    {0.0, 0.0, kRoot, kRoot},
    {0.0, 0.0, -kRoot, -kRoot},
};

// The score is the dot product of two quaternions: for unit ones, the cosine of half the angle
// between the orientations. An orientation 20° from an entry scores about 0.985 against it. Since
// q and −q are the same turn and both are in the table, no absolute value is needed, and the
// result has the sign nearer to the input.
double FindNearestAxisAlignedOrientation(const Isometry &anOrientation, Isometry *aNearest)
{
    const Isometry &q = anOrientation;
    *aNearest = {1.0, 0.0, 0.0, 0.0};
    double theBestScore = 0.0;
    for (const Isometry &theEntry : AxisAlignedOrientations) {
        const double theScore =
            theEntry.a * q.a + theEntry.b * q.b + theEntry.c * q.c + theEntry.d * q.d;
        // Only a strictly better score replaces the choice, so the earlier entry wins a tie. If
        // none scores above 0, as for an all-zero input, the identity and 0 are returned.
        if (theScore > theBestScore) {
            *aNearest = theEntry;
            theBestScore = theScore;
        }
    }
    return theBestScore;
}

// Places every node under both orientations, projects it onto the frame plane and takes the
// longest shift in pixels. It measures the straight distance between the two end positions, not
// the path between them.
double GetLargestScreenMotion(const ModelData *md, const Isometry *aFrom, const Isometry *aTo,
    unsigned int aWidth, unsigned int aHeight)
{
    const unsigned int n = md->itsMazeSize;
    if (n < 2 || aWidth == 0 || aHeight == 0)
        return 0.0;
    Matrix4 theFrom, theTo;
    MakeMatrixFromIsometry(GeometrySpherical, aFrom, theFrom);
    MakeMatrixFromIsometry(GeometrySpherical, aTo, theTo);
    // Frame-plane units to pixels: the shorter side spans ±kHalfShortSide.
    const double thePixels = 0.5 * (double)(aWidth < aHeight ? aWidth : aHeight) / kHalfShortSide;

    double theLargest = 0.0, theFurthest = 0.0;
    ForEachNode(n, [&](MazePoint p) {
        // The level's shear is added equally to x, y and z, so the w-levels lie apart along the
        // grid's diagonal.
        const double s = GetScaled4DShear(n, md->its4DShear, (double)p.w);
        const double g[3] = {p.x + s, p.y + s, p.z + s};
        Vector4 a, b;
        GridToView(n, theFrom, g, &a);
        GridToView(n, theTo, g, &b);
        const double fa = GetFramePlaneScale(GetEyeDepth(&a));
        const double fb = GetFramePlaneScale(GetEyeDepth(&b));
        const double dx = b.x * fb - a.x * fa, dy = b.y * fb - a.y * fa;
        const double d = std::sqrt(dx * dx + dy * dy);
        if (!(d <= theLargest))  // a motion that is not a number stays one
            theLargest = d;
        theFurthest = std::max(theFurthest, std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z));
    });
    // A turn moves a point in proportion to its distance from the centre, so
    // the ball's and the goal's outer points move by that much more.
    const double theReach =
        std::max(md->itsSliderRadius, md->itsGoalSize * 1.7320508075688772) * GetGridToMazeScale(n);
    // Scales the nodes' motion up to the outermost drawn point: with the furthest node at 1.5 and
    // a reach of 0.15, the factor is 1.1. The test avoids a division by zero.
    const double theWidening = theFurthest > 0.0 ? (theFurthest + theReach) / theFurthest : 1.0;
    return theLargest * theWidening * thePixels;
}

void SetUpFrameMatrices(
    const DrawnState *d, GraphicsDataGL *g, unsigned int aWidth, unsigned int aHeight)
{
    // While a strip is set, the projection takes its size from the strip's whole picture, and
    // aWidth and aHeight go unused.
    if (g->itsCaptureStrip.itsRowCount > 0)
        MakeStripProjection(&g->itsCaptureStrip, g->itsProjection);
    else
        MakeFrameProjection(aWidth, aHeight, g->itsProjection);
    // Below size 2 there is no grid scale, so both maze matrices keep their former contents.
    if (d->itsMazeSize >= 2) {
        MakeMatrixFromIsometry(GeometrySpherical, &d->itsOrientation, g->itsOrientationMatrix);
        MakeMazeViewPlacement(d->itsMazeSize, g->itsViewPlacement);
    }
}
