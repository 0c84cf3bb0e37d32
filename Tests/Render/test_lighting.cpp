// SPDX-License-Identifier: GPL-3.0-or-later
// The light on every kind of surface: node spheres, the ball, the x, y and
// z tracks and the hue-blended w tracks, each pixel against the colour an
// ideal surface there gets from a light fixed to the viewer, in a turned
// maze where every tube direction carries light evaluators of its own; the
// window's moving picture within its coarser meshes' tolerance of the same
// light, and its flat walls as the full picture has them.
#include "RenderedPicture.h"
#include "SceneRays.h"

#include "KesmorWindowFrame.h"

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
        md->itsSlider = {SliderAtNode, {0, 2, 1, 1}, 0, 0.0f};
        md->itsGoal = {2, 0, 2, 0};
        md->itsOrientation = anOrientation;
    }

    // The window's frame while the maze turns, on a renderer too slow for the
    // full detail: the light frame, at the same orientation.
    Picture LightFrame(uint32_t aWidth, uint32_t aHeight)
    {
        EXPECT_EQ(SetUpGraphicsAsNeeded(md.get()), nullptr);
        ScreenFramebuffer theWindow((GLsizei)aWidth, (GLsizei)aHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, theWindow.name());
        md->itsAngularVelocity = {0.05, 0.08, 0.03};  // set, not applied
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(RenderWindowFrame(md.get(), aWidth, aHeight, 0.5, 60.0, true), nullptr);
        EXPECT_EQ(GetLastWindowFrameKind(md.get()), FrameKindLight);
        md->itsAngularVelocity = {0, 0, 0};
        return Picture {aWidth, aHeight, theWindow.readPixels()};
    }

    std::vector<LightVerdict> Judge(const Picture &aPicture, int aMargin = 3)
    {
        SceneCamera theCamera = {aPicture.itsWidth, aPicture.itsHeight, {}};
        CopyMatrix4(theCamera.itsRotation, md->itsOrientationMatrix);
        return JudgeLitPixels(aPicture, theCamera, MazeScene(md.get()), aMargin, 2, kSceneGroups,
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

// The light frame's coarser meshes (12-sided tubes, 32-facet nodes, the
// 128-facet ball) and its cheaper programs still give every surface the
// viewer's light: interpolated normals keep the tubes within a few units (4
// measured), the facets of nodes and ball stray more (43 and 16 measured,
// judged 8 pixels inside). The walls, lit at their vertices, are the full
// picture's within a unit.
TEST_F(LightingTest, TheMovingPictureFollowsTheSameLight)
{
    const Isometry theOrientations[] = {
        Normalized(-0.4, -0.5, -1.25, 0.15), Normalized(0.65, -1.0, 0.6, 0.15)};
    for (const Isometry &q : theOrientations) {
        SCOPED_TRACE("orientation " + std::to_string(q.a) + " " + std::to_string(q.b) + " "
            + std::to_string(q.c) + " " + std::to_string(q.d));
        MakeSparseMaze(q);
        const Picture theFull = Capture(900, 900);
        const Picture p = LightFrame(900, 900);
        const std::vector<LightVerdict> theVerdicts = Judge(p, 8);
        struct {
            SceneGroup itsGroup;
            double itsTolerance;
        } const theGroups[] = {{GroupNode, 48}, {GroupBall, 20}, {GroupTrackX, 6}, {GroupTrackY, 6},
            {GroupTrackZ, 6}, {GroupTrackW, 6}};
        for (const auto &[g, theTolerance] : theGroups) {
            const LightVerdict &v = theVerdicts[(size_t)g];
            EXPECT_GE(v.itsChecked, 150) << kSceneGroupNames[g];
            EXPECT_LE(v.itsWorst, theTolerance)
                << kSceneGroupNames[g] << " at " << v.itsX << "," << v.itsY << ": seen "
                << v.itsSeen[0] << " " << v.itsSeen[1] << " " << v.itsSeen[2] << ", lit "
                << v.itsExpected.x << " " << v.itsExpected.y << " " << v.itsExpected.z;
        }

        // Where the model sees only the box, three pixels from anything else,
        // the walls: within a unit of the full picture's.
        SceneCamera theCamera = {900, 900, {}};
        CopyMatrix4(theCamera.itsRotation, md->itsOrientationMatrix);
        const std::vector<SceneShape> theShapes = MazeScene(md.get());
        int theWallPixels = 0, theWorst = 0;
        for (int y = 3; y < 897; y += 3)
            for (int x = 3; x < 897; x += 3) {
                // Inside one wall: the same colour two pixels either way.
                const Pixel c = theFull.at(x, y);
                bool theBoxOnly = c.a == 255;
                for (int dy = -2; dy <= 2 && theBoxOnly; dy += 2)
                    for (int dx = -2; dx <= 2 && theBoxOnly; dx += 2) {
                        const Pixel e = theFull.at(x + dx, y + dy);
                        theBoxOnly = e.r == c.r && e.g == c.g && e.b == c.b;
                    }
                for (int dy = -3; dy <= 3 && theBoxOnly; dy += 3)
                    for (int dx = -3; dx <= 3 && theBoxOnly; dx += 3) {
                        V3 o, d;
                        theCamera.PixelRay(x + dx, y + dy, &o, &d);
                        theBoxOnly = CastRay(theShapes, o, d).itsShape < 0;
                    }
                if (!theBoxOnly)
                    continue;
                const Pixel a = theFull.at(x, y), b = p.at(x, y);
                theWallPixels++;
                theWorst = std::max(
                    {theWorst, std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            }
        EXPECT_GE(theWallPixels, 20000);
        EXPECT_LE(theWorst, 1);
    }
}

// The moving picture's programs serve its frames only: outside them, and in
// every capture, each part is drawn with the full picture's program.
TEST_F(LightingTest, TheLightProgramsServeOnlyTheMovingPicture)
{
    MakeSparseMaze(Normalized(0.35, -0.6, -0.1, 0.35));
    const Picture theBefore = Capture(300, 300);
    LightFrame(300, 300);
    const GraphicsDataGL *g = &md->itsGraphics;
    const UniformLocationsGL *L = nullptr;
    for (int k = 0; k < kFrameProgramCount; k++) {
        EXPECT_NE(g->itsLightPrograms[k].itsProgram, 0u) << k;
        const GLuint theProgram = GetFrameProgram(g, (FrameProgram)k, &L);
        EXPECT_EQ(
            theProgram, k == FrameProgramHueBlend ? g->itsHueBlendProgram : g->itsColorProgram);
        EXPECT_EQ(L, k == FrameProgramHueBlend ? &g->itsHueBlendUniforms : &g->itsColorUniforms);
    }
    EXPECT_EQ(Capture(300, 300).itsBytes, theBefore.itsBytes);
}

}  // namespace
