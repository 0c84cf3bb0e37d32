// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexPartialPresent.h"

#include <epoxy/glx.h>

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
