// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexActions.h"

namespace {
// Not owned. A target has to unregister before it is destroyed, as TarvexAppDelegate does in its
// destructor, or the senders below would call through a dangling pointer.
TarvexActionTarget *gActionTarget = nullptr;
}

void SetActionTarget(TarvexActionTarget *aTarget)
{
    gActionTarget = aTarget;
}

TarvexActionTarget *GetActionTarget(void)
{
    return gActionTarget;
}

void SendLastModelDidDeallocate(void *aSender)
{
    if (gActionTarget != nullptr)
        gActionTarget->lastModelDidDeallocate(aSender);
}

void SendRemoveReferenceToWindowController(void *aSender)
{
    if (gActionTarget != nullptr)
        gActionTarget->removeReferenceToWindowController(aSender);
}
