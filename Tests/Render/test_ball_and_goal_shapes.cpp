// SPDX-License-Identifier: GPL-3.0-or-later
// The shapes of the ball and the goal as drawn: the ball's outline against
// an ideal sphere's at its place along each kind of edge, and every face of
// the goal's cube present, from outside and from inside.
#include "RenderedPicture.h"
#include "SceneRays.h"

#include <cstring>
#include <string>

namespace {

Isometry Normalized(double a, double b, double c, double d)
{
    const double l = std::sqrt(a * a + b * b + c * c + d * d);
    return {a / l, b / l, c / l, d / l};
}

// The corners of the ball's mesh: each face of the octahedron cut into 64
// equal triangles, every corner then pushed out onto the unit sphere.
std::vector<V3> BallMeshCorners()
{
    std::vector<V3> theCorners;
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0})
            for (double sz : {-1.0, 1.0})
                for (int i = 0; i <= 8; i++)
                    for (int j = 0; i + j <= 8; j++)
                        theCorners.push_back(Unit({sx * i, sy * j, sz * (8 - i - j)}));
    return theCorners;
}

struct P2 {
    double x, y;
};

// The convex hull, counter-clockwise (monotone chain).
std::vector<P2> ConvexHull(std::vector<P2> aPoints)
{
    std::sort(aPoints.begin(), aPoints.end(),
        [](P2 a, P2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    auto Turn = [](P2 o, P2 a, P2 b) {
        return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
    };
    std::vector<P2> theHull(2 * aPoints.size());
    size_t k = 0;
    for (size_t i = 0; i < aPoints.size(); i++) {
        while (k >= 2 && Turn(theHull[k - 2], theHull[k - 1], aPoints[i]) <= 0)
            k--;
        theHull[k++] = aPoints[i];
    }
    for (size_t i = aPoints.size() - 1, t = k + 1; i > 0; i--) {
        while (k >= t && Turn(theHull[k - 2], theHull[k - 1], aPoints[i - 1]) <= 0)
            k--;
        theHull[k++] = aPoints[i - 1];
    }
    theHull.resize(k - 1);
    return theHull;
}

bool InsideConvex(const std::vector<P2> &aHull, P2 p)
{
    for (size_t i = 0; i < aHull.size(); i++) {
        const P2 a = aHull[i], b = aHull[(i + 1) % aHull.size()];
        if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < 0)
            return false;
    }
    return true;
}

class ShapeTest : public PictureTest {
protected:
    // Single-sampled, so that every pixel is wholly inside or outside.
    Picture CaptureSharp(uint32_t aWidth, uint32_t aHeight)
    {
        Picture thePicture;
        EXPECT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);
        thePicture.itsWidth = aWidth;
        thePicture.itsHeight = aHeight;
        thePicture.itsBytes.assign((size_t)aWidth * aHeight * 4, 0xAB);
        GameScene theScene = {md.get(), gl.get()};
        EXPECT_EQ(RenderImageToBuffer(&theScene, &gl->itsCapabilities, false, true,
                      &RenderGameScene, aWidth, aHeight, thePicture.itsBytes.data()),
            nullptr);
        return thePicture;
    }
    SceneCamera Camera(const Picture &aPicture) const
    {
        SceneCamera theCamera = {aPicture.itsWidth, aPicture.itsHeight, {}};
        CopyMatrix4(theCamera.itsRotation, gl->itsOrientationMatrix);
        return theCamera;
    }
};

// The pixels where two pictures differ, and their centroid.
struct Outline {
    std::vector<bool> itsInside;
    long itsCount = 0;
    double itsX = 0, itsY = 0;

    void Add(size_t i, int x, int y)
    {
        itsInside[i] = true;
        itsCount++;
        itsX += x;
        itsY += y;
    }
    void Finish()
    {
        itsX /= (double)std::max(itsCount, 1L);
        itsY /= (double)std::max(itsCount, 1L);
    }
};

TEST_F(ShapeTest, BallOutlineIsASphereAtItsPlaceAlongEachKindOfEdge)
{
    struct {
        MazePoint itsNode;
        uint8_t itsDirection;
    } const theEdges[] = {
        {{0, 1, 1, 1}, 0}, {{1, 0, 1, 1}, 1}, {{1, 1, 0, 1}, 2}, {{1, 1, 1, 0}, 3}};
    for (const auto &e : theEdges) {
        SCOPED_TRACE("along direction " + std::to_string(e.itsDirection));
        MakeMaze(3, 9);
        // Only the ball is left to see, large and in a turned view.
        md->itsNodeRadius = md->itsTrackRadius = md->itsGoalSize = 0;
        md->its4DShear = 0.3;
        md->itsSliderRadius = 0.3;
        md->itsOrientation = Normalized(-0.4, -0.5, -1.25, 0.15);
        md->itsSlider = {SliderOnEdge, e.itsNode, e.itsDirection, {}, 0.5f};

        const uint32_t W = 1200, H = 1200;
        const Picture theBall = CaptureSharp(W, H);
        const double theRadius = md->itsSliderRadius;
        md->itsSliderRadius = 0;
        const Picture theEmpty = CaptureSharp(W, H);
        md->itsSliderRadius = theRadius;

        // The ideal sphere where the ball should be, mid-edge.
        const std::vector<SceneShape> theScene = MazeScene(md.get());
        const SceneShape &theSphere = theScene[theScene.size() - 2];
        ASSERT_EQ(theSphere.itsGroup, GroupBall);
        const SceneCamera theCamera = Camera(theBall);

        // The outline of the mesh seen from the eye is the hull of its
        // corners' images (the mesh is convex, and carries no rotation).
        std::vector<P2> theImages;
        for (const V3 &c : BallMeshCorners()) {
            P2 q;
            theCamera.FramePointToPixel(theSphere.itsCentre + theSphere.itsRadius * c, &q.x, &q.y);
            theImages.push_back(q);
        }
        const std::vector<P2> theHull = ConvexHull(theImages);

        Outline theDrawn, theIdeal, theMesh;
        theDrawn.itsInside.assign((size_t)W * H, false);
        theIdeal.itsInside.assign((size_t)W * H, false);
        theMesh.itsInside.assign((size_t)W * H, false);
        for (int y = 0; y < (int)H; y++)
            for (int x = 0; x < (int)W; x++) {
                const size_t i = (size_t)y * W + x;
                if (std::memcmp(&theBall.itsBytes[4 * i], &theEmpty.itsBytes[4 * i], 4) != 0)
                    theDrawn.Add(i, x, y);
                V3 o, d;
                theCamera.PixelRay(x, y, &o, &d);
                if (CastRay({theSphere}, o, d).itsShape == 0)
                    theIdeal.Add(i, x, y);
                if (InsideConvex(theHull, {x + 0.5, y + 0.5}))
                    theMesh.Add(i, x, y);
            }
        theDrawn.Finish();
        theIdeal.Finish();
        theMesh.Finish();
        long theMismatch = 0;
        for (size_t i = 0; i < theDrawn.itsInside.size(); i++)
            theMismatch += theDrawn.itsInside[i] != theMesh.itsInside[i];

        ASSERT_GT(theIdeal.itsCount, 20000);  // a disc of some 90 pixels' radius
        const double theAreaRatio = (double)theDrawn.itsCount / (double)theIdeal.itsCount;
        // Pixel for pixel the outline of the finest mesh, off by a few
        // pixels at most where an edge passes a pixel's centre.
        EXPECT_LE((double)theMismatch / (double)theIdeal.itsCount, 0.002) << theMismatch;
        // Its corners lie on the sphere, so it covers a little less than the
        // sphere's disc: about 1.3% less, where one level coarser loses 5%.
        EXPECT_GT(theAreaRatio, 0.98);
        EXPECT_LT(theAreaRatio, 0.995);
        // Centred where the ball is, halfway along the edge.
        EXPECT_NEAR(theDrawn.itsX, theIdeal.itsX, 0.5);
        EXPECT_NEAR(theDrawn.itsY, theIdeal.itsY, 0.5);
    }
}

TEST_F(ShapeTest, GoalShowsAllSixFacesFromOutsideAndFromInside)
{
    MakeMaze(3, 9);
    // Only the goal, large, round the maze's centre; its w level has no shift.
    md->itsNodeRadius = md->itsTrackRadius = md->itsSliderRadius = 0;
    md->itsGoal = {1, 1, 1, 1};
    md->itsGoalSize = 0.8;
    const V3 theGoalColor = HueKeyColor(0.375);

    // Each face a square frame with a hole 3/4 its width, seen from either
    // side; through the near faces' holes the far faces show their insides.
    std::vector<SceneShape> theFaces;
    for (int f = 0; f < 6; f++) {
        SceneShape theFace;
        theFace.itsKind = SceneShape::Frame;
        V3 theOutward;
        (f < 2 ? theOutward.x : f < 4 ? theOutward.y : theOutward.z) = f % 2 ? 1 : -1;
        theFace.itsAxis = theOutward;
        theFace.itsCentre = md->itsGoalSize * theOutward;
        theFace.itsRadius = md->itsGoalSize;
        theFace.itsBase = theGoalColor;
        theFace.itsGroup = f;
        theFaces.push_back(theFace);
    }
    const char *const kFaceNames[6] = {"x = -G", "x = +G", "y = -G", "y = +G", "z = -G", "z = +G"};

    // Views from opposite sides, so that each face is seen from without
    // in some and from within in others.
    const Isometry theOrientations[] = {Normalized(-0.4, -0.5, -1.25, 0.15),
        Normalized(0.35, -0.6, -0.1, 0.35), Normalized(0.65, -1.0, 0.6, 0.15),
        Normalized(0.15, 1.25, -0.5, 0.4)};
    int theChecked[12] = {};
    for (const Isometry &q : theOrientations) {
        md->itsOrientation = q;
        const Picture p = Capture(800, 800);
        const std::vector<LightVerdict> theVerdicts = JudgeLitPixels(
            p, Camera(p), theFaces, 3, 2, 12, [](const SceneShape &s, const SceneHit &h) {
                return 2 * s.itsGroup + (Dot(h.itsNormal, s.itsAxis) > 0 ? 0 : 1);
            });
        for (int g = 0; g < 12; g++) {
            const LightVerdict &v = theVerdicts[(size_t)g];
            theChecked[g] += v.itsChecked;
            EXPECT_LE(v.itsWorst, 3.0)
                << kFaceNames[g / 2] << (g % 2 ? " inside" : " outside") << " at " << v.itsX << ","
                << v.itsY << ": seen " << v.itsSeen[0] << " " << v.itsSeen[1] << " " << v.itsSeen[2]
                << ", lit " << v.itsExpected.x << " " << v.itsExpected.y << " " << v.itsExpected.z;
        }
    }
    for (int g = 0; g < 12; g++) {
        EXPECT_GE(theChecked[g], 500) << kFaceNames[g / 2] << (g % 2 ? " inside" : " outside");
    }
}

}  // namespace
