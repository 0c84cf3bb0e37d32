// SPDX-License-Identifier: GPL-3.0-or-later
// The frame's projection, the maze's rotation and its placement in the frame.
#include "KesmorFrameMatrices.h"

#include "TarvexMatrices.h"
#include "TarvexRotations.h"

#include <algorithm>

void MakeFrameProjection(unsigned int aWidth, unsigned int aHeight, Matrix4 aProjection)
{
    const unsigned int m = std::min(aWidth, aHeight);
    double hw = 0.5, hh = 0.5, d = 1.0;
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
    if (!(theNear < theFar && hw > 0.0 && hh > 0.0 && theNear > 0.0))
        return;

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

void MakeMazeViewPlacement(unsigned int aMazeSize, Matrix4 aViewPlacement)
{
    SetIdentity(aViewPlacement);
    const double theScale = 2.0 / (double)(aMazeSize - 1);
    for (int i = 0; i < 3; i++) {
        aViewPlacement[i][i] = theScale;
        aViewPlacement[3][i] = -1.0;
    }
}

void SetUpFrameMatrices(ModelData *md, unsigned int aWidth, unsigned int aHeight)
{
    MakeFrameProjection(aWidth, aHeight, md->itsProjection);
    if (md->itsMazeSize >= 2) {
        MakeMatrixFromIsometry(GeometrySpherical, &md->itsOrientation, md->itsOrientationMatrix);
        MakeMazeViewPlacement(md->itsMazeSize, md->itsViewPlacement);
    }
}
