// SPDX-License-Identifier: GPL-3.0-or-later
// Presenting only the part of a window that a frame changed, so that the X
// server copies a few thousand pixels instead of the whole window. Kept
// apart from the Qt code because Xlib's headers define macros that clash
// with Qt's names.
#pragma once

#include <cstdint>

// GLX (GLX_MESA_copy_sub_buffer). aDisplay: the Xlib Display of the
// window's connection.
bool CanPresentPartOfWindow(void *aDisplay);

// Copies aSquare (x, y, width, height, y growing upwards) of aWindow's back
// buffer onto the window; the back buffer keeps its pixels. Needs the
// window's context current.
void PresentPartOfWindow(void *aDisplay, unsigned long aWindow, const int aSquare[4]);

// EGL on X11, which has no sub-buffer copy: the square is read back from
// the back buffer and put on the window as an image, as a software
// renderer's own swap puts the whole buffer. aConnection: the window's
// xcb_connection_t. Only where the window's pixels are 32-bit BGRA words
// in the server's byte order, which is what the read-back gives. Returns the
// window's depth, or 0 where it cannot.
int DepthToPutPartOfWindow(void *aConnection, unsigned long aWindow);

// Reads aSquare (as above) of the default framebuffer's back buffer and puts
// it on aWindow, of aDepth. GL bindings it changes are restored. Needs the
// window's EGL context current. False: nothing was put.
bool PutPartOfWindow(void *aConnection, unsigned long aWindow, int aDepth, const int aSquare[4]);

// Puts aPixels, aSquare's (as above) in 0xAARRGGBB words with rows upwards
// as GL reads them, on aWindow of aDepth, whose picture is aHeight rows high.
// No GL. False: nothing was put.
bool PutPixelsOnWindow(void *aConnection, unsigned long aWindow, int aDepth, const int aSquare[4],
    int aHeight, const uint32_t *aPixels);
