// SPDX-License-Identifier: GPL-3.0-or-later
// The choice between the full picture and the lighter one while moving.
#include "KesmorFrameDetail.h"

void RecordFrameSeconds(FrameDetailChoice *aChoice, double aSeconds)
{
    if (aChoice->itsLastKind != FrameKindFull || !(aSeconds > 0.0))
        return;
    for (int i = kFullFramesKept - 1; i > 0; i--)
        aChoice->itsFullFrameSeconds[i] = aChoice->itsFullFrameSeconds[i - 1];
    aChoice->itsFullFrameSeconds[0] = aSeconds;
}

double GetFrameBudget(double aRefreshRate)
{
    const double theRate = aRefreshRate > 1.0 ? aRefreshRate : kDefaultRefreshRate;
    return kFrameBudgetPeriods / theRate;
}

bool ChooseLightDetail(const FrameDetailChoice *aChoice, bool aMoving, double aRefreshRate)
{
    if (!aMoving)
        return false;
    if (aChoice->itsLastKind == FrameKindLight)
        return true;  // the same motion goes on: no flicker between the two
    const double theBudget = GetFrameBudget(aRefreshRate);
    for (double theSeconds : aChoice->itsFullFrameSeconds)
        if (!(theSeconds > theBudget))
            return false;  // unknown yet, or one full frame kept the pace
    return true;
}
