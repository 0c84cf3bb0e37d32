// SPDX-License-Identifier: GPL-3.0-or-later
// The light on every kind of surface: node spheres, the ball, the x, y and
// z tracks and the hue-blended w tracks, each pixel against the colour an
// ideal surface there gets from a light fixed to the viewer, in a turned
// maze where every tube direction carries light evaluators of its own.
#include "RenderedPicture.h"
#include "SceneRays.h"

#include <string>

namespace {

class LightingTest : public PictureTest {
protected:
    // A maze of size 3 with nothing but the edges named, thick enough to
    // judge many pixels of each, and the levels sheared well apart.
    void MakeSparseMaze(const Isometry &anOrientation)
    {
        MakeMaze(3, 17);
        for (auto &a : md->itsNodes)
            for (auto &b : a)
                for (auto &c : b)
                    for (MazeNode &theNode : c)
                        theNode = MazeNode {};
        struct {
            MazePoint itsNode;
            int itsDirection;
        } const theEdges[] = {
            {{0, 1, 1, 1}, 0},
            {{1, 0, 1, 0}, 1},
            {{1, 1, 0, 2}, 2},
            {{1, 1, 1, 0}, 3},
            {{2, 0, 0, 1}, 3},
            {{0, 2, 2, 0}, 0},
            {{2, 1, 2, 1}, 1},
            {{0, 0, 1, 2}, 2},
            {{0, 2, 0, 1}, 3},
            {{2, 2, 0, 0}, 3},
            {{0, 0, 0, 1}, 1},
            {{0, 1, 2, 1}, 3},
        };
        for (const auto &e : theEdges) {
            const MazePoint &p = e.itsNode;
            md->itsNodes[p.x][p.y][p.z][p.w].itsOutbound[e.itsDirection] = true;
        }
        md->its4DShear = 0.35;
        md->itsNodeRadius = 0.11;
        md->itsTrackRadius = 0.1;
        md->itsSliderRadius = 0.25;
        md->itsSlider = {SliderAtNode, {0, 2, 1, 1}, 0, {}, 0.0f};
        md->itsGoal = {2, 0, 2, 0};
        md->itsOrientation = anOrientation;
    }

    std::vector<LightVerdict> Judge(const Picture &aPicture)
    {
        SceneCamera theCamera = {aPicture.itsWidth, aPicture.itsHeight, {}};
        CopyMatrix4(theCamera.itsRotation, gl->itsOrientationMatrix);
        return JudgeLitPixels(aPicture, theCamera, MazeScene(md.get()), 3, 2, kSceneGroups,
            [](const SceneShape &s, const SceneHit &) { return s.itsGroup; });
    }
};

Isometry Normalized(double a, double b, double c, double d)
{
    const double l = std::sqrt(a * a + b * b + c * c + d * d);
    return {a / l, b / l, c / l, d / l};
}

TEST_F(LightingTest, EverySurfaceFollowsTheViewersLight)
{
    // Turned three ways, none with a tube direction within 50 degrees of
    // the line of sight, so that every tube shows its lit side.
    const Isometry theOrientations[] = {Normalized(-0.4, -0.5, -1.25, 0.15),
        Normalized(0.35, -0.6, -0.1, 0.35), Normalized(0.65, -1.0, 0.6, 0.15)};
    for (const Isometry &q : theOrientations) {
        SCOPED_TRACE("orientation " + std::to_string(q.a) + " " + std::to_string(q.b) + " "
            + std::to_string(q.c) + " " + std::to_string(q.d));
        MakeSparseMaze(q);
        const Picture p = Capture(900, 900);
        const std::vector<LightVerdict> theVerdicts = Judge(p);
        // The spheres' 512 facets bend the normal more than the tubes' 64
        // sides, which are faithful to about a unit.
        struct {
            SceneGroup itsGroup;
            double itsTolerance;
        } const theGroups[] = {{GroupNode, 7}, {GroupBall, 7}, {GroupTrackX, 3}, {GroupTrackY, 3},
            {GroupTrackZ, 3}, {GroupTrackW, 3}};
        for (const auto &[g, theTolerance] : theGroups) {
            const LightVerdict &v = theVerdicts[(size_t)g];
            EXPECT_GE(v.itsChecked, 150) << kSceneGroupNames[g];
            EXPECT_LE(v.itsWorst, theTolerance)
                << kSceneGroupNames[g] << " at " << v.itsX << "," << v.itsY << ": seen "
                << v.itsSeen[0] << " " << v.itsSeen[1] << " " << v.itsSeen[2] << ", lit "
                << v.itsExpected.x << " " << v.itsExpected.y << " " << v.itsExpected.z;
        }
    }
}

}  // namespace
