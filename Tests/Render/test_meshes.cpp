// SPDX-License-Identifier: GPL-3.0-or-later
// The mesh data: the ball's subdivision levels and sphere, the tube, the
// square and the goal frame, and the ball's assertions when memory runs out.
#include "ChildProcess.h"
#include "KesmorBall.h"
#include "KesmorMeshes.h"
#include "TarvexAllocation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>
#include <utility>

namespace {

// The view has x right, y up and z away from the viewer, a left-handed frame:
// a triangle is counter-clockwise on screen, seen from the side aNormal
// points to, when its right-handed cross product points against aNormal.
bool IsFrontFacingAlong(const float *a, const float *b, const float *c, const float *aNormal)
{
    double u[3], v[3];
    for (int i = 0; i < 3; i++) {
        u[i] = b[i] - a[i];
        v[i] = c[i] - a[i];
    }
    const double n[3] = {
        u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    // The comparison is strict, so a degenerate triangle, whose cross product is zero, counts as
    // not front-facing. For the square's first triangle, (0,-1,-1), (0,1,-1), (0,-1,1), the edges
    // are (0,2,0) and (0,0,2), and their cross product is (4,0,0). Against the normal (-1,0,0)
    // that gives -4, hence front-facing.
    return n[0] * aNormal[0] + n[1] * aNormal[1] + n[2] * aNormal[2] < 0.0;
}

// Every triangle of a strip, with the strip's alternating order undone.
template <typename Check> void ForEachStripTriangle(int aVertexCount, Check aCheck)
{
    // A strip of N vertices holds N - 2 triangles, and one of fewer than three vertices holds
    // none.
    for (int i = 0; i + 2 < aVertexCount; i++) {
        // Odd triangles wind the other way in a strip, so their first two corners are swapped. The
        // square's four vertices give (0, 1, 2) and then (2, 1, 3).
        if (i % 2 == 0)
            aCheck(i, i + 1, i + 2);
        else
            aCheck(i + 1, i, i + 2);
    }
}

// A subdivision adds one vertex per edge, splits each edge in two, adds three edges inside each
// face and turns each face into four. From 6, 12, 8 that makes 6 + 12 = 18 vertices, 2 * 12 + 3 *
// 8 = 48 edges and 4 * 8 = 32 faces.
TEST(BallMesh, LevelCountsFollowTheSubdivision)
{
    Triangulation theLevels[4] = {};
    InitOctahedron(&theLevels[0]);
    for (int i = 1; i < 4; i++)
        SubdivideTriangulation(&theLevels[i - 1], &theLevels[i]);
    const uint32_t theExpected[4][3] = {{6, 12, 8}, {18, 48, 32}, {66, 192, 128}, {258, 768, 512}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(theLevels[i].itsNumVertices, theExpected[i][0]) << i;
        EXPECT_EQ(theLevels[i].itsNumEdges, theExpected[i][1]) << i;
        EXPECT_EQ(theLevels[i].itsNumFaces, theExpected[i][2]) << i;
        // Each level's vertices are a prefix of the next.
        if (i > 0) {
            // The comparison is exact because old vertices must keep both their number and their
            // position: the finished ball has a single vertex array, which the indices of all four
            // levels share.
            for (uint32_t v = 0; v < theLevels[i - 1].itsNumVertices; v++)
                for (int c = 0; c < 4; c++)
                    EXPECT_EQ(theLevels[i].itsVertices[v][c], theLevels[i - 1].itsVertices[v][c]);
        }
        // Every edge of a closed surface is shared by exactly two faces.
        std::set<std::pair<int, int>> theEdges;
        for (uint32_t f = 0; f < theLevels[i].itsNumFaces; f++)
            for (int j = 0; j < 3; j++) {
                // Edges are kept as ordered pairs. Two neighbouring faces with the same winding
                // run along their common edge in opposite directions, so a face wound the wrong
                // way would repeat a pair that is already in the set.
                int a = theLevels[i].itsFaces[f][j], b = theLevels[i].itsFaces[f][(j + 1) % 3];
                EXPECT_TRUE(theEdges.insert({a, b}).second) << "edge used twice in one direction";
            }
        // Both directions of every edge must turn up. For the octahedron, 8 faces with 3 sides
        // each give 24 pairs, twice its 12 edges.
        EXPECT_EQ(theEdges.size(), 2 * theExpected[i][1]);
    }
    // The levels are freed only here because each one is compared with the level before it.
    for (auto &theLevel : theLevels)
        FreeTriangulation(&theLevel);
}

TEST(BallMesh, FirstSubdivisionMidpointsInEdgeOrder)
{
    Triangulation theOctahedron = {}, theLevel1 = {};
    InitOctahedron(&theOctahedron);
    SubdivideTriangulation(&theOctahedron, &theLevel1);
    // The position in this list is the midpoint's number less 6, so the order matters as much as
    // the pairs. The first three are the sides of face 0, which get midpoints 6, 7 and 8.
    const int theEdges[12][2] = {{4, 0}, {0, 1}, {1, 4}, {1, 2}, {2, 4}, {2, 3}, {3, 4}, {3, 0},
        {5, 1}, {0, 5}, {5, 2}, {5, 3}};
    for (int i = 0; i < 12; i++)
        for (int c = 0; c < 4; c++) {
            // The midpoint is the plain mean, still inside the unit sphere: subdividing does not
            // push vertices outwards, and only the finished ball is checked for unit length.
            float theMean = (theOctahedron.itsVertices[theEdges[i][0]][c]
                                + theOctahedron.itsVertices[theEdges[i][1]][c])
                * 0.5f;
            EXPECT_EQ(theLevel1.itsVertices[6 + i][c], theMean) << "midpoint " << 6 + i;
        }
    // Old face 0 (4, 0, 1) becomes the centre triangle and three corners.
    const uint16_t theFaces[4][3] = {{7, 8, 6}, {4, 6, 8}, {0, 7, 6}, {1, 8, 7}};
    for (int f = 0; f < 4; f++)
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(theLevel1.itsFaces[f][j], theFaces[f][j]);
    FreeTriangulation(&theOctahedron);
    FreeTriangulation(&theLevel1);
}

TEST(BallMesh, FinishedBallLiesOnTheUnitSphereWithAllLevelsIndexed)
{
    BallMesh theBall = {};
    BuildBallMesh(&theBall);
    // These two are assertions that end the test, since the code below reads the arrays up to
    // these fixed counts. The indices are those of all levels together: 3 * (8 + 32 + 128 + 512) =
    // 2040.
    ASSERT_EQ(theBall.itsNumVertices, 258u);
    ASSERT_EQ(theBall.itsNumIndices, 2040u);
    for (uint32_t i = 0; i < theBall.itsNumVertices; i++) {
        const float *v = theBall.itsVertices[i];
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 1.0, 2e-7) << i;
        EXPECT_EQ(v[3], 1.0f);
    }
    EXPECT_EQ(theBall.itsVertices[0][0], 1.0f);
    EXPECT_EQ(theBall.itsVertices[0][1], 0.0f);
    EXPECT_EQ(theBall.itsVertices[0][2], 0.0f);
    // Vertex 6 is the midpoint of vertices 4 and 0, here scaled to unit length: (0.5, 0, -0.5)
    // becomes about (0.7071, 0, -0.7071).
    EXPECT_NEAR(theBall.itsVertices[6][0], std::sqrt(0.5), 1e-7);
    EXPECT_EQ(theBall.itsVertices[6][1], 0.0f);
    EXPECT_NEAR(theBall.itsVertices[6][2], -std::sqrt(0.5), 1e-7);

    // Each level starts where the previous ones end: 8, then 8 + 32 = 40, then 40 + 128 = 168.
    const uint32_t theCounts[4] = {8, 32, 128, 512}, theFirsts[4] = {0, 8, 40, 168};
    for (unsigned int i = 0; i < 4; i++) {
        EXPECT_EQ(GetBallLevelTriangleCount(i), theCounts[i]);
        EXPECT_EQ(GetBallLevelFirstTriangle(i), theFirsts[i]);
    }
    // The drawn level covers indices 504 to 2039, each a level-3 vertex; the
    // octahedron's faces come first.
    EXPECT_EQ(3 * GetBallLevelFirstTriangle(3), 504u);
    EXPECT_EQ(3 * (GetBallLevelFirstTriangle(3) + GetBallLevelTriangleCount(3)), 2040u);
    const uint16_t theOctahedronFace0[3] = {4, 0, 1};
    for (int j = 0; j < 3; j++)
        EXPECT_EQ(theBall.itsIndices[j], theOctahedronFace0[j]);
    // With 258 different values and a largest one of 257, the drawn level must use each vertex
    // from 0 to 257.
    std::set<uint16_t> theUsed(theBall.itsIndices + 504, theBall.itsIndices + 2040);
    EXPECT_EQ(theUsed.size(), 258u);
    EXPECT_EQ(*theUsed.rbegin(), 257);

    // Faces 168 to 679 are the 512 of the finest level. On a sphere about the origin a vertex's
    // position is also its outward normal, so the first corner serves as the direction to test.
    for (uint32_t f = 168; f < 680; f++) {
        const uint16_t *t = theBall.itsIndices + 3 * f;
        EXPECT_TRUE(IsFrontFacingAlong(theBall.itsVertices[t[0]], theBall.itsVertices[t[1]],
            theBall.itsVertices[t[2]], theBall.itsVertices[t[0]]))
            << "face " << f;
    }
    FreeBallMesh(&theBall);
}

TEST(TubeMesh, RimsAlternateAndCloseTheTube)
{
    float v[kTubeVertexCount][kTubeFloatsPerVertex];
    GetTubeVertices(v);
    // A vertex holds its position in floats 0 to 2, a 1 in float 3, its normal in floats 4 to 6
    // and, in float 7, which end of the tube it is on.
    const float theVertex0[8] = {-0.5f, 1, 0, 1, 0, 1, 0, 0};
    for (int c = 0; c < 8; c++)
        EXPECT_EQ(v[0][c], theVertex0[c]) << c;
    EXPECT_EQ(v[1][0], 0.5f);
    // Successive vertices advance by pi/64 while switching ends, so each rim has 64 corners, and
    // the two rims are turned against each other by half a side.
    EXPECT_FLOAT_EQ(v[1][1], (float)std::cos(std::numbers::pi / 64));
    EXPECT_FLOAT_EQ(v[1][2], (float)std::sin(std::numbers::pi / 64));
    EXPECT_EQ(v[1][7], 1.0f);
    for (int i = 0; i < kTubeVertexCount; i++) {
        EXPECT_EQ(v[i][0], i % 2 ? 0.5f : -0.5f);
        EXPECT_EQ(v[i][7], i % 2 ? 1.0f : 0.0f);
        EXPECT_EQ(v[i][4], 0.0f);
        EXPECT_EQ(v[i][5], v[i][1]);  // the normal points straight out of the axis
        EXPECT_EQ(v[i][6], v[i][2]);
    }
    ForEachStripTriangle(kTubeVertexCount, [&](int a, int b, int c) {
        EXPECT_TRUE(IsFrontFacingAlong(v[a], v[b], v[c], &v[a][4])) << a;
    });
    // Vertices 128 and 129 repeat the first two after a full turn, 128 * pi/64 = 2 pi, which
    // closes the strip. The tolerance leaves room for rounding in the sine and cosine.
    EXPECT_NEAR(v[128][1], v[0][1], 1e-6);
    EXPECT_NEAR(v[128][2], v[0][2], 1e-6);
    EXPECT_NEAR(v[129][1], v[1][1], 1e-6);
    EXPECT_NEAR(v[129][2], v[1][2], 1e-6);
}

TEST(FlatMeshes, SquareAndGoalFrameLieInThePlaneXZeroFacingMinusX)
{
    struct {
        const float (*itsVertices)[kFlatFloatsPerVertex];
        int itsCount;
    } const theMeshes[] = {
        {GetSquareVertices(), kSquareVertexCount}, {GetGoalVertices(), kGoalVertexCount}};
    for (const auto &m : theMeshes) {
        for (int i = 0; i < m.itsCount; i++) {
            EXPECT_EQ(m.itsVertices[i][0], 0.0f);
            EXPECT_EQ(m.itsVertices[i][3], -1.0f);
            EXPECT_EQ(m.itsVertices[i][4], 0.0f);
            EXPECT_EQ(m.itsVertices[i][5], 0.0f);
        }
        ForEachStripTriangle(m.itsCount, [&](int a, int b, int c) {
            EXPECT_TRUE(IsFrontFacingAlong(
                m.itsVertices[a], m.itsVertices[b], m.itsVertices[c], &m.itsVertices[a][3]))
                << a;
        });
    }
    // The order is that of a strip, row by row; going round the square's outline instead would
    // make the two triangles overlap.
    const float theSquare[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(GetSquareVertices()[i][1], theSquare[i][0]);
        EXPECT_EQ(GetSquareVertices()[i][2], theSquare[i][1]);
    }
    // Inner and outer corners alternate round the frame, and the last pair repeats the first to
    // close it. The ten vertices give eight triangles, two for each bar of width 0.25.
    const float theGoal[10][2] = {{-0.75f, -0.75f}, {-1, -1}, {0.75f, -0.75f}, {1, -1},
        {0.75f, 0.75f}, {1, 1}, {-0.75f, 0.75f}, {-1, 1}, {-0.75f, -0.75f}, {-1, -1}};
    for (int i = 0; i < 10; i++) {
        EXPECT_EQ(GetGoalVertices()[i][1], theGoal[i][0]) << i;
        EXPECT_EQ(GetGoalVertices()[i][2], theGoal[i][1]) << i;
    }
}

// Makes the allocation of exactly aByteCount bytes fail.
size_t gFailingSize = 0;
// Matching the exact size singles out one allocation by what it holds, so the ones before it
// succeed and the build gets as far as the step under test.
bool FailAllocationOfSize(std::size_t aByteCount)
{
    return aByteCount == gFailingSize;
}

TEST(BallMesh, ShortageOfMemoryStopsWithTheNamedAssertion)
{
    // The sizes are element counts times bytes: 16 for a vertex of four floats, 6 for a face of
    // three 16-bit indices, 2 for a single index. They must follow any change to these layouts, or
    // no allocation will match and the build will not stop.
    struct {
        size_t itsSize;
        const char *itsFunction;
        const char *itsReason;
    } const theCases[] = {
        {6 * 16, "InitOctahedron", "Failed to allocate memory for initial octahedron."},
        {8 * 6, "InitOctahedron", "Failed to allocate memory for initial octahedron."},
        {18 * 16, "SubdivideTriangulation", "Failed to allocate memory for new subdivision."},
        {512 * 6, "SubdivideTriangulation", "Failed to allocate memory for new subdivision."},
        {66 * 66 * 2, "SubdivideTriangulation",
            "Failed to allocate temporary table for new subdivision."},
        {2040 * 2, "MakeBallVBO",
            "Couldn't get memory to assemble combined face information in MakeBallVBO()."},
    };
    for (const auto &c : theCases) {
        // The failed assertion ends the process it happens in, so the build runs in a child, and
        // the hook is set there too.
        ChildResult theResult = RunInChild([&] {
            gFailingSize = c.itsSize;
            SetAllocationFailureHook(FailAllocationOfSize);
            BallMesh theBall = {};
            BuildBallMesh(&theBall);
        });
        EXPECT_TRUE(theResult.itsExited);
        EXPECT_EQ(theResult.itsExitStatus, 1) << c.itsReason;
        EXPECT_TRUE(
            IsAssertionReport(theResult.itsStdout, "KesmorBall.cpp", c.itsFunction, c.itsReason))
            << theResult.itsStdout;
    }
}

TEST(BallMesh, InconsistentEdgeCountsStopWithTheInternalErrors)
{
    struct {
        uint32_t itsEdges;
        const char *itsReason;
    } const theCases[] = {
        {11, "Internal error #1 in SubdivideTriangulation."},  // more midpoints than edges
        {13, "Internal error #2 in SubdivideTriangulation."},  // fewer midpoints than edges
    };
    for (const auto &c : theCases) {
        ChildResult theResult = RunInChild([&] {
            Triangulation theOld = {}, theNew = {};
            InitOctahedron(&theOld);
            // The faces are left alone and still yield 12 midpoints, so a count of 11 or 13
            // contradicts them by one in either direction.
            theOld.itsNumEdges = c.itsEdges;
            SubdivideTriangulation(&theOld, &theNew);
        });
        EXPECT_EQ(theResult.itsExitStatus, 1);
        EXPECT_TRUE(IsAssertionReport(
            theResult.itsStdout, "KesmorBall.cpp", "SubdivideTriangulation", c.itsReason))
            << theResult.itsStdout;
    }
}

}  // namespace
