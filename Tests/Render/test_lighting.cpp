// SPDX-License-Identifier: GPL-3.0-or-later
// The light on every kind of surface: node spheres, the ball, the x, y and
// z tracks and the hue-blended w tracks, each pixel against the colour an
// ideal surface there gets from a light fixed to the viewer, in a turned
// maze where every tube direction carries light evaluators of its own; the
// window's moving picture within its coarser meshes' tolerance of the same
// light, and its flat walls as the full picture has them.
#include "RenderedPicture.h"
#include "SceneRays.h"

#include "KesmorFrameUniforms.h"
#include "KesmorMeshes.h"
#include "KesmorWindowFrame.h"
#include "TemporaryResources.h"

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

    // The window's frame while the maze turns, on a renderer too slow for the
    // full detail: the light frame, at the same orientation.
    Picture LightFrame(uint32_t aWidth, uint32_t aHeight)
    {
        EXPECT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);
        ScreenFramebuffer theWindow((GLsizei)aWidth, (GLsizei)aHeight);
        glBindFramebuffer(GL_FRAMEBUFFER, theWindow.name());
        md->itsAngularVelocity = {0.05, 0.08, 0.03};  // set, not applied
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(
                RenderWindowFrame(md.get(), gl.get(), aWidth, aHeight, 0.5, 60.0, true), nullptr);
        EXPECT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindLight);
        md->itsAngularVelocity = {0, 0, 0};
        return Picture {aWidth, aHeight, theWindow.readPixels()};
    }

    // The largest channel difference between two pictures where the full one
    // shows a wall: the model sees only the box there and three pixels round,
    // and the full picture's colour is the same two pixels either way (not a
    // seam between two walls). *aCount: how many pixels were compared.
    int WorstWallDifference(const Picture &aFull, const Picture &aOther, int *aCount)
    {
        const int W = (int)aFull.itsWidth, H = (int)aFull.itsHeight;
        SceneCamera theCamera = {aFull.itsWidth, aFull.itsHeight, {}};
        CopyMatrix4(theCamera.itsRotation, gl->itsOrientationMatrix);
        const std::vector<SceneShape> theShapes = MazeScene(md.get());
        int theWorst = 0;
        *aCount = 0;
        for (int y = 3; y < H - 3; y += 3)
            for (int x = 3; x < W - 3; x += 3) {
                const Pixel c = aFull.at(x, y);
                bool theWall = c.a == 255;
                for (int dy = -2; dy <= 2 && theWall; dy += 2)
                    for (int dx = -2; dx <= 2 && theWall; dx += 2) {
                        const Pixel e = aFull.at(x + dx, y + dy);
                        theWall = e.r == c.r && e.g == c.g && e.b == c.b;
                    }
                for (int dy = -3; dy <= 3 && theWall; dy += 3)
                    for (int dx = -3; dx <= 3 && theWall; dx += 3) {
                        V3 o, d;
                        theCamera.PixelRay(x + dx, y + dy, &o, &d);
                        theWall = CastRay(theShapes, o, d).itsShape < 0;
                    }
                if (!theWall)
                    continue;
                const Pixel b = aOther.at(x, y);
                (*aCount)++;
                theWorst = std::max(
                    {theWorst, std::abs(c.r - b.r), std::abs(c.g - b.g), std::abs(c.b - b.b)});
            }
        return theWorst;
    }

    std::vector<LightVerdict> Judge(const Picture &aPicture, int aMargin = 3)
    {
        SceneCamera theCamera = {aPicture.itsWidth, aPicture.itsHeight, {}};
        CopyMatrix4(theCamera.itsRotation, gl->itsOrientationMatrix);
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

        // The walls: within a unit of the full picture's.
        int theWallPixels = 0;
        EXPECT_LE(WorstWallDifference(theFull, p, &theWallPixels), 1);
        EXPECT_GE(theWallPixels, 20000);
    }
    // Facing the eye, the far wall carries the highlight as well.
    MakeSparseMaze(Normalized(1.0, 0.04, -0.03, 0.0));
    const Picture theFull = Capture(300, 300);
    int theWallPixels = 0;
    EXPECT_LE(WorstWallDifference(theFull, LightFrame(300, 300), &theWallPixels), 1);
    EXPECT_GE(theWallPixels, 2000);
}

// The moving picture's programs serve its frames only: outside them, and in
// every capture, each part is drawn with the full picture's program.
TEST_F(LightingTest, TheLightProgramsServeOnlyTheMovingPicture)
{
    MakeSparseMaze(Normalized(0.35, -0.6, -0.1, 0.35));
    const Picture theBefore = Capture(300, 300);
    LightFrame(300, 300);
    const GraphicsDataGL *g = gl.get();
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

// A light shader that cannot be read costs only speed: the moving picture
// draws with the full picture's programs, with no error and no alert.
TEST_F(LightingTest, WithoutItsShadersTheMovingPictureDrawsWithTheFullPrograms)
{
    MakeSparseMaze(Normalized(0.35, -0.6, -0.1, 0.35));
    const Picture theFull = Capture(300, 300);
    Picture p;
    {
        TemporaryResources theEmptyFolder;
        p = LightFrame(300, 300);
    }
    for (const LightProgramGL &theProgram : gl->itsLightPrograms)
        EXPECT_EQ(theProgram.itsProgram, 0u);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    int theWallPixels = 0;
    EXPECT_LE(WorstWallDifference(theFull, p, &theWallPixels), 1);
    EXPECT_GE(theWallPixels, 2000);
    EXPECT_EQ(Capture(300, 300).itsBytes, theFull.itsBytes);
}

// One full-detail tube across a 256-pixel square, seen along its side,
// with the highlight on it, drawn with aProgram; the pixels.
std::vector<uint8_t> DrawTestTube(
    const GraphicsDataGL *g, GLuint aProgram, const UniformLocationsGL &L, GLuint aVertexArray)
{
    ScreenFramebuffer theTarget(256, 256);
    glBindFramebuffer(GL_FRAMEBUFFER, theTarget.name());
    glViewport(0, 0, 256, 256);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindTexture(GL_TEXTURE_2D, g->itsHueTexture);
    glUseProgram(aProgram);
    // Turned a little about x and y, so that the normals sweep the highlight.
    const float theMatrix[16] = {
        0.85f, 0.05f, 0.1f, 0, 0.0f, 0.8f, -0.3f, 0, -0.1f, 0.3f, 0.45f, 0, 0, 0, 0, 1};
    glUniformMatrix4fv(L.itsModelViewMatrix, 1, GL_FALSE, theMatrix);
    glUniformMatrix4fv(L.itsModelViewProjectionMatrix, 1, GL_FALSE, theMatrix);
    glUniform3f(L.itsScaleFactors, 1.6f, 0.8f, 0.8f);
    glUniform3f(L.itsDiffuseEvaluator, -0.27f, 0.27f, -0.92f);
    glUniform3f(L.itsSpecularEvaluator, -0.14f, 0.14f, -0.98f);
    glUniform3f(L.itsColor, 0.0f, 0.6f, 0.9f);
    glUniform1f(L.itsHueA, 0.1f);
    glUniform1f(L.itsHueB, 0.6f);
    BindTubeVAO(aVertexArray);
    DrawTubeMesh();
    glEnable(GL_CULL_FACE);
    return theTarget.readPixels();
}

// On the same mesh, the moving picture's programs for curved surfaces give
// the full programs' light: the highlight's power by multiplications, and
// nothing else, changes.
TEST_F(LightingTest, TheLightProgramsGiveTheFullProgramsLightOnTheSameMesh)
{
    MakeSparseMaze(Normalized(0.35, -0.6, -0.1, 0.35));
    LightFrame(64, 64);
    const GraphicsDataGL *g = gl.get();
    struct {
        FrameProgram itsKind;
        GLuint itsFull;
        const UniformLocationsGL *itsFullUniforms;
        GLuint itsVertexArray;
    } const theCases[] = {
        {FrameProgramColor, g->itsColorProgram, &g->itsColorUniforms, g->itsVertexArrays.itsTube},
        {FrameProgramHueBlend, g->itsHueBlendProgram, &g->itsHueBlendUniforms,
            g->itsVertexArrays.itsTubeWithWeights},
    };
    for (const auto &c : theCases) {
        const LightProgramGL &theLight = g->itsLightPrograms[c.itsKind];
        const std::vector<uint8_t> a =
            DrawTestTube(g, c.itsFull, *c.itsFullUniforms, c.itsVertexArray);
        const std::vector<uint8_t> b =
            DrawTestTube(g, theLight.itsProgram, theLight.itsUniforms, c.itsVertexArray);
        int theLit = 0, theBright = 0, theWorst = 0;
        for (size_t i = 0; i < a.size(); i += 4) {
            theLit += a[i + 3] == 255;
            // The colours have a channel of 0: well above it, the highlight.
            theBright += std::min({a[i], a[i + 1], a[i + 2]}) > 30;
            for (size_t j = i; j < i + 3; j++)
                theWorst = std::max(theWorst, std::abs((int)a[j] - (int)b[j]));
        }
        EXPECT_GT(theLit, 10000) << c.itsKind;
        EXPECT_GT(theBright, 100) << c.itsKind;
        EXPECT_LE(theWorst, 1) << c.itsKind;
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

}  // namespace
