// SPDX-License-Identifier: GPL-3.0-or-later
// Messages sent with no explicit target. They go to whichever object has
// registered as the action target (the application delegate), or nowhere.
#pragma once

class TarvexActionTarget {
public:
    virtual ~TarvexActionTarget() = default;
    virtual void lastModelDidDeallocate(void *aSender) = 0;
    virtual void removeReferenceToWindowController(void *aSender) = 0;
};

// Main thread only. Null unregisters.
void SetActionTarget(TarvexActionTarget *aTarget);
TarvexActionTarget *GetActionTarget(void);

void SendLastModelDidDeallocate(void *aSender);
void SendRemoveReferenceToWindowController(void *aSender);
