// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexSound.h"

#include <atomic>

namespace {
std::atomic<SoundPlayer> gSoundPlayer {nullptr};
}

void SetSoundPlayer(SoundPlayer aPlayer)
{
    gSoundPlayer.store(aPlayer);
}

void PlaySound(const Char16 *aFileName)
{
    // Loaded once, so the null test and the call use the same player even if it is replaced
    // meanwhile.
    SoundPlayer thePlayer = gSoundPlayer.load();
    if (thePlayer != nullptr)
        thePlayer(aFileName);
}
