// SPDX-License-Identifier: GPL-3.0-or-later
// The window's frame against the full picture: the same bytes at rest, in a
// pulse over the kept picture and after a motion ends; lighter only while
// moving over budget (frame times injected); GL state fit for a capture; the
// hint and the blink in the window's frames only, and gone when they end.
#include "RenderedPicture.h"

#include "KesmorFrameUniforms.h"
#include "KesmorHighlights.h"
#include "KesmorSimulation.h"
#include "KesmorWindowFrame.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace {

// Each test builds a scene in the shared model record, draws it with RenderWindowFrame into an
// offscreen window and compares the bytes with a RenderFrame picture, usually a multisampled one
// resolved to one sample per pixel. The kind of frame is checked beside the bytes, since a full
// redraw would also give the right picture where a pulse is meant. Buffers, timings and the kept
// picture live on in the model between calls, so the order of frames within a test decides what
// the next one does.
constexpr GLsizei W = 96, H = 72;
// At 60 frames per second one frame lasts about 16.7 ms: kSlow is nine times that, kFast less than
// a third of it.
constexpr double kRate = 60.0, kSlow = 0.150, kFast = 0.005;

// The picture as the multisampled window drew it before: RenderFrame into
// as many samples as the window asked for (at most what the GL has),
// resolved into a single-sampled buffer.
class ReferenceTarget {
public:
    ReferenceTarget()
    {
        GLint theSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &theSamples);
        theSamples = theSamples < 8 ? theSamples : 8;
        glGenFramebuffers(1, &itsFramebuffer);
        glGenRenderbuffers(2, itsRenderbuffers);
        glBindFramebuffer(GL_FRAMEBUFFER, itsFramebuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, itsRenderbuffers[0]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, theSamples, GL_RGBA8, W, H);
        glFramebufferRenderbuffer(
            GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, itsRenderbuffers[0]);
        glBindRenderbuffer(GL_RENDERBUFFER, itsRenderbuffers[1]);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, theSamples, GL_DEPTH_COMPONENT24, W, H);
        glFramebufferRenderbuffer(
            GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, itsRenderbuffers[1]);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
    }
    ~ReferenceTarget()
    {
        glDeleteRenderbuffers(2, itsRenderbuffers);
        glDeleteFramebuffers(1, &itsFramebuffer);
    }
    std::vector<uint8_t> draw(ModelData *md, GraphicsDataGL *gl, const ScreenFramebuffer &aResolved)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, itsFramebuffer);
        EXPECT_EQ(RenderFrame(md, gl, W, H), nullptr);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, itsFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, aResolved.name());
        glBlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        return aResolved.readPixels();
    }

private:
    GLuint itsFramebuffer = 0;
    GLuint itsRenderbuffers[2] = {0, 0};
};

class WindowFrameTest : public PictureTest {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        ASSERT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);
        itsWindow.reset(new ScreenFramebuffer(W, H));
        itsResolved.reset(new ScreenFramebuffer(W, H));
        itsReference.reset(new ReferenceTarget);
    }
    void TearDown() override
    {
        itsReference.reset();
        itsResolved.reset();
        itsWindow.reset();
        PictureTest::TearDown();
    }

    // A scene of its own for each number: maze size, seed, turn, shear,
    // the ball part way along an edge, now and then a solved maze.
    void MakeScene(unsigned int aNumber)
    {
        // Sizes cycle through 2, 3 and 4: scene 4 gets size 3 and seed 1004.
        MakeMaze(2 + aNumber % 3, 1000 + aNumber);
        // A seed taken from the scene number makes the turn and shear below the same in each run,
        // so a failing scene can be drawn again by its number.
        srandom(7 * aNumber + 1);
        // Steps of 0.001 from -1 to 1: a remainder of 0 gives -1, 1000 gives 0 and 2000 gives 1.
        auto theRandom = [] { return (double)(random() % 2001) / 1000.0 - 1.0; };
        double q[4], theLength = 0;
        for (double &c : q) {
            c = theRandom();
            theLength += c * c;
        }
        // The orientation has to be a unit quaternion; the small addend keeps the division defined
        // even if all four numbers came out as 0.
        theLength = std::sqrt(theLength) + 1e-9;
        md->itsOrientation = {
            q[0] / theLength, q[1] / theLength, q[2] / theLength, q[3] / theLength};
        // The factor lies between 0.5 and 1.5, so the shear is scaled but never removed or
        // reversed.
        md->its4DShear *= 0.5 + 0.5 * (theRandom() + 1.0);
        // Without spin the scene counts as at rest; tests that want motion set a velocity or a
        // drag afterwards.
        md->itsAngularVelocity = {0, 0, 0};
        md->itsMazeIsSolved = aNumber % 11 == 0;
    }

    std::vector<uint8_t> WindowFrame(
        double aLastFrameSeconds, bool aMultisampling = true, bool aPixelsWanted = false)
    {
        glBindFramebuffer(GL_FRAMEBUFFER, itsWindow->name());
        EXPECT_EQ(RenderWindowFrame(md.get(), gl.get(), W, H, aLastFrameSeconds, kRate,
                      aMultisampling, aPixelsWanted),
            nullptr);
        ExpectStateLeftForTheWindow();
        return itsWindow->readPixels();
    }

    // The full picture as the window's frames draw it, highlights and all.
    std::vector<uint8_t> ReferenceWithHighlights()
    {
        gl->itsWindowBuffers.itsHighlightsShown = true;
        std::vector<uint8_t> thePixels = Reference();
        gl->itsWindowBuffers.itsHighlightsShown = false;
        return thePixels;
    }

    // The full picture with the ball at the pulse's step nearest to its
    // time, as the window's kept ball squares have it.
    std::vector<uint8_t> ReferenceAtPulseStep(bool aHighlightsShown = false)
    {
        WindowBuffersGL &b = gl->itsWindowBuffers;
        const double f = (std::cos(32.0 * md->itsSimulationElapsedTime) + 1.0) / 2.0;
        b.itsPulseStepChosen = true;
        b.itsPulseStep = (int32_t)std::lround(f * kPulseSteps);
        std::vector<uint8_t> thePixels = aHighlightsShown ? ReferenceWithHighlights() : Reference();
        b.itsPulseStepChosen = false;
        return thePixels;
    }

    std::vector<uint8_t> Reference()
    {
        std::vector<uint8_t> thePixels = itsReference->draw(md.get(), gl.get(), *itsResolved);
        glBindFramebuffer(GL_FRAMEBUFFER, itsWindow->name());
        return thePixels;
    }

    // What the view and a capture after it rely on.
    void ExpectStateLeftForTheWindow()
    {
        GLint theDraw = -1, theRead = -1, theDepthFunc = 0;
        glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &theDraw);
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &theRead);
        glGetIntegerv(GL_DEPTH_FUNC, &theDepthFunc);
        EXPECT_EQ((GLuint)theDraw, itsWindow->name());
        EXPECT_EQ((GLuint)theRead, itsWindow->name());
        EXPECT_EQ(theDepthFunc, GL_LESS);
        EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
        EXPECT_FALSE(gl->itsWindowBuffers.itsLightMeshes);
        EXPECT_FALSE(gl->itsWindowBuffers.itsHighlightsShown);
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }

    // Three full frames of aSeconds each, as the choice measures them.
    void FullFramesTaking(double aSeconds)
    {
        for (int i = 0; i < 3; i++) {
            WindowFrame(aSeconds);
            ASSERT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindFull);
        }
    }

    std::unique_ptr<ScreenFramebuffer> itsWindow, itsResolved;
    std::unique_ptr<ReferenceTarget> itsReference;
};

size_t DifferentBytes(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    // Only the length of a is walked, so b must be at least as long; both come from targets of the
    // same size.
    size_t theCount = 0;
    for (size_t i = 0; i < a.size(); i++)
        theCount += a[i] != b[i];
    return theCount;
}

TEST_F(WindowFrameTest, AtRestTheWindowShowsTheMultisampledPictureByteForByte)
{
    for (unsigned int theScene = 0; theScene < 300; theScene++) {
        MakeScene(theScene);
        const std::vector<uint8_t> theFrame = WindowFrame(kSlow);
        ASSERT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindFull) << theScene;
        ASSERT_EQ(DifferentBytes(theFrame, Reference()), 0u) << "scene " << theScene;
    }
}

TEST_F(WindowFrameTest, MovingOverBudgetDrawsLightAndTheFrameAtRestIsFullAgain)
{
    MakeScene(4);
    const std::vector<uint8_t> theFull = Reference();
    FullFramesTaking(kSlow);
    md->itsAngularVelocity = {0.05, 0.08, 0.03};  // set, not applied: the same orientation
    md->itsRedrawNeeded = false;
    const std::vector<uint8_t> theLight = WindowFrame(kSlow);
    EXPECT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindLight);
    EXPECT_TRUE(md->itsRedrawNeeded) << "the frame at rest must follow";
    // Lighter meshes, no antialiasing: the silhouettes move, a little.
    const size_t theChanged = DifferentBytes(theLight, theFull);
    EXPECT_GT(theChanged, 100u);
    EXPECT_LT(theChanged, theFull.size() / 4);

    // Still moving, and a light frame was fast: still light.
    WindowFrame(kFast);
    EXPECT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindLight);

    md->itsAngularVelocity = {0, 0, 0};
    EXPECT_EQ(DifferentBytes(WindowFrame(kFast), theFull), 0u);
    EXPECT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindFull);
}

TEST_F(WindowFrameTest, ADragIsAMotionAsWellAsASpin)
{
    MakeScene(5);
    FullFramesTaking(kSlow);
    md->itsGestures.itsDragInProgress = true;
    WindowFrame(kSlow);
    EXPECT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindLight);
    md->itsGestures.itsDragInProgress = false;
    WindowFrame(kSlow);
    EXPECT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindFull);
}

TEST_F(WindowFrameTest, ARendererThatKeepsThePaceStaysAtFullDetailWhileMoving)
{
    MakeScene(6);
    FullFramesTaking(kFast);
    md->itsAngularVelocity = {0.05, 0.08, 0.03};
    for (int i = 0; i < 5; i++) {
        const std::vector<uint8_t> theFrame = WindowFrame(kFast);
        ASSERT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindFull) << i;
        ASSERT_EQ(DifferentBytes(theFrame, Reference()), 0u) << i;
    }
}

size_t LargestDifference(const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    int theLargest = 0;
    for (size_t i = 0; i < a.size(); i++)
        theLargest = std::max(theLargest, std::abs((int)a[i] - (int)b[i]));
    return (size_t)theLargest;
}

constexpr double kPulsePeriod = 2.0 * M_PI / 32.0;

TEST_F(WindowFrameTest, APulseFrameOverTheKeptPictureEqualsTheFullRedraw)
{
    // Times in the first period, then some a period or two later, whose
    // steps the window has kept by then.
    const double theTimes[] = {0.03, 0.05, 0.0981747704, 0.12, 0.17, 0.19, 0.03 + kPulsePeriod,
        0.12 + kPulsePeriod, 0.19 + 2 * kPulsePeriod, 0.0981747704 + 2 * kPulsePeriod};
    for (unsigned int theScene = 0; theScene < 60; theScene++) {
        MakeScene(theScene);
        md->itsSimulation = SimulationPulseSlider;
        md->itsSimulationElapsedTime = 0.0;
        WindowFrame(kSlow);
        ASSERT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindFull);
        // The first pulse frames resolve the whole picture at the ball's own
        // time; the later ones only the ball's square, at the nearest step.
        for (size_t i = 0; i < std::size(theTimes); i++) {
            md->itsSimulationElapsedTime = theTimes[i];
            const std::vector<uint8_t> theFrame = WindowFrame(kSlow);
            ASSERT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindPulse) << theScene;
            const bool theBallOnly = i + 1 >= 3;
            ASSERT_EQ(
                DifferentBytes(theFrame, theBallOnly ? ReferenceAtPulseStep() : Reference()), 0u)
                << "scene " << theScene << " at t = " << theTimes[i];
            EXPECT_LE(LargestDifference(theFrame, Reference()), 1u)
                << "scene " << theScene << " at t = " << theTimes[i];
        }
    }
}

TEST_F(WindowFrameTest, APulseFrameOverTheKeptPictureChangesOnlyTheBallsSquare)
{
    MakeScene(4);
    md->itsSimulation = SimulationPulseSlider;
    int theSquare[4];
    std::vector<uint8_t> thePrevious = WindowFrame(kSlow);
    EXPECT_FALSE(GetLastWindowFrameDamage(gl.get(), theSquare));
    EXPECT_EQ(std::vector<int>(theSquare, theSquare + 4), (std::vector<int> {0, 0, W, H}));
    int theBallOnlyFrames = 0;
    for (int theFrame = 1; theFrame < 30; theFrame++) {
        md->itsSimulationElapsedTime = 0.017 * theFrame;
        const std::vector<uint8_t> theShown = WindowFrame(kSlow);
        if (!GetLastWindowFrameDamage(gl.get(), theSquare))
            continue;
        theBallOnlyFrames++;
        ASSERT_GT(theSquare[2], 0);
        ASSERT_GT(theSquare[3], 0);
        // Every pixel that changed lies in the square; the square is in the window.
        EXPECT_GE(theSquare[0], 0);
        EXPECT_GE(theSquare[1], 0);
        EXPECT_LE(theSquare[0] + theSquare[2], W);
        EXPECT_LE(theSquare[1] + theSquare[3], H);
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++) {
                const size_t i = 4 * ((size_t)y * W + x);
                const bool theInside = x >= theSquare[0] && x < theSquare[0] + theSquare[2]
                    && y >= theSquare[1] && y < theSquare[1] + theSquare[3];
                if (!theInside) {
                    ASSERT_TRUE(std::equal(&theShown[i], &theShown[i] + 4, &thePrevious[i]))
                        << "frame " << theFrame << " pixel " << x << "," << y;
                }
            }
        thePrevious = theShown;
    }
    EXPECT_GE(theBallOnlyFrames, 25);
}

// A window that takes a square of pixels from memory: once a step's square is
// kept, its frames leave the pixels and draw nothing, and the pixels are the
// exact picture's at the step; a new kept picture forgets them.
TEST_F(WindowFrameTest, AKeptStepsSquareComesFromMemoryWithNoGLPassWhereTheWindowTakesIt)
{
    MakeScene(4);
    // The second time round only the ball's colours change, so its square
    // stays where it was; its first period is drawn for a window that takes
    // no pixels (the frame after an exposure is one), so the squares are
    // kept in GL alone at first, and the old pixels must not come back.
    for (LevelPalette thePalette : {LevelPaletteHues, LevelPaletteColourBlind}) {
        md->itsLevelPalette = thePalette;
        ASSERT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);
        const int theFirstWithPixels = thePalette == LevelPaletteHues ? 1 : 30;
        md->itsSimulation = SimulationPulseSlider;
        md->itsSimulationElapsedTime = 0.0;
        std::vector<uint8_t> theShown = WindowFrame(kSlow, true, true);
        ASSERT_EQ(GetLastWindowFramePixels(gl.get()), nullptr);
        int thePixelFrames = 0;
        for (int theFrame = 1; theFrame < 60; theFrame++) {
            md->itsSimulationElapsedTime = 0.0131 * theFrame;
            const std::vector<uint8_t> theBefore = theShown;
            theShown = WindowFrame(kSlow, true, theFrame >= theFirstWithPixels);
            const uint32_t *thePixels = GetLastWindowFramePixels(gl.get());
            if (thePixels == nullptr)
                continue;
            thePixelFrames++;
            int q[4];
            ASSERT_TRUE(GetLastWindowFrameDamage(gl.get(), q));
            ASSERT_EQ(DifferentBytes(theShown, theBefore), 0u) << "frame " << theFrame;
            const std::vector<uint8_t> theExact = ReferenceAtPulseStep();
            size_t theDifferent = 0;
            for (int y = 0; y < q[3]; y++)
                for (int x = 0; x < q[2]; x++) {
                    const uint32_t p = thePixels[(size_t)y * q[2] + x];
                    const uint8_t *e = &theExact[4 * ((size_t)(q[1] + y) * W + q[0] + x)];
                    theDifferent += e[0] != ((p >> 16) & 0xFF) || e[1] != ((p >> 8) & 0xFF)
                        || e[2] != (p & 0xFF);
                }
            ASSERT_EQ(theDifferent, 0u) << "palette " << thePalette << " frame " << theFrame;
        }
        // The steps come round again within a period.
        EXPECT_GE(thePixelFrames, 15) << "palette " << thePalette;
    }

    // Asked for none, the frame draws the square as before.
    md->itsSimulationElapsedTime += kPulsePeriod;
    const std::vector<uint8_t> theFrame = WindowFrame(kSlow);
    EXPECT_EQ(GetLastWindowFramePixels(gl.get()), nullptr);
    EXPECT_EQ(DifferentBytes(theFrame, ReferenceAtPulseStep()), 0u);
}

// The colour of one framebuffer onto another.
void CopyPicture(const ScreenFramebuffer &aFrom, const ScreenFramebuffer &aTo)
{
    glBindFramebuffer(GL_READ_FRAMEBUFFER, aFrom.name());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, aTo.name());
    glBlitFramebuffer(0, 0, W, H, 0, 0, W, H, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// A window whose swap chain takes its back buffers in turn: each frame finds
// in the window what was drawn there that many frames before, and at first
// what no frame drew (magenta here).
TEST_F(WindowFrameTest, WithSeveralBackBuffersEveryPulseFrameShowsTheWholePicture)
{
    const int kFrames = 9;
    for (int theBackBuffers = 1; theBackBuffers <= 3; theBackBuffers++) {
        std::vector<std::unique_ptr<ScreenFramebuffer>> theChain;
        for (int i = 0; i < theBackBuffers; i++) {
            theChain.emplace_back(new ScreenFramebuffer(W, H));
            glClearColor(1.0f, 0.0f, 1.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        MakeScene(20 + theBackBuffers);
        md->itsSimulation = SimulationPulseSlider;
        for (int theFrame = 0; theFrame < kFrames; theFrame++) {
            md->itsSimulationElapsedTime = 0.021 * theFrame;
            const ScreenFramebuffer &theBackBuffer = *theChain[theFrame % theBackBuffers];
            CopyPicture(theBackBuffer, *itsWindow);
            const std::vector<uint8_t> theShown = WindowFrame(kSlow);
            CopyPicture(*itsWindow, theBackBuffer);
            ASSERT_EQ(
                GetLastWindowFrameKind(gl.get()), theFrame == 0 ? FrameKindFull : FrameKindPulse);
            ASSERT_EQ(
                DifferentBytes(theShown, theFrame >= 3 ? ReferenceAtPulseStep() : Reference()), 0u)
                << theBackBuffers << " back buffers, frame " << theFrame;
        }
        // By now a pulse frame resolves only the ball's square: a mark in the
        // window's corner, far from the ball, stays.
        CopyPicture(*theChain[kFrames % theBackBuffers], *itsWindow);
        glBindFramebuffer(GL_FRAMEBUFFER, itsWindow->name());
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 1, 1);
        glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        md->itsSimulationElapsedTime = 0.021 * kFrames;
        const std::vector<uint8_t> theMarked = WindowFrame(kSlow);
        EXPECT_EQ(std::vector<uint8_t>(theMarked.begin(), theMarked.begin() + 4),
            (std::vector<uint8_t> {0, 255, 0, 255}))
            << theBackBuffers << " back buffers";
    }
}

TEST_F(WindowFrameTest, AnyOtherChangeDuringThePulseRedrawsEverything)
{
    const struct {
        const char *itsName;
        void (*itsChange)(ModelData *md);
    } theChanges[] = {
        {"a turn", [](ModelData *md) { md->itsOrientation.b += 1e-3; }},
        {"the shear", [](ModelData *md) { md->its4DShear *= 1.1; }},
        {"the ball moved", [](ModelData *md) { md->itsSlider.itsNode.x ^= 1; }},
        {"a track", [](ModelData *md) { md->itsNodes[1][0][0][0].itsInbound[0] ^= 1; }},
        {"solved", [](ModelData *md) { md->itsMazeIsSolved = !md->itsMazeIsSolved; }},
        {"the goal", [](ModelData *md) { md->itsGoal.y ^= 1; }},
    };
    const double theTimes[] = {0.02, 0.04, 0.06, 0.08, 0.1};
    for (const auto &c : theChanges) {
        MakeScene(8);
        md->itsSimulation = SimulationPulseSlider;
        for (double t : theTimes) {
            md->itsSimulationElapsedTime = t;
            WindowFrame(kSlow);
        }
        c.itsChange(md.get());
        // The ball's squares kept for the old picture are forgotten too.
        for (size_t i = 0; i < std::size(theTimes); i++) {
            md->itsSimulationElapsedTime = theTimes[i] + kPulsePeriod;
            const std::vector<uint8_t> theFrame = WindowFrame(kSlow);
            EXPECT_EQ(GetLastWindowFrameKind(gl.get()), i == 0 ? FrameKindFull : FrameKindPulse)
                << c.itsName;
            EXPECT_EQ(DifferentBytes(theFrame, i >= 3 ? ReferenceAtPulseStep() : Reference()), 0u)
                << c.itsName << ", frame " << i;
        }
    }
}

// The kept picture's key is the drawn record itself: whatever byte of it
// changes, the next frame is drawn whole, with no list of fields to forget.
TEST_F(WindowFrameTest, AChangeToAnyByteOfTheDrawnSceneRedrawsThePicture)
{
    MakeScene(3);  // a 2-maze, not solved
    md->itsSimulation = SimulationPulseSlider;
    md->itsSimulationElapsedTime = 0.02;
    // Small frames, as there are two for each byte.
    ScreenFramebuffer theSmallWindow(8, 8);
    auto SmallFrame = [&] {
        glBindFramebuffer(GL_FRAMEBUFFER, theSmallWindow.name());
        EXPECT_EQ(RenderWindowFrame(md.get(), gl.get(), 8, 8, kFast, kRate, true), nullptr);
        return GetLastWindowFrameKind(gl.get());
    };
    SmallFrame();
    ASSERT_EQ(SmallFrame(), FrameKindPulse);

    uint8_t *theBytes = reinterpret_cast<uint8_t *>(static_cast<DrawnScene *>(md.get()));
    size_t theBytesTried = 0;
    for (size_t i = 0; i < sizeof(DrawnScene); i++) {
        theBytes[i] ^= 1;
        // A maze larger than the record holds cannot be drawn at all.
        const bool theDrawable = md->itsMazeSize <= MAX_MAZE_SIZE;
        if (theDrawable) {
            EXPECT_EQ(SmallFrame(), FrameKindFull) << "byte " << i;
            theBytesTried++;
        }
        theBytes[i] ^= 1;
        if (theDrawable) {
            EXPECT_EQ(SmallFrame(), FrameKindFull) << "byte " << i << " back";
        }
    }
    EXPECT_GE(theBytesTried, sizeof(DrawnScene) - 3);  // all but the size's upper bytes
    EXPECT_EQ(SmallFrame(), FrameKindPulse);
    // And at the window's size the picture is the full one again.
    const std::vector<uint8_t> theFrame = WindowFrame(kFast);
    EXPECT_EQ(DifferentBytes(theFrame, Reference()), 0u);
}

// What the picture is not drawn from leaves the kept picture in place.
TEST_F(WindowFrameTest, ChangesTheDrawingDoesNotReadKeepThePicture)
{
    const struct {
        const char *itsName;
        void (*itsChange)(ModelData *md);
    } theChanges[] = {
        {"the progress clock", [](ModelData *md) { md->itsProgress.itsClockSeconds += 1.5; }},
        {"the moves", [](ModelData *md) { md->itsProgress.itsMoves++; }},
        {"a drag's last point", [](ModelData *md) { md->itsGestures.itsPrevDragPoint.x += 0.25; }},
        {"a drag's time", [](ModelData *md) { md->itsGestures.itsPrevDragTime += 1.0; }},
        {"a drag's velocity", [](ModelData *md) { md->itsGestures.itsDragVelocity.y = 0.5; }},
        {"the shear setting", [](ModelData *md) { md->its4DShearFactor *= 1.1; }},
        {"a redraw request", [](ModelData *md) { md->itsRedrawNeeded = true; }},
        {"the pulse's clock", [](ModelData *md) { md->itsSimulationElapsedTime += 0.01; }},
    };
    for (const auto &c : theChanges) {
        MakeScene(8);
        md->itsSimulation = SimulationPulseSlider;
        md->itsSimulationElapsedTime = 0.02;
        WindowFrame(kFast);
        c.itsChange(md.get());
        WindowFrame(kFast);
        EXPECT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindPulse) << c.itsName;
    }
}

TEST_F(WindowFrameTest, ResizingMakesNewBuffersAndTheFrameStillMatches)
{
    MakeScene(9);
    md->itsSimulation = SimulationPulseSlider;
    WindowFrame(kSlow);
    const WindowBuffersGL &b = gl->itsWindowBuffers;
    EXPECT_EQ(b.itsWidth, (uint32_t)W);
    // Drawn at a smaller size into the same window: the buffers follow.
    glBindFramebuffer(GL_FRAMEBUFFER, itsWindow->name());
    ASSERT_EQ(RenderWindowFrame(md.get(), gl.get(), W / 2, H / 2, kSlow, kRate, true), nullptr);
    EXPECT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindFull);
    EXPECT_EQ(b.itsWidth, (uint32_t)W / 2);
    EXPECT_EQ(b.itsHeight, (uint32_t)H / 2);
    EXPECT_EQ(DifferentBytes(WindowFrame(kSlow), Reference()), 0u);
}

TEST_F(WindowFrameTest, WithoutMultisamplingOrAMazeTheFrameIsDrawnStraightOntoTheWindow)
{
    MakeScene(10);
    const std::vector<uint8_t> theFrame = WindowFrame(kSlow, false);
    EXPECT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindFull);
    EXPECT_EQ(gl->itsWindowBuffers.itsFramebuffer, 0u);
    glBindFramebuffer(GL_FRAMEBUFFER, itsResolved->name());
    ASSERT_EQ(RenderFrame(md.get(), gl.get(), W, H), nullptr);
    EXPECT_EQ(DifferentBytes(theFrame, itsResolved->readPixels()), 0u);

    md->itsMazeSize = 0;
    const std::vector<uint8_t> theEmpty = WindowFrame(kSlow);
    EXPECT_EQ(gl->itsWindowBuffers.itsFramebuffer, 0u) << "no samples for a clear";
    EXPECT_EQ(theEmpty, std::vector<uint8_t>(theEmpty.size(), 0));
}

TEST_F(WindowFrameTest, ACaptureAfterEveryKindOfWindowFrameIsTheSameFullPicture)
{
    MakeScene(12);
    const Picture theBefore = Capture(W, H);
    FullFramesTaking(kSlow);
    md->itsAngularVelocity = {0.05, 0.08, 0.03};
    WindowFrame(kSlow);
    ASSERT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindLight);
    EXPECT_EQ(Capture(W, H).itsBytes, theBefore.itsBytes) << "after a light frame";
    md->itsAngularVelocity = {0, 0, 0};
    md->itsSimulation = SimulationPulseSlider;
    WindowFrame(kSlow);
    WindowFrame(kSlow);
    ASSERT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindPulse);
    md->itsSimulation = SimulationNone;
    EXPECT_EQ(Capture(W, H).itsBytes, theBefore.itsBytes) << "after a pulse frame";
}

TEST_F(WindowFrameTest, ShutDownDeletesTheWindowsBuffersAndCanBeRepeated)
{
    MakeScene(13);
    FullFramesTaking(kSlow);
    md->itsAngularVelocity = {0.05, 0.08, 0.03};
    WindowFrame(kSlow);
    const WindowBuffersGL b = gl->itsWindowBuffers;
    ASSERT_NE(b.itsFramebuffer, 0u);
    ASSERT_NE(b.itsLightTubeBuffer, 0u);
    GLuint thePrograms[kFrameProgramCount];
    for (int k = 0; k < kFrameProgramCount; k++) {
        thePrograms[k] = gl->itsLightPrograms[k].itsProgram;
        ASSERT_TRUE(glIsProgram(thePrograms[k])) << k;
    }
    ShutDownGraphics(gl.get());
    for (int k = 0; k < kFrameProgramCount; k++) {
        EXPECT_FALSE(glIsProgram(thePrograms[k])) << k;
        EXPECT_EQ(gl->itsLightPrograms[k].itsProgram, 0u) << k;
    }
    EXPECT_FALSE(glIsFramebuffer(b.itsFramebuffer));
    EXPECT_FALSE(glIsRenderbuffer(b.itsColorBuffer));
    EXPECT_FALSE(glIsBuffer(b.itsLightTubeBuffer));
    EXPECT_FALSE(glIsVertexArray(b.itsLightTubeArray));
    const WindowBuffersGL &a = gl->itsWindowBuffers;
    EXPECT_EQ(a.itsFramebuffer + a.itsColorBuffer + a.itsDepthBuffer + a.itsLightTubeBuffer
            + a.itsLightTubeArray + a.itsLightTubeArrayWithWeights,
        0u);
    ShutDownGraphics(gl.get());
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The pixels where two frames differ, by their centres.
std::vector<std::array<double, 2>> ChangedPixels(
    const std::vector<uint8_t> &a, const std::vector<uint8_t> &b)
{
    std::vector<std::array<double, 2>> thePixels;
    for (size_t i = 0; i + 3 < a.size(); i += 4)
        if (std::memcmp(&a[i], &b[i], 4) != 0)
            thePixels.push_back({(double)(i / 4 % W) + 0.5, (double)(i / 4 / W) + 0.5});
    return thePixels;
}

double DistanceToSegment(const std::array<double, 2> &p, const double a[2], const double b[2])
{
    const double dx = b[0] - a[0], dy = b[1] - a[1];
    const double theLength2 = dx * dx + dy * dy;
    double t = theLength2 > 0 ? ((p[0] - a[0]) * dx + (p[1] - a[1]) * dy) / theLength2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p[0] - a[0] - t * dx, p[1] - a[1] - t * dy);
}

class HighlightFrameTest : public WindowFrameTest {
protected:
    // A refresh of the pulse and the highlights, as SimulationUpdate steps
    // them, with the orientation left bit for bit (its renormalisation there
    // would make every frame a new scene).
    void StepPulseAndHighlights()
    {
        md->itsSimulationElapsedTime += 1.0 / 60.0;
        AdvanceHighlights(md.get(), 1.0 / 60.0);
    }

    // A scene whose ball has a next track toward the goal.
    void MakeHintableScene(unsigned int aNumber)
    {
        MakeScene(aNumber);
        md->itsMazeIsSolved = false;
    }

    // Where the last frame's camera put a grid point (sheared by its w).
    void GridPixel(MazePoint p, double aPixel[2]) const
    {
        Picture theFrame;
        theFrame.itsWidth = W;
        theFrame.itsHeight = H;
        FramePointToPixel(theFrame, NodeFramePoint(p), &aPixel[0], &aPixel[1]);
    }

    // The pixels a cube of aHalfSize grid units about the node can cover,
    // widened by aMargin pixels.
    bool InSquareAround(
        const std::array<double, 2> &aPixel, MazePoint p, double aHalfSize, double aMargin) const
    {
        Picture theFrame;
        theFrame.itsWidth = W;
        theFrame.itsHeight = H;
        const double s = GetScaled4DShear(md->itsMazeSize, md->its4DShear, p.w);
        double theLow[2] = {1e9, 1e9}, theHigh[2] = {-1e9, -1e9};
        for (int i = 0; i < 8; i++) {
            double x, y;
            FramePointToPixel(theFrame,
                GridToFrame(p.x + s + (i & 1 ? aHalfSize : -aHalfSize),
                    p.y + s + (i & 2 ? aHalfSize : -aHalfSize),
                    p.z + s + (i & 4 ? aHalfSize : -aHalfSize)),
                &x, &y);
            theLow[0] = std::min(theLow[0], x);
            theLow[1] = std::min(theLow[1], y);
            theHigh[0] = std::max(theHigh[0], x);
            theHigh[1] = std::max(theHigh[1], y);
        }
        return aPixel[0] >= theLow[0] - aMargin && aPixel[0] <= theHigh[0] + aMargin
            && aPixel[1] >= theLow[1] - aMargin && aPixel[1] <= theHigh[1] + aMargin;
    }

    // Frames as the animation loop draws them, one refresh apart, until the
    // highlights end; each must be the full picture with them. The frames
    // that differ from aStill, and whether any reused the kept picture.
    int RunHighlightFrames(const std::vector<uint8_t> &aStill, bool *aKeptFrameSeen = nullptr)
    {
        int theChangedFrames = 0;
        for (int i = 0; i < 200 && HighlightIsRunning(md.get()); i++) {
            SimulationUpdate(md.get(), 1.0 / 60.0);
            const std::vector<uint8_t> theFrame = WindowFrame(kSlow);
            if (aKeptFrameSeen != nullptr && GetLastWindowFrameKind(gl.get()) == FrameKindKept)
                *aKeptFrameSeen = true;
            EXPECT_EQ(DifferentBytes(theFrame, ReferenceWithHighlights()), 0u) << "frame " << i;
            theChangedFrames += DifferentBytes(theFrame, aStill) != 0;
            EXPECT_EQ(DifferentBytes(theFrame, aStill) != 0,
                HintTrackIsLit(md.get()) || BallAndGoalAreLit(md.get()))
                << "frame " << i;
        }
        EXPECT_FALSE(HighlightIsRunning(md.get()));
        return theChangedFrames;
    }
};

TEST_F(HighlightFrameTest, TheHintedTrackFlashesAndNothingElseChanges)
{
    int theWTracks = 0;
    for (unsigned int theScene = 1; theScene < 40; theScene++) {
        SCOPED_TRACE(theScene);
        MakeHintableScene(theScene);
        const std::vector<uint8_t> theStill = WindowFrame(kSlow);
        ASSERT_TRUE(StartHint(md.get()));
        const std::vector<uint8_t> theLit = WindowFrame(kSlow);
        EXPECT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindFull);

        const DrawnHighlights &h = md->itsDrawnHighlights;
        MazePoint theUpper = h.itsHintNode;
        (&theUpper.x)[h.itsHintDirection]++;
        theWTracks += h.itsHintDirection == 3;
        double a[2], b[2];
        GridPixel(h.itsHintNode, a);
        GridPixel(theUpper, b);
        const std::vector<std::array<double, 2>> theChanged = ChangedPixels(theLit, theStill);
        EXPECT_GT(theChanged.size(), 0u) << "the track must show";
        // The tube's radius and the antialiased rim, at this small size.
        for (const auto &p : theChanged)
            ASSERT_LT(DistanceToSegment(p, a, b), 3.0) << p[0] << ", " << p[1];
    }
    EXPECT_GT(theWTracks, 0) << "a w-track among the hints, drawn by another program";
}

TEST_F(HighlightFrameTest, EveryFrameOfAHintIsTheFullPictureAndTheLastIsTheStillOne)
{
    for (unsigned int theScene : {1u, 2u, 3u, 7u}) {
        SCOPED_TRACE(theScene);
        MakeHintableScene(theScene);
        const std::vector<uint8_t> theStill = WindowFrame(kSlow);
        ASSERT_TRUE(StartHint(md.get()));
        bool theKeptFrameSeen = false;
        const int theChangedFrames = RunHighlightFrames(theStill, &theKeptFrameSeen);
        EXPECT_GT(theChangedFrames, 20) << "lit for half of its second";
        EXPECT_LT(theChangedFrames, 40);
        EXPECT_TRUE(theKeptFrameSeen) << "between two flashes nothing is drawn again";
        md->itsRedrawNeeded = false;
        EXPECT_FALSE(SimulationWantsUpdates(md.get()));
        EXPECT_EQ(DifferentBytes(WindowFrame(kSlow), theStill), 0u) << "ends as it was";
        EXPECT_EQ(DifferentBytes(theStill, Reference()), 0u);
    }
}

TEST_F(HighlightFrameTest, TheBallAndTheGoalBlinkAgainstTheirColoursSolvedOrNot)
{
    for (bool theSolved : {false, true}) {
        for (unsigned int theScene : {1u, 4u, 6u}) {
            SCOPED_TRACE(theScene);
            SCOPED_TRACE(theSolved ? "solved" : "unsolved");
            MakeScene(theScene);
            md->itsMazeIsSolved = theSolved;
            const std::vector<uint8_t> theStill = WindowFrame(kSlow);
            ASSERT_TRUE(StartBallAndGoalBlink(md.get()));
            const std::vector<uint8_t> theLit = WindowFrame(kSlow);
            const MazePoint theBall = md->itsSlider.itsNode;
            int theBallPixels = 0, theGoalPixels = 0;
            double theGoalDarkening = 0;
            for (const auto &p : ChangedPixels(theLit, theStill)) {
                const bool theOnBall = InSquareAround(p, theBall, md->itsSliderRadius, 1.5);
                const bool theOnGoal = InSquareAround(p, md->itsGoal, 2.0 * md->itsGoalSize, 1.5);
                ASSERT_TRUE(theOnBall || theOnGoal) << p[0] << ", " << p[1];
                theBallPixels += theOnBall;
                if (theOnGoal && !theOnBall) {
                    theGoalPixels++;
                    const size_t i = 4 * ((size_t)p[1] * W + (size_t)p[0]);
                    for (int c = 0; c < 3; c++)
                        theGoalDarkening += (double)theStill[i + c] - (double)theLit[i + c];
                }
            }
            EXPECT_GT(theBallPixels, 10);
            EXPECT_GT(theGoalPixels, 5);
            if (theSolved) {
                EXPECT_GT(theGoalDarkening / theGoalPixels / 3, 60.0) << "dark against white";
            }
            EXPECT_GT(RunHighlightFrames(theStill), 20);
            EXPECT_EQ(DifferentBytes(WindowFrame(kSlow), theStill), 0u);
        }
    }
}

TEST_F(HighlightFrameTest, ACaptureDuringAHighlightIsTheStillPicture)
{
    MakeHintableScene(5);
    const Picture theStill = Capture(W, H);
    const Picture theStillInStrips = Capture(W, H, 1500);
    ASSERT_TRUE(StartHint(md.get()));
    ASSERT_TRUE(StartBallAndGoalBlink(md.get()));
    const std::vector<uint8_t> theLit = WindowFrame(kSlow);
    ASSERT_GT(DifferentBytes(theLit, theStill.itsBytes), 0u) << "the window shows them";
    EXPECT_EQ(Capture(W, H).itsBytes, theStill.itsBytes);
    EXPECT_EQ(Capture(W, H, 1500).itsBytes, theStillInStrips.itsBytes);
    // And the window's frame after the capture shows them again.
    EXPECT_EQ(DifferentBytes(WindowFrame(kSlow), theLit), 0u);
}

TEST_F(HighlightFrameTest, ThePulsesBallOnlyFramesShowTheHintAndItsEnd)
{
    for (unsigned int theScene : {2u, 3u, 8u}) {
        SCOPED_TRACE(theScene);
        MakeHintableScene(theScene);
        md->itsSimulation = SimulationPulseSlider;
        md->itsSimulationElapsedTime = 0.0;
        WindowFrame(kSlow);
        // Past the whole resolves: the window gets only the ball's square now.
        for (int i = 0; i < 5; i++) {
            StepPulseAndHighlights();
            WindowFrame(kSlow);
            ASSERT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindPulse);
        }
        ASSERT_TRUE(StartHint(md.get()));
        ASSERT_TRUE(StartBallAndGoalBlink(md.get()));
        int thePulseFramesWhileLit = 0;
        for (int i = 0; i < 200 && HighlightIsRunning(md.get()); i++) {
            StepPulseAndHighlights();
            const std::vector<uint8_t> theFrame = WindowFrame(kSlow);
            int theSquare[4];
            const bool theBallOnly = GetLastWindowFrameDamage(gl.get(), theSquare);
            ASSERT_EQ(DifferentBytes(theFrame,
                          theBallOnly ? ReferenceAtPulseStep(true) : ReferenceWithHighlights()),
                0u)
                << "frame " << i;
            thePulseFramesWhileLit +=
                GetLastWindowFrameKind(gl.get()) == FrameKindPulse && HintTrackIsLit(md.get());
        }
        EXPECT_GT(thePulseFramesWhileLit, 10);
        EXPECT_EQ(md->itsSimulation, SimulationPulseSlider);
        StepPulseAndHighlights();
        const std::vector<uint8_t> theLast = WindowFrame(kSlow);
        int theSquare[4];
        EXPECT_EQ(DifferentBytes(theLast,
                      GetLastWindowFrameDamage(gl.get(), theSquare) ? ReferenceAtPulseStep()
                                                                    : Reference()),
            0u);
        EXPECT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindPulse);
    }
}

TEST_F(HighlightFrameTest, ALightFrameWhileMovingShowsTheHintToo)
{
    MakeHintableScene(4);
    FullFramesTaking(kSlow);
    md->itsAngularVelocity = {0.05, 0.08, 0.03};  // set, not applied
    const std::vector<uint8_t> theLight = WindowFrame(kSlow);
    ASSERT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindLight);
    ASSERT_TRUE(StartHint(md.get()));
    EXPECT_GT(DifferentBytes(WindowFrame(kSlow), theLight), 0u);
    EXPECT_EQ(GetLastWindowFrameKind(gl.get()), FrameKindLight);
}

}  // namespace
