// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures of whole frames, judged by properties: transparency where nothing
// is, white walls, each w-level's hue where the camera puts its nodes, the
// goal and the ball in the colours of their states.
#include "MazeWalk.h"
#include "RenderedPicture.h"

#include <numbers>
#include <string>

namespace {

TEST_F(PictureTest, WithoutAMazeTheFrameIsTransparentBlack)
{
    Picture thePicture = Capture(64, 48);
    for (uint8_t theByte : thePicture.itsBytes)
        ASSERT_EQ(theByte, 0);
}

TEST_F(PictureTest, WideFrameHasTransparentMarginsAndAnOpenWhiteBox)
{
    MakeMaze(3, 7);
    const uint32_t W = 900, H = 400;
    Picture p = Capture(W, H);

    // The box's front opening spans the height exactly, so it covers the
    // columns 250 to 650; everything beside it is (0, 0, 0, 0).
    for (uint32_t y = 0; y < H; y++)
        for (uint32_t x = 0; x < W; x++) {
            if (x >= 247 && x < 653)
                continue;
            Pixel q = p.at((int)x, (int)y);
            ASSERT_TRUE(q.r == 0 && q.g == 0 && q.b == 0 && q.a == 0)
                << "margin pixel " << x << "," << y;
        }
    for (uint32_t y = 5; y < H - 5; y += 10) {
        EXPECT_EQ(p.at(253, (int)y).a, 255) << y;
        EXPECT_EQ(p.at(646, (int)y).a, 255) << y;
    }

    // Walls in view-aligned coordinates (unrotated: frame = view), each
    // sampled where no part of the maze stands in front: left, right,
    // bottom, top and back. All are white, lit to different greys.
    const Vector4 theWallPoints[] = {{-1.5, 0.1, 0.0, 1}, {1.5, -0.1, 0.0, 1}, {0.1, -1.5, 0.0, 1},
        {-0.1, 1.5, 0.0, 1}, {0.5, 0.5, 1.5, 1}};
    int theBrightest = 0;
    for (const Vector4 &w : theWallPoints) {
        Pixel q = PixelAtFramePoint(p, w);
        EXPECT_EQ(q.a, 255);
        EXPECT_TRUE(IsNeutral(q)) << q.r << " " << q.g << " " << q.b;
        EXPECT_GE(q.r, 40);
        theBrightest = std::max(theBrightest, q.r);
    }
    // The back wall faces the light: it is near full white. No near wall
    // is in the way of any of this: the box is open toward the viewer.
    EXPECT_GE(PixelAtFramePoint(p, theWallPoints[4]).r, 230);
    EXPECT_EQ(theBrightest, PixelAtFramePoint(p, theWallPoints[4]).r);
}

TEST_F(PictureTest, EachWLevelShowsItsHueWhereTheCameraPutsItsNodes)
{
    for (unsigned int n : {2u, 3u}) {
        for (unsigned int theSeed : {1u, 2u, 3u}) {
            SCOPED_TRACE("size " + std::to_string(n) + " seed " + std::to_string(theSeed));
            MakeMaze(n, theSeed);
            Picture p = Capture(600, 600);
            for (unsigned int w = 0; w < n; w++) {
                const double theExpected = GameHueAngle(0.75 * w / (n - 1));
                int theChecked = 0;
                // Front nodes (z = 0) that nothing of another colour covers:
                // not the ball's, not the goal's, and no w track arriving.
                for (uint8_t x = 0; x < n; x++)
                    for (uint8_t y = 0; y < n; y++) {
                        MazePoint theNode = {x, y, 0, (uint8_t)w};
                        if (SameNode(theNode, md->itsSlider.itsNode)
                            || SameNode(theNode, md->itsGoal)
                            || md->itsNodes[x][y][0][w].itsInbound[3])
                            continue;
                        Pixel q = PixelAtFramePoint(p, NodeFramePoint(theNode));
                        EXPECT_EQ(q.a, 255);
                        EXPECT_LT(HueDistance(HueAngle(q.r, q.g, q.b), theExpected), 12.0)
                            << "node " << (int)x << (int)y << "0" << w << ": " << q.r << " " << q.g
                            << " " << q.b;
                        theChecked++;
                    }
                EXPECT_GT(theChecked, 0) << "w " << w;
            }
        }
    }
}

TEST_F(PictureTest, ShearMovesEachLevelAlongTheDiagonal)
{
    MakeMaze(3, 11);
    Set4DShearFactor(md.get(), 2.5);  // a larger shear moves the nodes visibly apart
    const double h = md->its4DShear;
    // Nodes only, so that no track of another level passes in front.
    for (auto &a : md->itsNodes)
        for (auto &b : a)
            for (auto &c : b)
                for (MazeNode &theNode : c)
                    theNode = MazeNode {};
    md->itsSlider.itsNode = {0, 2, 2, 0};
    md->itsGoal = {0, 2, 0, 0};
    Picture p = Capture(600, 600);

    // Node (2, 0, 1, 2) is at grid (2 + h, h, 1 + h), frame (1 + h, h − 1, h),
    // in violet; the w = 1 node stays where the unsheared grid puts it and the
    // w = 0 node moves the other way.
    const Vector4 theFramePoint = GridToFrame(2 + h, h, 1 + h);
    EXPECT_DOUBLE_EQ(theFramePoint.x, 1 + h);
    EXPECT_DOUBLE_EQ(theFramePoint.y, h - 1);
    EXPECT_DOUBLE_EQ(theFramePoint.z, h);
    struct {
        Vector4 itsFramePoint;
        double itsHue;
    } const theCases[] = {
        {theFramePoint, 0.75},
        {GridToFrame(2, 0, 1), 0.375},
        {GridToFrame(2 - h, -h, 1 - h), 0.0},
    };
    for (const auto &c : theCases) {
        Pixel q = PixelAtFramePoint(p, c.itsFramePoint);
        EXPECT_EQ(q.a, 255);
        EXPECT_LT(HueDistance(HueAngle(q.r, q.g, q.b), GameHueAngle(c.itsHue)), 12.0)
            << c.itsHue << ": " << q.r << " " << q.g << " " << q.b;
    }
}

TEST_F(PictureTest, WTracksBlendTheHuesOfTheirTwoLevels)
{
    MakeMaze(2, 5);
    // A w track from the front corner node (0, 0, 0, 0) to (0, 0, 0, 1).
    md->itsNodes[0][0][0][0].itsOutbound[3] = true;
    md->itsNodes[0][0][0][1].itsInbound[3] = true;
    md->itsSlider.itsNode = {1, 1, 1, 0};
    md->itsGoal = {1, 1, 1, 1};
    Picture p = Capture(600, 600);
    // Its midpoint is the unsheared grid point, halfway from hue 0 to 0.75.
    Pixel q = PixelAtFramePoint(p, GridToFrame(0, 0, 0));
    const double theHue = HueAngle(q.r, q.g, q.b);
    EXPECT_LT(HueDistance(theHue, GameHueAngle(0.375)), 20.0) << q.r << " " << q.g << " " << q.b;
    EXPECT_GT(HueDistance(theHue, GameHueAngle(0.0)), 60.0);
    EXPECT_GT(HueDistance(theHue, GameHueAngle(0.75)), 60.0);
}

class GoalAndBallTest : public PictureTest {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        MakeMaze(3, 21);
        md->itsSlider = {SliderAtNode, {0, 0, 0, 0}, 0, {}, 0.0f};
        md->itsGoal = {2, 2, 0, 1};
    }
    // A point on the right bar of the goal's front frame; its hole would
    // show the node inside.
    Pixel GoalBar(const Picture &p)
    {
        const double G = md->itsGoalSize;
        const double s = GetScaled4DShear(3, md->its4DShear, md->itsGoal.w);
        return PixelAtFramePoint(p,
            GridToFrame(md->itsGoal.x + s + 0.875 * G, md->itsGoal.y + s, md->itsGoal.z + s - G));
    }
    Pixel BallCentre(const Picture &p)
    {
        return PixelAtFramePoint(p, NodeFramePoint(md->itsSlider.itsNode));
    }
};

TEST_F(GoalAndBallTest, GoalShowsItsHueThenWhiteWhenSolvedOrFlashing)
{
    Pixel q = GoalBar(Capture(900, 900));
    EXPECT_LT(HueDistance(HueAngle(q.r, q.g, q.b), GameHueAngle(0.375)), 12.0)
        << q.r << " " << q.g << " " << q.b;

    md->itsMazeIsSolved = true;
    q = GoalBar(Capture(900, 900));
    EXPECT_TRUE(IsNeutral(q)) << q.r << " " << q.g << " " << q.b;
    EXPECT_GE(q.r, 200);

    md->itsMazeIsSolved = false;
    md->itsSimulation = SimulationFlashGoal;
    md->itsSimulationElapsedTime = std::numbers::pi / 64;  // the flash's peak
    q = GoalBar(Capture(900, 900));
    EXPECT_TRUE(IsNeutral(q)) << q.r << " " << q.g << " " << q.b;
    EXPECT_GE(q.r, 200);
}

TEST_F(GoalAndBallTest, BallIsAPaleHueThatPulsesToWhite)
{
    md->itsSimulation = SimulationPulseSlider;
    md->itsSimulationElapsedTime = 0;
    Pixel q = BallCentre(Capture(600, 600));
    EXPECT_GT(std::max({q.r, q.g, q.b}) - std::min({q.r, q.g, q.b}), 20) << "pale, not white";
    EXPECT_LT(HueDistance(HueAngle(q.r, q.g, q.b), GameHueAngle(0.0)), 12.0);

    md->itsSimulationElapsedTime = std::numbers::pi / 32;
    q = BallCentre(Capture(600, 600));
    EXPECT_TRUE(IsNeutral(q, 1)) << q.r << " " << q.g << " " << q.b;
    EXPECT_GE(q.r, 200);

    // Halfway along a w edge the ball takes the hue halfway between the levels.
    md->itsSimulation = SimulationNone;
    md->itsSlider = {SliderOnEdge, {0, 0, 0, 0}, 3, {}, 0.5f};
    md->itsNodes[0][0][0][0].itsOutbound[3] = true;
    md->itsNodes[0][0][0][1].itsInbound[3] = true;
    Picture p = Capture(600, 600);
    const double s = GetScaled4DShear(3, md->its4DShear, 0.5);
    q = PixelAtFramePoint(p, GridToFrame(s, s, s));
    EXPECT_LT(HueDistance(HueAngle(q.r, q.g, q.b), GameHueAngle(0.1875)), 12.0)
        << q.r << " " << q.g << " " << q.b;
}

TEST_F(PictureTest, EmptyOrIncompleteFramebuffersDrawNothingAndReportNothing)
{
    MakeMaze(2, 3);
    ASSERT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);

    ScreenFramebuffer theScreen(32, 32);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_EQ(RenderFrame(md.get(), gl.get(), 0, 0), nullptr);
    EXPECT_DOUBLE_EQ(gl->itsProjection[0][0], 2.0);  // hw = 0.5, d = 1
    for (uint8_t theByte : theScreen.readPixels())
        ASSERT_EQ(theByte, 0);  // cleared, and nothing drawn in an empty viewport

    GLuint theIncomplete = 0;
    glGenFramebuffers(1, &theIncomplete);
    glBindFramebuffer(GL_FRAMEBUFFER, theIncomplete);
    EXPECT_EQ(RenderFrame(md.get(), gl.get(), 32, 32), nullptr);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    glDeleteFramebuffers(1, &theIncomplete);
}

TEST_F(PictureTest, DrawingErrorsComeBackAsText)
{
    MakeMaze(2, 3);
    ScreenFramebuffer theScreen(16, 16);
    // Without the set-up the programs are 0, which names no program.
    ErrorText theError = RenderFrame(md.get(), gl.get(), 16, 16);
    ASSERT_NE(theError, nullptr);
    EXPECT_EQ(std::u16string(theError), u"GL_INVALID_VALUE:  Numeric argument out of range.");
    while (glGetError() != GL_NO_ERROR) { }
}

}  // namespace
