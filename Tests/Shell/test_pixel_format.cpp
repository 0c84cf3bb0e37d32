// SPDX-License-Identifier: GPL-3.0-or-later
// Surface-format requests: the attribute lists, their fallbacks, and the
// assertions for impossible requests.
#include "ChildProcess.h"
#include "TarvexPixelFormat.h"

#include <gtest/gtest.h>

namespace {

// Checks the attribute lists that GetPixelFormatAttributes writes, the QSurfaceFormat that
// SurfaceFormatFromAttributes reads back from them, and how ContextMeetsRequest compares a request
// with an actual format. The helper here counts a list's words, so the first test can check
// lengths as well as exact contents. Requests that must stop the program run in a child process,
// whose exit status and standard output are then examined.
size_t WordsBeforeTerminator(bool aDepth, bool aMultisampling, bool aStereo, bool aStencil)
{
    uint32_t theArray[64];
    GetPixelFormatAttributes(aDepth, aMultisampling, aStereo, aStencil, theArray, 64);
    // Values may be 0 (no depth), so walk word by word with the list's own grammar.
    size_t i = 0;
    for (;;) {
        uint32_t a = theArray[i++];
        if (a == 0)
            return i - 1;
        // An attribute named here is followed by a value, which is skipped unread. Without a depth
        // buffer the list holds 0 at index 10; taken for an attribute, it would end the count at
        // 10 instead of 11. A new attribute that carries a value has to be added here too.
        if (a == PixelFormatOpenGLProfile || a == PixelFormatColorSize || a == PixelFormatAlphaSize
            || a == PixelFormatDepthSize || a == PixelFormatSampleBuffers || a == PixelFormatSamples
            || a == PixelFormatStencilSize)
            i++;
    }
}

TEST(PixelFormat, ListsHaveTheirWordsInOrder)
{
    struct {
        bool d, m, s, st;
        size_t itsWords;
    } const theCases[] = {
        {true, false, false, false, 11},
        {false, false, false, false, 11},
        {true, true, false, false, 16},
        {true, true, true, false, 17},
        {true, false, false, true, 13},
    };
    for (const auto &c : theCases)
        EXPECT_EQ(WordsBeforeTerminator(c.d, c.m, c.s, c.st), c.itsWords);

    uint32_t theArray[64];
    GetPixelFormatAttributes(true, true, false, false, theArray, 64);
    const uint32_t theExpected[] = {
        99, 0x3200, 73, 72, 5, 8, 32, 11, 8, 12, 24, 59, 55, 1, 56, 8, 0};
    for (size_t i = 0; i < sizeof theExpected / sizeof theExpected[0]; i++)
        EXPECT_EQ(theArray[i], theExpected[i]) << i;

    GetPixelFormatAttributes(false, false, false, false, theArray, 64);
    EXPECT_EQ(theArray[10], 0u);  // depth size 0 without a depth buffer
}

TEST(PixelFormat, TheSurfaceFormatCarriesTheRequest)
{
    uint32_t theArray[64];
    GetPixelFormatAttributes(true, true, false, true, theArray, 64);
    QSurfaceFormat theFormat = SurfaceFormatFromAttributes(theArray);
    EXPECT_EQ(theFormat.depthBufferSize(), 24);
    EXPECT_EQ(theFormat.samples(), 8);
    EXPECT_EQ(theFormat.stencilBufferSize(), 8);
    EXPECT_EQ(theFormat.alphaBufferSize(), 8);
    EXPECT_EQ(theFormat.swapBehavior(), QSurfaceFormat::DoubleBuffer);
    EXPECT_EQ(theFormat.profile(), QSurfaceFormat::CoreProfile);
    EXPECT_FALSE(theFormat.stereo());
}

TEST(PixelFormat, AContextMeetsARequestByWhatItReallyOffers)
{
    uint32_t theArray[64];
    GetPixelFormatAttributes(true, true, false, false, theArray, 64);
    QSurfaceFormat theRequest = SurfaceFormatFromAttributes(theArray);

    QSurfaceFormat theActual = theRequest;
    theActual.setSamples(4);  // 8 asked, 4 given: still multisampled
    theActual.setDepthBufferSize(32);
    EXPECT_TRUE(ContextMeetsRequest(theRequest, theActual));

    // Depth is still 32 here, so only the missing samples can fail the request. The steps below
    // likewise restore one field before spoiling the next.
    theActual.setSamples(0);
    EXPECT_FALSE(ContextMeetsRequest(theRequest, theActual));
    theActual.setSamples(4);
    theActual.setDepthBufferSize(16);
    EXPECT_FALSE(ContextMeetsRequest(theRequest, theActual));
    theActual.setDepthBufferSize(24);
    theActual.setVersion(2, 1);
    EXPECT_FALSE(ContextMeetsRequest(theRequest, theActual));
}

TEST(PixelFormatDeathTest, ImpossibleRequestsStopWithTheReport)
{
    // The failed assertion ends its process, so it has to happen in a child for the test to go on.
    ChildResult theStereo = RunInChild([] { GetPixelFormat(true, false, true, true); });
    EXPECT_EQ(theStereo.itsExitStatus, 1);
    EXPECT_TRUE(IsAssertionReport(theStereo.itsStdout, "TarvexPixelFormat.cpp", "GetPixelFormat",
        "We never plan to use quad-buffered stereo and interlaced stereo at the same time."));

    ChildResult theShort = RunInChild([] {
        // A plain depth request takes 11 words and a terminator, 12 in all, so the stated length
        // of 11 is one short. The array itself holds 12, so even a list written in full would stay
        // inside it.
        uint32_t theArray[12];
        GetPixelFormatAttributes(true, false, false, false, theArray, 11);
    });
    EXPECT_EQ(theShort.itsExitStatus, 1);
    EXPECT_TRUE(IsAssertionReport(theShort.itsStdout, "TarvexPixelFormat.cpp",
        "GetPixelFormatAttributes", "anAttributeArray[] isn't long enough."));
}

}  // namespace
