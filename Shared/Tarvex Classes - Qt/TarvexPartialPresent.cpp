// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexPartialPresent.h"

#include <epoxy/egl.h>
#include <epoxy/glx.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

// Puts a changed rectangle of the back buffer on an X11 window, by one of two routes. With GLX,
// the extension is checked first and the server then copies the rectangle. With EGL, the window's
// depth is looked up first, where 0 rules the route out, and that depth goes along with each later
// call, which reads the pixels back and sends them as images. Rectangles count y from the bottom
// as GL does, so the EGL route turns the rows over for X.
bool CanPresentPartOfWindow(void *aDisplay)
{
    return aDisplay != nullptr
        && epoxy_has_glx_extension(
            (Display *)aDisplay, DefaultScreen((Display *)aDisplay), "GLX_MESA_copy_sub_buffer");
}

void PresentPartOfWindow(void *aDisplay, unsigned long aWindow, const int aSquare[4])
{
    glXCopySubBufferMESA(
        (Display *)aDisplay, (GLXDrawable)aWindow, aSquare[0], aSquare[1], aSquare[2], aSquare[3]);
}

namespace {

// xcb allocates its replies with malloc, so they must be released with free, not delete.
struct FreeReply {
    void operator()(void *aReply) const { std::free(aReply); }
};

// The visual of aVisualId on any screen, with the depth it belongs to.
const xcb_visualtype_t *FindVisual(
    const xcb_setup_t *aSetup, xcb_visualid_t aVisualId, uint8_t *aDepth)
{
    // Visuals are listed per depth and depths per screen, hence three loops. aDepth is written
    // only when the visual is found.
    for (xcb_screen_iterator_t s = xcb_setup_roots_iterator(aSetup); s.rem; xcb_screen_next(&s))
        for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(s.data); d.rem;
             xcb_depth_next(&d))
            for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem;
                 xcb_visualtype_next(&v))
                if (v.data->visual_id == aVisualId) {
                    *aDepth = d.data->depth;
                    return v.data;
                }
    return nullptr;
}

// A depth does not settle the storage: 24-bit pixels may be packed in 3 bytes or padded to 4. Only
// the latter matches the 32-bit words sent, with no padding between rows.
bool HasThirtyTwoBitPixels(const xcb_setup_t *aSetup, uint8_t aDepth)
{
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(aSetup); f.rem;
         xcb_format_next(&f))
        if (f.data->depth == aDepth)
            return f.data->bits_per_pixel == 32 && f.data->scanline_pad == 32;
    return false;
}

}  // namespace

int DepthToPutPartOfWindow(void *aConnection, unsigned long aWindow)
{
    xcb_connection_t *c = (xcb_connection_t *)aConnection;
    if (c == nullptr || aWindow == 0 || xcb_connection_has_error(c))
        return 0;
    // Waits for the server's answer; the reply is null when the request fails, as for a window
    // that no longer exists.
    std::unique_ptr<xcb_get_window_attributes_reply_t, FreeReply> theAttributes(
        xcb_get_window_attributes_reply(
            c, xcb_get_window_attributes(c, (xcb_window_t)aWindow), nullptr));
    if (theAttributes == nullptr)
        return 0;
    const xcb_setup_t *theSetup = xcb_get_setup(c);
    uint8_t theDepth = 0;
    const xcb_visualtype_t *theVisual = FindVisual(theSetup, theAttributes->visual, &theDepth);
    const uint16_t theOne = 1;
    const bool theHostIsLittle = *(const uint8_t *)&theOne == 1;
    // Little-endian words of 0xAARRGGBB are the bytes B, G, R, A.
    const bool theFits = theVisual != nullptr && theVisual->_class == XCB_VISUAL_CLASS_TRUE_COLOR
        && theVisual->red_mask == 0xff0000 && theVisual->green_mask == 0xff00
        && theVisual->blue_mask == 0xff && (theDepth == 24 || theDepth == 32)
        && HasThirtyTwoBitPixels(theSetup, theDepth)
        && theSetup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST && theHostIsLittle;
    return theFits ? theDepth : 0;
}

bool PutPartOfWindow(void *aConnection, unsigned long aWindow, int aDepth, const int aSquare[4])
{
    xcb_connection_t *c = (xcb_connection_t *)aConnection;
    const int x = aSquare[0], y = aSquare[1], w = aSquare[2], h = aSquare[3];
    // The back buffer's rows meet the window's from the top, as a swap puts them.
    EGLint theHeight = 0;
    if (!eglQuerySurface(
            eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW), EGL_HEIGHT, &theHeight))
        return false;
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || y + h > theHeight || xcb_connection_has_error(c))
        return false;

    GLint theReadFramebuffer = 0, thePackBuffer = 0, theAlignment = 4, theRowLength = 0;
    GLint theSkipRows = 0, theSkipPixels = 0;
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &theReadFramebuffer);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &thePackBuffer);
    glGetIntegerv(GL_PACK_ALIGNMENT, &theAlignment);
    glGetIntegerv(GL_PACK_ROW_LENGTH, &theRowLength);
    glGetIntegerv(GL_PACK_SKIP_ROWS, &theSkipRows);
    glGetIntegerv(GL_PACK_SKIP_PIXELS, &theSkipPixels);
    // Framebuffer 0 is the window's own surface. With a pack buffer bound, glReadPixels would take
    // the pointer as an offset into it, and the settings below make the rows follow each other
    // without gaps.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    GLint theReadBuffer = GL_BACK;
    // The read buffer belongs to the bound framebuffer, so it is queried after binding 0 and
    // restored before the old framebuffer returns.
    glGetIntegerv(GL_READ_BUFFER, &theReadBuffer);
    glReadBuffer(GL_BACK);
    std::vector<uint32_t> thePixels((size_t)w * (size_t)h);
    glReadPixels(x, y, w, h, GL_BGRA, GL_UNSIGNED_BYTE, thePixels.data());
    const bool theReadFailed = glGetError() != GL_NO_ERROR;
    glReadBuffer((GLenum)theReadBuffer);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)theReadFramebuffer);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, (GLuint)thePackBuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, theAlignment);
    glPixelStorei(GL_PACK_ROW_LENGTH, theRowLength);
    glPixelStorei(GL_PACK_SKIP_ROWS, theSkipRows);
    glPixelStorei(GL_PACK_SKIP_PIXELS, theSkipPixels);
    if (theReadFailed)
        return false;
    return PutPixelsOnWindow(aConnection, aWindow, aDepth, aSquare, theHeight, thePixels.data());
}

bool PutPixelsOnWindow(void *aConnection, unsigned long aWindow, int aDepth, const int aSquare[4],
    int aHeight, const uint32_t *aPixels)
{
    xcb_connection_t *c = (xcb_connection_t *)aConnection;
    const int x = aSquare[0], y = aSquare[1], w = aSquare[2], h = aSquare[3];
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || y + h > aHeight || xcb_connection_has_error(c))
        return false;
    // Rows per request within the server's limit (in 4-byte units), with
    // room for the request's own header.
    const uint32_t theMaximum = xcb_get_maximum_request_length(c);
    // With a maximum of 65535 units and a width of 300, (65535 - 64) / 300 gives 218 rows, so 500
    // rows go out as 218, 218 and 64. If not even one row fits, nothing is sent.
    const int theRowsPerRequest =
        (int)std::min<uint64_t>((uint64_t)h, (theMaximum > 64 ? theMaximum - 64 : 0) / (uint64_t)w);
    if (theRowsPerRequest < 1)
        return false;

    // GL's rows go upwards, the window's downwards.
    std::vector<uint32_t> theRows((size_t)w * (size_t)theRowsPerRequest);
    const xcb_gcontext_t theContext = xcb_generate_id(c);
    xcb_create_gc(c, theContext, (xcb_drawable_t)aWindow, 0, nullptr);
    // Converts the lower edge in GL to the upper edge in X: in a 600-high window, y 100 and h 50
    // give 450.
    const int theTop = aHeight - (y + h);
    for (int theFirst = 0; theFirst < h; theFirst += theRowsPerRequest) {
        const int theCount = std::min(theRowsPerRequest, h - theFirst);
        // The last GL row goes first: with h 50, window row 0 of the square comes from row 49 of
        // aPixels.
        for (int r = 0; r < theCount; r++)
            std::copy_n(&aPixels[(size_t)(h - 1 - (theFirst + r)) * (size_t)w], w,
                &theRows[(size_t)r * (size_t)w]);
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, (xcb_drawable_t)aWindow, theContext,
            (uint16_t)w, (uint16_t)theCount, (int16_t)x, (int16_t)(theTop + theFirst), 0,
            (uint8_t)aDepth, (uint32_t)((size_t)w * (size_t)theCount * 4),
            (const uint8_t *)theRows.data());
    }
    xcb_free_gc(c, theContext);
    // xcb queues its requests, so without the flush the picture could wait for later traffic. True
    // means that they were sent off, as the server's errors are not checked here.
    xcb_flush(c);
    return true;
}
