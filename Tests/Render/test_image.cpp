// SPDX-License-Identifier: GPL-3.0-or-later
// Off-screen images: the size limits and their message, both framebuffer
// paths, what the render function gets, and the binding put back.
#include "GLTest.h"
#include "KesmorCapture.h"
#include "KesmorGraphics.h"
#include "KesmorMaze.h"
#include "KesmorRender.h"
#include "TarvexImage.h"

#include <memory>
#include <string>

namespace {

// What the render function saw of the framebuffer it was given.
struct RenderCall {
    int itsCount = 0;
    unsigned int itsWidth = 0, itsHeight = 0;
    // A framebuffer query cannot give -1 for samples or depth bits, so a callback that never ran
    // cannot pass for one that found 0 of them.
    GLint itsSamples = -1, itsDepthBits = -1;
    GLint itsFramebuffer = 0;
};
// RecordAndPaint ignores its first argument, so its findings reach the tests through this global.
// SetUp clears it, and tests that count single captures clear it again inside their loops.
RenderCall gCall;

// Asks for the attachment's type first, because with nothing attached the size query would itself
// raise a GL error. A missing attachment counts as 0 bits. Both queries read the framebuffer bound
// at the time, so this belongs inside the render function.
GLint AttachmentSize(GLenum anAttachment, GLenum aParameter)
{
    GLint theType = GL_NONE, theValue = 0;
    glGetFramebufferAttachmentParameteriv(
        GL_FRAMEBUFFER, anAttachment, GL_FRAMEBUFFER_ATTACHMENT_OBJECT_TYPE, &theType);
    if (theType == GL_NONE)
        return 0;
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, anAttachment, aParameter, &theValue);
    return theValue;
}

// Clears the lower half to one colour and the upper half to another, raises
// a GL error and reports a failure, which the capture must both ignore.
ErrorText RecordAndPaint(void *, unsigned int aWidth, unsigned int aHeight)
{
    gCall.itsCount++;
    gCall.itsWidth = aWidth;
    gCall.itsHeight = aHeight;
    glGetIntegerv(GL_SAMPLES, &gCall.itsSamples);
    gCall.itsDepthBits = AttachmentSize(GL_DEPTH_ATTACHMENT, GL_FRAMEBUFFER_ATTACHMENT_DEPTH_SIZE);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &gCall.itsFramebuffer);

    glViewport(0, 0, (GLsizei)aWidth, (GLsizei)aHeight);
    // glClear ignores the viewport but obeys the scissor box, so the test must be off for the
    // first colour to reach every row.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    // The halving rounds down: height 6 gives rows 0 to 2, while height 1 gives an empty box and
    // the second clear paints nothing.
    glScissor(0, 0, (GLsizei)aWidth, (GLsizei)(aHeight / 2));
    // Alpha 0.5 is stored as 128 while red stays 255, so the byte checks also show that the colour
    // is not multiplied by its alpha on the way out.
    glClearColor(1.0f, 0.0f, 0.0f, 0.5f);
    glClear(GL_COLOR_BUFFER_BIT);
    // A scissor box left on would also clip later clears and framebuffer blits.
    glDisable(GL_SCISSOR_TEST);
    glEnable(0x7FFF);  // GL_INVALID_ENUM
    return u"ignored";
}

class ImageTest : public GLTest {
protected:
    void SetUp() override
    {
        // Must come first: the glGetIntegerv calls below need a current GL context.
        GLTest::SetUp();
        md.reset(new ModelData);
        SetUpModelData(md.get());
        gCall = RenderCall {};
        glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &itsLimit);
        glGetIntegerv(GL_MAX_SAMPLES, &itsMaxSamples);
    }
    // Runs one capture with RecordAndPaint as the render function. A null result means success;
    // otherwise it is the message for the user.
    ErrorText Capture(const GraphicsCapabilities &aCapabilities, bool aMultisampling, bool aDepth,
        uint32_t aWidth, uint32_t aHeight, uint8_t *aBuffer)
    {
        return RenderImageToBuffer(md.get(), &aCapabilities, aMultisampling, aDepth,
            &RecordAndPaint, aWidth, aHeight, aBuffer);
    }
    // Builds the expected text from the limit the driver reports. Digits have the same codes in
    // UTF-16, so each char can simply be widened: a limit of 16384 ends the message with "16384 ×
    // 16384.".
    std::u16string SizeMessage() const
    {
        const std::string L = std::to_string(itsLimit);
        std::u16string theMessage =
            u"The Copy and Save commands cannot create an image larger than ";
        for (char c : L)
            theMessage += (char16_t)c;
        theMessage += u" \u00D7 ";
        for (char c : L)
            theMessage += (char16_t)c;
        return theMessage + u".";
    }
    GLint BoundFramebuffer() const
    {
        GLint theName = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &theName);
        return theName;
    }

    std::unique_ptr<ModelData> md;
    std::unique_ptr<GraphicsDataGL> gl = std::make_unique<GraphicsDataGL>();  // beside the context
    GLint itsLimit = 0, itsMaxSamples = 0;
};

// The two differ only in their first member, which together with the caller's wish decides whether
// a capture is multisampled.
const GraphicsCapabilities kMultisampling = {true, false}, kNoMultisampling = {false, false};

// Multisampling is expected only where it is both available and wanted; the cases also cover
// captures with and without a depth buffer.
TEST_F(ImageTest, BothPathsPaintTheBufferBottomRowFirst)
{
    struct {
        const GraphicsCapabilities *itsCapabilities;
        bool itsWanted, itsDepth;
        bool itsMultisampled;
    } const theCases[] = {
        {&kMultisampling, true, true, true},
        {&kMultisampling, true, false, true},
        {&kMultisampling, false, true, false},
        {&kNoMultisampling, true, true, false},
        {&kNoMultisampling, false, false, false},
    };
    for (const auto &c : theCases) {
        SCOPED_TRACE(std::to_string(c.itsMultisampled) + " depth " + std::to_string(c.itsDepth));
        // Gives the capture a non-zero binding to restore, so merely binding 0 at the end would
        // fail.
        ScreenFramebuffer theScreen(8, 8);
        gCall = RenderCall {};
        // Unequal sides make swapped axes show up.
        const uint32_t W = 7, H = 6;
        // 0xEE is none of the expected byte values, so a pixel left unwritten fails.
        std::vector<uint8_t> theBuffer(W * H * 4, 0xEE);
        EXPECT_EQ(
            Capture(*c.itsCapabilities, c.itsWanted, c.itsDepth, W, H, theBuffer.data()), nullptr);
        EXPECT_EQ(gCall.itsCount, 1);
        EXPECT_EQ(gCall.itsWidth, W);
        EXPECT_EQ(gCall.itsHeight, H);
        EXPECT_NE((GLuint)gCall.itsFramebuffer, theScreen.name());
        EXPECT_EQ(gCall.itsSamples, c.itsMultisampled ? itsMaxSamples : 0);
        EXPECT_EQ(gCall.itsDepthBits, c.itsDepth ? 32 : 0);
        for (uint32_t y = 0; y < H; y++)
            for (uint32_t x = 0; x < W; x++) {
                // Rows follow each other without padding, 7 × 4 = 28 bytes each, with y = 0 at the
                // bottom.
                const uint8_t *p = &theBuffer[4 * (y * W + x)];
                // Rows 0 to 2 are the lower half.
                if (y < H / 2)
                    EXPECT_TRUE(p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 128) << x << y;
                else
                    EXPECT_TRUE(p[0] == 51 && p[1] == 102 && p[2] == 153 && p[3] == 255) << x << y;
            }
        EXPECT_EQ((GLuint)BoundFramebuffer(), theScreen.name());
        // The render function's GL error stays inside the capture.
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
    }
}

TEST_F(ImageTest, SizesOutsideTheLimitGiveTheMessageAndRenderNothing)
{
    ASSERT_GT(itsLimit, 0);
    // Unsigned, so L + 1 cannot overflow. The 0xFFFFFFFF case would be -1 as a signed number and
    // slip under a signed comparison with the limit.
    const uint32_t L = (uint32_t)itsLimit;
    struct {
        uint32_t itsWidth, itsHeight;
    } const theCases[] = {{0, 300}, {300, 0}, {0, 0}, {L + 1, 10}, {10, L + 1}, {0xFFFFFFFFu, 1}};
    // Room for one pixel is enough, since a refused capture must write nothing.
    uint8_t theBuffer[4] = {};
    for (const auto &c : theCases) {
        ScreenFramebuffer theScreen(4, 4);
        for (bool theMultisampling : {true, false}) {
            ErrorText theError =
                Capture(kMultisampling, theMultisampling, true, c.itsWidth, c.itsHeight, theBuffer);
            // Stops here on null, from which the string below could not be built.
            ASSERT_NE(theError, nullptr);
            EXPECT_EQ(std::u16string(theError), SizeMessage()) << c.itsWidth << "x" << c.itsHeight;
            EXPECT_EQ((GLuint)BoundFramebuffer(), theScreen.name());
        }
    }
    // The count is not cleared between cases, so 0 here covers all twelve captures.
    EXPECT_EQ(gCall.itsCount, 0);
}

TEST_F(ImageTest, TheLimitItselfIsAllowed)
{
    const uint32_t L = (uint32_t)itsLimit;
    // L × 1 and 1 × L hold the same number of pixels, so one buffer serves both.
    std::vector<uint8_t> theBuffer((size_t)L * 4);
    for (auto theSize : {std::pair {L, 1u}, std::pair {1u, L}}) {
        gCall = RenderCall {};
        EXPECT_EQ(
            Capture(kMultisampling, true, true, theSize.first, theSize.second, theBuffer.data()),
            nullptr);
        EXPECT_EQ(gCall.itsCount, 1);
        // The bottom row is the lower half's red, unless one row has no lower half.
        EXPECT_EQ(theBuffer[0], theSize.second > 1 ? 255 : 51);
        // No ScreenFramebuffer is made in this test, so the binding to come back to is 0.
        EXPECT_EQ(BoundFramebuffer(), 0);
    }
}

// With no buffer the size is still judged, but the render function is not called even when the
// size is fine.
TEST_F(ImageTest, ANullBufferOnlyChecksTheSize)
{
    EXPECT_EQ(Capture(kMultisampling, true, true, 64, 64, nullptr), nullptr);
    EXPECT_EQ(gCall.itsCount, 0);
    ASSERT_NE(Capture(kMultisampling, true, true, (uint32_t)itsLimit + 1, 64, nullptr), nullptr);
}

TEST_F(ImageTest, CapturingAFrameLeavesTheScreenAsItWas)
{
    srandom(4);
    ResetMaze(md.get(), 3);
    // The frame is drawn with what this puts in gl, so it has to succeed before the capture.
    ASSERT_EQ(SetUpGraphicsAsNeeded(md.get(), gl.get()), nullptr);
    ScreenFramebuffer theScreen(16, 16);
    // Opaque green on the screen, which anything the capture drew or cleared there by mistake
    // could replace.
    glClearColor(0.0f, 1.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    std::vector<uint8_t> theBuffer(200 * 100 * 4);
    EXPECT_EQ(RenderFrameToBuffer(md.get(), gl.get(), true, 200, 100, theBuffer.data()), nullptr);
    EXPECT_EQ((GLuint)BoundFramebuffer(), theScreen.name());
    const std::vector<uint8_t> theScreenPixels = theScreen.readPixels();
    EXPECT_TRUE(theScreenPixels[0] == 0 && theScreenPixels[1] == 255 && theScreenPixels[3] == 255);
    // The corner of a wide capture is outside the box: transparent.
    for (int c = 0; c < 4; c++)
        EXPECT_EQ(theBuffer[c], 0);
    // Done in the test body, before the fixture is torn down, while the GL context is still there.
    ShutDownGraphics(gl.get());
}

}  // namespace
