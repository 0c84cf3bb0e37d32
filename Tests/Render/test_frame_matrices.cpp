// SPDX-License-Identifier: GPL-3.0-or-later
// The camera that the renderer and the mouse's hit test share.
#include "KesmorFrameMatrices.h"
#include "KesmorMaze.h"
#include "TarvexMatrices.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The point is a row vector multiplied from the left, so the matrix's last row acts as a
// translation and its last column gives w. Dividing by w yields device coordinates, -1 to 1 inside
// the view. w must not be 0, so the point may not lie in the eye's plane.
Vector4 Project(const Matrix4 aProjection, Vector4 aPoint)
{
    Vector4 theClip;
    RowVectorTimesMatrix(&aPoint, aProjection, &theClip);
    return {theClip.x / theClip.w, theClip.y / theClip.w, theClip.z / theClip.w, 1.0};
}

TEST(FrameProjection, WideFramebufferRowsAndLandmarks)
{
    Matrix4 p;
    MakeFrameProjection(600, 400, p);
    // Read by columns for a row vector: clip x = 2x, y = 3y, z = 2z + 3, w = z + 6.
    const Matrix4 theExpected = {{2, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 2, 1}, {0, 0, 3, 6}};
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            EXPECT_NEAR(p[i][j], theExpected[i][j], 1e-12) << i << "," << j;

    // The first point has w = -1.5 + 6 = 4.5 and clip x = 2 * 2.25 = 4.5, hence 1.
    struct {
        Vector4 itsPoint;
        double itsX, itsY, itsZ;
    } const theCases[] = {
        {{2.25, 1.5, -1.5, 1}, 1, 1, 0},  // top right corner at mid depth
        {{0, 0, -3, 1}, 0, 0, -1},  // near plane
        {{0, 0, 3, 1}, 0, 0, 1},  // far plane
        {{-2.25, -1.5, -1.5, 1}, -1, -1, 0},
    };
    for (const auto &c : theCases) {
        Vector4 q = Project(p, c.itsPoint);
        EXPECT_NEAR(q.x, c.itsX, 1e-12);
        EXPECT_NEAR(q.y, c.itsY, 1e-12);
        EXPECT_NEAR(q.z, c.itsZ, 1e-12);
    }
}

TEST(FrameProjection, TallAndSquareFramebuffersFitTheShorterSide)
{
    Matrix4 p;
    // The shorter side keeps the half width 1.5: 4.5 / 1.5 = 3 across and 4.5 / 4.5 = 1 up.
    MakeFrameProjection(300, 900, p);  // hw = 1.5, hh = 4.5
    EXPECT_DOUBLE_EQ(p[0][0], 3.0);
    EXPECT_DOUBLE_EQ(p[1][1], 1.0);
    MakeFrameProjection(1, 1, p);
    EXPECT_DOUBLE_EQ(p[0][0], 3.0);
    EXPECT_DOUBLE_EQ(p[1][1], 3.0);
}

TEST(FrameProjection, EmptyFramebufferStillGivesAValidProjection)
{
    // One zero side is enough for the fallback; the other side's 300 or 500 then has no influence.
    for (auto theSize : {std::pair {0u, 0u}, std::pair {0u, 300u}, std::pair {500u, 0u}}) {
        Matrix4 p;
        MakeFrameProjection(theSize.first, theSize.second, p);
        // hw = hh = 0.5, d = 1: near 0.01, far 5.5, eye 2.5 in front of the centre.
        EXPECT_DOUBLE_EQ(p[0][0], 2.0);
        EXPECT_DOUBLE_EQ(p[1][1], 2.0);
        EXPECT_DOUBLE_EQ(p[2][3], 1.0);
        EXPECT_DOUBLE_EQ(p[3][3], 2.5);
        // w is only -2.49 + 2.5 = 0.01, so the division magnifies rounding a hundredfold; hence
        // the wider tolerance.
        Vector4 q = Project(p, {0, 0, -2.49, 1});
        EXPECT_NEAR(q.z, -1.0, 1e-9);
    }
}

TEST(FrameMatrices, MazePlacementAndOrientation)
{
    std::unique_ptr<ModelData> md(new ModelData);
    SetUpModelData(md.get());
    auto gl = std::make_unique<GraphicsDataGL>();
    md->itsOrientation = {0.0, 0.0, 1.0, 0.0};  // half turn about x
    md->itsMazeSize = 3;
    SetUpFrameMatrices(md.get(), gl.get(), 800, 800);

    // Each coordinate loses 1, half the last index of a maze of size 3. The y of -1 is not flipped
    // by the half turn, so the placement carries no orientation.
    Vector4 theCorner = {2, 0, 1, 1}, theFramePoint;
    RowVectorTimesMatrix(&theCorner, gl->itsViewPlacement, &theFramePoint);
    EXPECT_DOUBLE_EQ(theFramePoint.x, 1.0);
    EXPECT_DOUBLE_EQ(theFramePoint.y, -1.0);
    EXPECT_DOUBLE_EQ(theFramePoint.z, 0.0);
    EXPECT_DOUBLE_EQ(theFramePoint.w, 1.0);

    // A half turn about x flips y and z.
    EXPECT_NEAR(gl->itsOrientationMatrix[1][1], -1.0, 1e-12);
    EXPECT_NEAR(gl->itsOrientationMatrix[2][2], -1.0, 1e-12);
    EXPECT_NEAR(gl->itsOrientationMatrix[0][0], 1.0, 1e-12);
}

TEST(FrameMatrices, WithoutAMazeOnlyTheProjectionIsWritten)
{
    std::unique_ptr<ModelData> md(new ModelData);
    SetUpModelData(md.get());
    auto gl = std::make_unique<GraphicsDataGL>();
    // Marker values: still finding 7 afterwards proves that neither matrix was written.
    gl->itsViewPlacement[0][0] = 7.0;
    gl->itsOrientationMatrix[0][0] = 7.0;
    SetUpFrameMatrices(md.get(), gl.get(), 600, 400);
    EXPECT_DOUBLE_EQ(gl->itsViewPlacement[0][0], 7.0);
    EXPECT_DOUBLE_EQ(gl->itsOrientationMatrix[0][0], 7.0);
    EXPECT_DOUBLE_EQ(gl->itsProjection[3][3], 6.0);
}

}  // namespace
