// SPDX-License-Identifier: GPL-3.0-or-later
// The frame an X11 window manager draws around a top-level window (title bar
// and borders), learnt before the window is shown, so that its first place
// already leaves room for it. A window manager that follows the EWMH answers
// _NET_REQUEST_FRAME_EXTENTS on a window that is not mapped yet by setting
// _NET_FRAME_EXTENTS on it.
#pragma once

#include <QMargins>

class QWidget;

// The frame's margins around aTopLevel's geometry, in the toolkit's pixels.
// False, and *aMargins untouched, when nobody will tell: not X11, no window
// manager, one that does not offer the request, or no answer within aTimeoutMs.
bool RequestX11FrameExtents(QWidget *aTopLevel, int aTimeoutMs, QMargins *aMargins);
