// SPDX-License-Identifier: GPL-3.0-or-later
// Presenting only the part of a GLX window that a frame changed
// (GLX_MESA_copy_sub_buffer), so that the X server copies a few thousand
// pixels instead of the whole window. Kept apart from the Qt code because
// Xlib's headers define macros that clash with Qt's names.
#pragma once

// aDisplay: the Xlib Display of the window's connection.
bool CanPresentPartOfWindow(void *aDisplay);

// Copies aSquare (x, y, width, height, y growing upwards) of aWindow's back
// buffer onto the window; the back buffer keeps its pixels. Needs the
// window's context current.
void PresentPartOfWindow(void *aDisplay, unsigned long aWindow, const int aSquare[4]);
