// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering a frame off screen, and flipping images top to bottom.
#include "TarvexImage.h"

#include "TarvexUTF16.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The size message; shared by all captures, which the model and context
// locks serialise.
Char16 gSizeMessage[128];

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

void ReadPixels(GLuint aFramebuffer, GLsizei aWidth, GLsizei aHeight, uint8_t *aBuffer)
{
    glBindFramebuffer(GL_FRAMEBUFFER, aFramebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);  // rows of 4·width bytes are packed at any alignment
    glReadPixels(0, 0, aWidth, aHeight, GL_RGBA, GL_UNSIGNED_BYTE, aBuffer);
}

ErrorText RenderMultisampled(ModelData *md, bool aDepthBufferWanted, RenderFunction aRender,
    GLsizei w, GLsizei h, uint8_t *aBuffer)
{
    ErrorText theResult = nullptr;
    GLint theSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &theSamples);
    GLuint theMultisampleFramebuffer = 0, theColorRenderbuffer = 0, theDepthRenderbuffer = 0;
    GLuint theResolveFramebuffer = 0, theResolveRenderbuffer = 0;

    glGenFramebuffers(1, &theMultisampleFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, theMultisampleFramebuffer);
    theColorRenderbuffer = AttachRenderbuffer(theSamples, GL_RGBA, GL_COLOR_ATTACHMENT0, w, h);
    if (aDepthBufferWanted)
        theDepthRenderbuffer =
            AttachRenderbuffer(theSamples, GL_DEPTH_COMPONENT32, GL_DEPTH_ATTACHMENT, w, h);
    if (!IsBoundFramebufferComplete())
        theResult = u"The “multisample framebuffer” is incomplete.  Cannot copy/save image.";

    if (theResult == nullptr) {
        glGenFramebuffers(1, &theResolveFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, theResolveFramebuffer);
        theResolveRenderbuffer = AttachRenderbuffer(0, GL_RGBA, GL_COLOR_ATTACHMENT0, w, h);
        if (!IsBoundFramebufferComplete())
            theResult = u"The “resolve framebuffer” is incomplete.  Cannot copy/save image.";
    }

    if (theResult == nullptr) {
        glBindFramebuffer(GL_FRAMEBUFFER, theMultisampleFramebuffer);
        (void)aRender(md, (unsigned int)w, (unsigned int)h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, theMultisampleFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, theResolveFramebuffer);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        ReadPixels(theResolveFramebuffer, w, h, aBuffer);
    }

    glDeleteFramebuffers(1, &theMultisampleFramebuffer);
    glDeleteRenderbuffers(1, &theColorRenderbuffer);
    glDeleteRenderbuffers(1, &theDepthRenderbuffer);
    glDeleteFramebuffers(1, &theResolveFramebuffer);
    glDeleteRenderbuffers(1, &theResolveRenderbuffer);
    return theResult;
}

ErrorText RenderPlain(ModelData *md, bool aDepthBufferWanted, RenderFunction aRender, GLsizei w,
    GLsizei h, uint8_t *aBuffer)
{
    ErrorText theResult = nullptr;
    GLuint theFramebuffer = 0, theColorRenderbuffer = 0, theDepthRenderbuffer = 0;

    glGenFramebuffers(1, &theFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, theFramebuffer);
    theColorRenderbuffer = AttachRenderbuffer(0, GL_RGBA, GL_COLOR_ATTACHMENT0, w, h);
    if (aDepthBufferWanted)
        theDepthRenderbuffer =
            AttachRenderbuffer(0, GL_DEPTH_COMPONENT32, GL_DEPTH_ATTACHMENT, w, h);
    if (!IsBoundFramebufferComplete()) {
        theResult = u"The plain framebuffer is incomplete.  Cannot copy/save image.";
    } else {
        (void)aRender(md, (unsigned int)w, (unsigned int)h);
        ReadPixels(theFramebuffer, w, h, aBuffer);
    }

    glDeleteFramebuffers(1, &theFramebuffer);
    glDeleteRenderbuffers(1, &theColorRenderbuffer);
    glDeleteRenderbuffers(1, &theDepthRenderbuffer);
    return theResult;
}

}  // namespace

ErrorText RenderImageToBufferAllowing(ModelData *md, bool aMultisamplingAvailable,
    bool aMultisamplingWanted, bool aDepthBufferWanted, RenderFunction aRender, uint32_t aWidth,
    uint32_t aHeight, uint8_t *aBuffer)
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
    } else if (aMultisamplingAvailable && aMultisamplingWanted) {
        theResult = RenderMultisampled(
            md, aDepthBufferWanted, aRender, (GLsizei)aWidth, (GLsizei)aHeight, aBuffer);
    } else {
        theResult = RenderPlain(
            md, aDepthBufferWanted, aRender, (GLsizei)aWidth, (GLsizei)aHeight, aBuffer);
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
