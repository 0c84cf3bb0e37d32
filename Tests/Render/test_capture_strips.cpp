// SPDX-License-Identifier: GPL-3.0-or-later
// Large captures drawn in strips: each strip's framebuffer, projection and
// rows, the small pictures still drawn whole, and the game's picture the
// same as when it is drawn whole.
#include "KesmorCapture.h"
#include "RenderedPicture.h"

#include <array>
#include <string>

namespace {

// What the strip and render functions were told, call by call.
struct StripCalls {
    std::vector<ImageStrip> itsStrips;  // {0, 0, 0, 0} for a strip ended
    std::vector<std::pair<unsigned int, unsigned int>> itsRenders;
    std::vector<GLint> itsFramebufferHeights;
};
StripCalls gCalls;
ImageStrip gStrip;

void RecordStrip(void *, const ImageStrip *aStrip)
{
    gStrip = aStrip != nullptr ? *aStrip : ImageStrip {0, 0, 0, 0};
    gCalls.itsStrips.push_back(gStrip);
}

// Paints every row with its row number in the whole picture (from the strip
// it was told), so that the buffer shows where each strip's rows went.
ErrorText PaintRowNumbers(void *, unsigned int aWidth, unsigned int aHeight)
{
    gCalls.itsRenders.push_back({aWidth, aHeight});
    GLint theRenderbuffer = 0, theHeight = 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
        GL_FRAMEBUFFER_ATTACHMENT_OBJECT_NAME, &theRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, (GLuint)theRenderbuffer);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &theHeight);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    gCalls.itsFramebufferHeights.push_back(theHeight);

    glEnable(GL_SCISSOR_TEST);
    for (unsigned int y = 0; y < aHeight; y++) {
        const unsigned int theRow = gStrip.itsFirstRow + y;
        glScissor(0, (GLint)y, (GLsizei)aWidth, 1);
        glClearColor((float)(theRow & 0xFF) / 255.0f, (float)(theRow >> 8) / 255.0f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    return nullptr;
}

class CaptureStripsTest : public PictureTest {
protected:
    void SetUp() override
    {
        PictureTest::SetUp();
        gCalls = StripCalls {};
        gStrip = ImageStrip {0, 0, 0, 0};
    }
};

TEST_F(CaptureStripsTest, EachStripIsDrawnIntoAFramebufferOfItsSizeAndReadIntoItsRows)
{
    const GraphicsCapabilities theCapabilities[] = {{true, false}, {false, false}};
    for (const GraphicsCapabilities &c : theCapabilities) {
        SCOPED_TRACE(c.itsMultisamplingAvailable ? "multisampled" : "plain");
        gCalls = StripCalls {};
        const uint32_t W = 40, H = 300;
        std::vector<uint8_t> theBuffer((size_t)W * H * 4, 0xEE);
        // 40 × 128 pixels a strip: 128 rows, 128 and the last 44.
        ASSERT_EQ(RenderImageToBuffer(md.get(), &c, true, true, &PaintRowNumbers, W, H,
                      theBuffer.data(), &RecordStrip, 40 * 128 + 39),
            nullptr);
        ASSERT_EQ(gCalls.itsStrips.size(), 4u);
        const uint32_t theFirstRows[] = {0, 128, 256}, theRowCounts[] = {128, 128, 44};
        for (size_t i = 0; i < 3; i++) {
            const ImageStrip &s = gCalls.itsStrips[i];
            EXPECT_TRUE(s.itsWidth == W && s.itsHeight == H) << i;
            EXPECT_EQ(s.itsFirstRow, theFirstRows[i]);
            EXPECT_EQ(s.itsRowCount, theRowCounts[i]);
            EXPECT_EQ(gCalls.itsRenders[i], std::make_pair(W, theRowCounts[i]));
            EXPECT_EQ(gCalls.itsFramebufferHeights[i], 128);
        }
        EXPECT_EQ(gCalls.itsStrips[3].itsRowCount, 0u);  // strips ended
        for (uint32_t y = 0; y < H; y++)
            for (uint32_t x = 0; x < W; x += 13) {
                const uint8_t *p = &theBuffer[4 * ((size_t)y * W + x)];
                ASSERT_TRUE(p[0] == (y & 0xFF) && p[1] == (y >> 8) && p[3] == 255)
                    << "row " << y << ": " << (int)p[0] << " " << (int)p[1];
            }
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
}

TEST_F(CaptureStripsTest, TopRowFirstEachStripLandsInItsMirroredRowsAndIsToldAtOnce)
{
    const GraphicsCapabilities theCapabilities[] = {{true, false}, {false, false}};
    const uint32_t W = 40, H = 300;
    // In strips of 128 rows, and whole.
    for (const uint64_t theStripPixels : {(uint64_t)40 * 128 + 39, (uint64_t)0})
        for (const GraphicsCapabilities &c : theCapabilities) {
            SCOPED_TRACE(std::string(c.itsMultisamplingAvailable ? "multisampled" : "plain")
                + (theStripPixels != 0 ? " in strips" : " whole"));
            gCalls = StripCalls {};
            std::vector<uint8_t> theBuffer((size_t)W * H * 4, 0xEE);
            // Each strip's rows, as told, and how many renders had been made by then.
            std::vector<std::array<uint32_t, 3>> theTold;
            ImageRows theOrder;
            theOrder.itsTopRowFirst = true;
            theOrder.itsRowsRead = [&theTold](uint32_t aFirstRow, uint32_t aRowCount) {
                theTold.push_back({aFirstRow, aRowCount, (uint32_t)gCalls.itsRenders.size()});
            };
            ASSERT_EQ(RenderImageToBuffer(md.get(), &c, true, true, &PaintRowNumbers, W, H,
                          theBuffer.data(), theStripPixels != 0 ? &RecordStrip : nullptr,
                          theStripPixels, theOrder),
                nullptr);
            // The bottom strip first: the last rows of a top-first buffer.
            const std::vector<std::array<uint32_t, 3>> theExpected = theStripPixels != 0
                ? std::vector<std::array<uint32_t, 3>> {{172, 128, 1}, {44, 128, 2}, {0, 44, 3}}
                : std::vector<std::array<uint32_t, 3>> {{0, 300, 1}};
            EXPECT_EQ(theTold, theExpected);
            for (uint32_t y = 0; y < H; y++) {
                const uint32_t theRow = H - 1 - y;  // counted from the bottom
                for (uint32_t x = 0; x < W; x += 13) {
                    const uint8_t *p = &theBuffer[4 * ((size_t)y * W + x)];
                    ASSERT_TRUE(p[0] == (theRow & 0xFF) && p[1] == (theRow >> 8) && p[3] == 255)
                        << "buffer row " << y << ": " << (int)p[0] << " " << (int)p[1];
                }
            }
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        }
}

TEST_F(CaptureStripsTest, APictureUpToOneStripIsDrawnWhole)
{
    struct {
        uint32_t itsWidth, itsHeight;
        uint64_t itsStripPixels;
    } const theCases[] = {{40, 300, 40 * 300}, {16384, 1, 1024}, {7, 6, 0}};
    for (const auto &c : theCases) {
        gCalls = StripCalls {};
        std::vector<uint8_t> theBuffer((size_t)c.itsWidth * c.itsHeight * 4);
        ASSERT_EQ(RenderImageToBuffer(md.get(), &gl->itsCapabilities, true, true, &PaintRowNumbers,
                      c.itsWidth, c.itsHeight, theBuffer.data(), &RecordStrip, c.itsStripPixels),
            nullptr);
        EXPECT_TRUE(gCalls.itsStrips.empty()) << c.itsWidth;
        ASSERT_EQ(gCalls.itsRenders.size(), 1u);
        EXPECT_EQ(gCalls.itsRenders[0], std::make_pair(c.itsWidth, c.itsHeight));
    }
    EXPECT_EQ(GetStripRows(4096, 4096, kCaptureStripPixels), 1024u);
    EXPECT_EQ(GetStripRows(2048, 2048, kCaptureStripPixels), 2048u);
    EXPECT_EQ(GetStripRows(8192, 8192, kCaptureStripPixels), 512u);
    EXPECT_EQ(GetStripRows(16384, 16384, 1000), 1u);
}

TEST_F(CaptureStripsTest, TheGamesSmallCaptureIsTheWholeFrameAsBefore)
{
    MakeMaze(3, 5);
    const Picture theWhole = Capture(300, 200);
    Picture theGames = theWhole;
    std::fill(theGames.itsBytes.begin(), theGames.itsBytes.end(), 0xAB);
    ASSERT_EQ(
        RenderFrameToBuffer(md.get(), gl.get(), true, 300, 200, theGames.itsBytes.data()), nullptr);
    EXPECT_TRUE(theGames.itsBytes == theWhole.itsBytes);
    EXPECT_EQ(gl->itsCaptureStrip.itsRowCount, 0u);
    // A null buffer only checks the size, for the strips' picture as well.
    EXPECT_EQ(RenderFrameToBuffer(md.get(), gl.get(), true, 4096, 4096, nullptr), nullptr);
}

TEST_F(CaptureStripsTest, TheGamesPictureTopRowFirstIsTheSamePictureTurnedOver)
{
    MakeMaze(4, 6);
    const double n = std::sqrt(0.8 * 0.8 + 2 * 0.36 * 0.36 + 0.3 * 0.3);
    md->itsOrientation = {0.8 / n, 0.36 / n, -0.36 / n, 0.3 / n};
    for (const auto &theSize : {std::pair {640u, 480u}, std::pair {900u, 700u}}) {
        const uint32_t W = theSize.first, H = theSize.second;
        Picture theTurned = Capture(W, H, (uint64_t)W * 256);
        FlipImageVertically(W, H, reinterpret_cast<uint32_t *>(theTurned.itsBytes.data()));
        std::vector<uint8_t> theTopFirst((size_t)W * H * 4, 0xAB);
        ImageRows theOrder;
        theOrder.itsTopRowFirst = true;
        GameScene theScene = {md.get(), gl.get()};
        ASSERT_EQ(RenderImageToBuffer(&theScene, &gl->itsCapabilities, true, true, &RenderGameScene,
                      W, H, theTopFirst.data(), &SetGameSceneStrip, (uint64_t)W * 256, theOrder),
            nullptr);
        EXPECT_TRUE(theTopFirst == theTurned.itsBytes) << W << " x " << H;
    }
}

// How the pixels of two pictures of one size differ.
struct Difference {
    size_t itsPixels = 0;  // pixels with any channel different
    size_t itsPixelsBeyondOne = 0;  // pixels with a channel more than 1 apart
    int itsLargest = 0;  // the largest difference of one channel
};

Difference Compare(const Picture &aPicture, const Picture &anOther)
{
    Difference d;
    for (size_t i = 0; i + 3 < aPicture.itsBytes.size(); i += 4) {
        int theLargest = 0;
        for (size_t c = 0; c < 4; c++)
            theLargest = std::max(
                theLargest, std::abs((int)aPicture.itsBytes[i + c] - (int)anOther.itsBytes[i + c]));
        d.itsPixels += theLargest > 0;
        d.itsPixelsBeyondOne += theLargest > 1;
        d.itsLargest = std::max(d.itsLargest, theLargest);
    }
    return d;
}

// A strip's vertices land on their whole-frame pixels only to the float
// rounding of its projection and of the rasterizer's plane equations, whose
// origin is the strip's: an interpolated colour may round one level apart,
// and where a vertex falls on a sample's edge that sample may change sides,
// moving an antialiased edge pixel by one of its four samples (about 64).
// Measured over these scenes and at 4096 × 4096: at most 0.03 % of pixels
// differ, 0.003 % by more than 1, none by more than 72. The bound keeps
// room above that and nothing more.
constexpr double kMostDifferingShare = 0.001;
constexpr double kMostShareBeyondOne = 0.0002;
constexpr int kLargestDifference = 96;

TEST_F(CaptureStripsTest, TheGamesPictureInStripsIsTheWholeFrameWithinTheBound)
{
    const struct {
        unsigned int itsMazeSize, itsSeed;
        Isometry itsOrientation;
        bool itsSolved;
    } theScenes[] = {
        {2, 1, {1, 0, 0, 0}, false},
        {3, 2, {0.8, 0.3, -0.4, 0.33}, false},
        {4, 3, {0.5, 0.5, 0.5, 0.5}, true},
        {4, 4, {0.9, -0.2, 0.3, 0.2}, false},
    };
    for (const auto &s : theScenes) {
        const Isometry &q = s.itsOrientation;
        MakeMaze(s.itsMazeSize, s.itsSeed);
        const double n = std::sqrt(q.a * q.a + q.b * q.b + q.c * q.c + q.d * q.d);
        md->itsOrientation = {q.a / n, q.b / n, q.c / n, q.d / n};
        md->itsMazeIsSolved = s.itsSolved;
        // Square, and wide with a last strip shorter than the others.
        for (const auto &theSize : {std::pair {1536u, 1536u}, std::pair {1200u, 1100u}}) {
            SCOPED_TRACE("size " + std::to_string(s.itsMazeSize) + ", "
                + std::to_string(theSize.first) + " x " + std::to_string(theSize.second));
            const uint32_t W = theSize.first, H = theSize.second;
            const Picture theWhole = Capture(W, H);
            const Picture theStrips = Capture(W, H, (uint64_t)W * 512);
            EXPECT_EQ(gl->itsCaptureStrip.itsRowCount, 0u);
            const Difference d = Compare(theWhole, theStrips);
            const double thePixels = (double)W * H;
            EXPECT_LE((double)d.itsPixels, kMostDifferingShare * thePixels);
            EXPECT_LE((double)d.itsPixelsBeyondOne, kMostShareBeyondOne * thePixels);
            EXPECT_LE(d.itsLargest, kLargestDifference);
            // The picture is there: the box covers most of it.
            size_t theOpaque = 0;
            for (size_t i = 3; i < theStrips.itsBytes.size(); i += 4)
                theOpaque += theStrips.itsBytes[i] == 255;
            EXPECT_GT((double)theOpaque, 0.3 * thePixels);
        }
    }
}

}  // namespace
