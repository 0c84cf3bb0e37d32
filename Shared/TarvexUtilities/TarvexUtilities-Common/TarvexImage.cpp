// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering a frame off screen, whole or in strips, and flipping images top
// to bottom.
#include "TarvexImage.h"

#include "TarvexUTF16.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The size message of the thread that made it: captures of two windows may
// run at once, each under its own window's locks.
thread_local Char16 gSizeMessage[128];

ErrorText MakeSizeMessage(GLint aLimit)
{
    char theText[128];
    snprintf(theText, sizeof theText,
        "The Copy and Save commands cannot create an image larger than %d \u00D7 %d.", aLimit,
        aLimit);
    if (!UTF8toUTF16(theText, gSizeMessage, 128))
        return u"Internal error:  failed to convert error message from UTF-8 to UTF-16";
    return gSizeMessage;
}

// A renderbuffer of the given storage attached to the bound framebuffer.
GLuint AttachRenderbuffer(
    GLsizei aSamples, GLenum aFormat, GLenum anAttachment, GLsizei aWidth, GLsizei aHeight)
{
    GLuint theRenderbuffer = 0;
    glGenRenderbuffers(1, &theRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, theRenderbuffer);
    if (aSamples > 0)
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, aSamples, aFormat, aWidth, aHeight);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, aFormat, aWidth, aHeight);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, anAttachment, GL_RENDERBUFFER, theRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    return theRenderbuffer;
}

bool IsBoundFramebufferComplete(void)
{
    return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

// Reads the framebuffer's rows into aBuffer, bottom row first or, with
// aTopRowFirst, top row first.
void ReadPixels(
    GLuint aFramebuffer, GLsizei aWidth, GLsizei aHeight, bool aTopRowFirst, uint8_t *aBuffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER, aFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);  // rows of 4·width bytes are packed at any alignment
    if (!aTopRowFirst) {
        glReadPixels(0, 0, aWidth, aHeight, GL_RGBA, GL_UNSIGNED_BYTE, aBuffer);
        return;
    }
    // Row by row into its mirror place: the rows are turned over as they are
    // copied, at no cost beyond the copy.
    const size_t theRowBytes = (size_t)aWidth * 4;
    for (GLsizei y = 0; y < aHeight; y++)
        glReadPixels(0, y, aWidth, 1, GL_RGBA, GL_UNSIGNED_BYTE,
            aBuffer + (size_t)(aHeight - 1 - y) * theRowBytes);
}

// Draws the picture into aDraw, whole or strip by strip (aRows each), and
// reads each part into its rows of aBuffer: through a resolve into aRead
// when that is another framebuffer, else straight from aDraw.
void DrawStrips(void *aScene, RenderFunction aRender, StripFunction aSetStrip, GLuint aDraw,
    GLuint aRead, GLsizei w, GLsizei h, GLsizei aRows, const ImageRows &anOrder, uint8_t *aBuffer)
{
    for (GLsizei theFirst = 0; theFirst < h; theFirst += aRows) {
        const GLsizei theRows = std::min(aRows, h - theFirst);
        if (aRows < h) {
            const ImageStrip theStrip = {
                (uint32_t)w, (uint32_t)h, (uint32_t)theFirst, (uint32_t)theRows};
            aSetStrip(aScene, &theStrip);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, aDraw);
        (void)aRender(aScene, (unsigned int)w, (unsigned int)theRows);
        if (aRead != aDraw) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, aDraw);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, aRead);
            glBlitFramebuffer(0, 0, w, theRows, 0, 0, w, theRows, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        // The strip's rows in the buffer, counted from its first row.
        const GLsizei theBufferRow = anOrder.itsTopRowFirst ? h - theFirst - theRows : theFirst;
        ReadPixels(aRead, w, theRows, anOrder.itsTopRowFirst,
            aBuffer + (size_t)theBufferRow * (size_t)w * 4);
        if (anOrder.itsRowsRead)
            anOrder.itsRowsRead((uint32_t)theBufferRow, (uint32_t)theRows);
    }
    if (aRows < h)
        aSetStrip(aScene, nullptr);
}

// The framebuffers are aRows high: the whole picture, or one strip of it.
ErrorText RenderMultisampled(void *aScene, bool aDepthBufferWanted, RenderFunction aRender,
    StripFunction aSetStrip, GLsizei w, GLsizei h, GLsizei aRows, const ImageRows &anOrder,
    uint8_t *aBuffer)
{
    ErrorText theResult = nullptr;
    GLint theSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &theSamples);
    GLuint theMultisampleFramebuffer = 0, theColorRenderbuffer = 0, theDepthRenderbuffer = 0;
    GLuint theResolveFramebuffer = 0, theResolveRenderbuffer = 0;

    glGenFramebuffers(1, &theMultisampleFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, theMultisampleFramebuffer);
    theColorRenderbuffer = AttachRenderbuffer(theSamples, GL_RGBA, GL_COLOR_ATTACHMENT0, w, aRows);
    if (aDepthBufferWanted)
        theDepthRenderbuffer =
            AttachRenderbuffer(theSamples, GL_DEPTH_COMPONENT32, GL_DEPTH_ATTACHMENT, w, aRows);
    if (!IsBoundFramebufferComplete())
        theResult = u"The “multisample framebuffer” is incomplete.  Cannot copy/save image.";

    if (theResult == nullptr) {
        glGenFramebuffers(1, &theResolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, theResolveFramebuffer);
        theResolveRenderbuffer = AttachRenderbuffer(0, GL_RGBA, GL_COLOR_ATTACHMENT0, w, aRows);
        if (!IsBoundFramebufferComplete())
            theResult = u"The “resolve framebuffer” is incomplete.  Cannot copy/save image.";
    }

    if (theResult == nullptr)
        DrawStrips(aScene, aRender, aSetStrip, theMultisampleFramebuffer, theResolveFramebuffer, w,
            h, aRows, anOrder, aBuffer);

    glDeleteFramebuffers(1, &theMultisampleFramebuffer);
    glDeleteRenderbuffers(1, &theColorRenderbuffer);
    glDeleteRenderbuffers(1, &theDepthRenderbuffer);
    glDeleteFramebuffers(1, &theResolveFramebuffer);
    glDeleteRenderbuffers(1, &theResolveRenderbuffer);
    return theResult;
}

ErrorText RenderPlain(void *aScene, bool aDepthBufferWanted, RenderFunction aRender,
    StripFunction aSetStrip, GLsizei w, GLsizei h, GLsizei aRows, const ImageRows &anOrder,
    uint8_t *aBuffer)
{
    ErrorText theResult = nullptr;
    GLuint theFramebuffer = 0, theColorRenderbuffer = 0, theDepthRenderbuffer = 0;

    glGenFramebuffers(1, &theFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, theFramebuffer);
    theColorRenderbuffer = AttachRenderbuffer(0, GL_RGBA, GL_COLOR_ATTACHMENT0, w, aRows);
    if (aDepthBufferWanted)
        theDepthRenderbuffer =
            AttachRenderbuffer(0, GL_DEPTH_COMPONENT32, GL_DEPTH_ATTACHMENT, w, aRows);
    if (!IsBoundFramebufferComplete())
        theResult = u"The plain framebuffer is incomplete.  Cannot copy/save image.";
    else
        DrawStrips(aScene, aRender, aSetStrip, theFramebuffer, theFramebuffer, w, h, aRows, anOrder,
            aBuffer);

    glDeleteFramebuffers(1, &theFramebuffer);
    glDeleteRenderbuffers(1, &theColorRenderbuffer);
    glDeleteRenderbuffers(1, &theDepthRenderbuffer);
    return theResult;
}

}  // namespace

uint32_t GetStripRows(uint32_t aWidth, uint32_t aHeight, uint64_t aStripPixels)
{
    if (aStripPixels == 0 || (uint64_t)aWidth * aHeight <= aStripPixels)
        return aHeight;
    return (uint32_t)std::clamp<uint64_t>(aStripPixels / aWidth, 1, aHeight);
}

ErrorText RenderImageToBufferAllowing(void *aScene, bool aMultisamplingAvailable,
    bool aMultisamplingWanted, bool aDepthBufferWanted, RenderFunction aRender, uint32_t aWidth,
    uint32_t aHeight, uint8_t *aBuffer, StripFunction aSetStrip, uint64_t aStripPixels,
    const ImageRows &anOrder)
{
    ErrorText theResult = nullptr;
    GLint theOldFramebuffer = 0, theLimit = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &theOldFramebuffer);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &theLimit);

    if (aWidth == 0 || aHeight == 0 || aWidth > (uint32_t)theLimit
        || aHeight > (uint32_t)theLimit) {
        theResult = MakeSizeMessage(theLimit);
    } else if (aBuffer == nullptr) {
        // Nothing to fill: a caller may only want to know whether the size is allowed.
    } else {
        const GLsizei theRows =
            (GLsizei)(aSetStrip != nullptr ? GetStripRows(aWidth, aHeight, aStripPixels) : aHeight);
        if (aMultisamplingAvailable && aMultisamplingWanted)
            theResult = RenderMultisampled(aScene, aDepthBufferWanted, aRender, aSetStrip,
                (GLsizei)aWidth, (GLsizei)aHeight, theRows, anOrder, aBuffer);
        else
            theResult = RenderPlain(aScene, aDepthBufferWanted, aRender, aSetStrip, (GLsizei)aWidth,
                (GLsizei)aHeight, theRows, anOrder, aBuffer);
    }

    // The capture reports only its own failures; errors it left queued (an
    // allocation the GL refused, the frame's own) must not reach the screen's
    // next frame, which would take them for its own and stop the program.
    for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; i++) { }

    glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)theOldFramebuffer);
    return theResult;
}

void FlipImageVertically(uint32_t aWidth, uint32_t aHeight, uint32_t *aPixels)
{
    // Rows swap through a small buffer a chunk at a time: memcpy moves
    // 4096 × 4096 pictures several times faster than a word-by-word loop.
    constexpr uint32_t kChunk = 1024;
    uint32_t theChunk[kChunk];
    for (uint32_t i = 0; i + 1 + i < aHeight; i++) {
        uint32_t *theTop = aPixels + (size_t)i * aWidth;
        uint32_t *theBottom = aPixels + (size_t)(aHeight - 1 - i) * aWidth;
        for (uint32_t j = 0; j < aWidth; j += kChunk) {
            const size_t theBytes = (size_t)std::min(kChunk, aWidth - j) * sizeof(uint32_t);
            std::memcpy(theChunk, theTop + j, theBytes);
            std::memcpy(theTop + j, theBottom + j, theBytes);
            std::memcpy(theBottom + j, theChunk, theBytes);
        }
    }
}
