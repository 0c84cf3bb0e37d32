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
        EXPECT_EQ(SetUpGraphicsAsNeeded(md.get()), nullptr);
        thePicture.itsWidth = aWidth;
        thePicture.itsHeight = aHeight;
        thePicture.itsBytes.assign((size_t)aWidth * aHeight * 4, 0xAB);
        EXPECT_EQ(RenderImageToBuffer(md.get(), &md->itsGraphics.itsCapabilities, false, true,
                      &RenderFrame, aWidth, aHeight, thePicture.itsBytes.data()),
            nullptr);
        return thePicture;
    }
    SceneCamera Camera(const Picture &aPicture) const
    {
        SceneCamera theCamera = {aPicture.itsWidth, aPicture.itsHeight, {}};
        CopyMatrix4(theCamera.itsRotation, md->itsOrientationMatrix);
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
        md->itsSlider = {SliderOnEdge, e.itsNode, e.itsDirection, 0.5f};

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

}  // namespace
