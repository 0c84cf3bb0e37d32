// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexRumble.h"

#include <atomic>

namespace {
std::atomic<RumblePlayer> gRumblePlayer {nullptr};
}

void SetRumblePlayer(RumblePlayer aPlayer)
{
    gRumblePlayer.store(aPlayer);
}

void PlayRumble(uint32_t aMilliseconds)
{
    // Loaded once, so the pointer tested is the one called even if SetRumblePlayer runs in
    // between.
    RumblePlayer thePlayer = gRumblePlayer.load();
    if (thePlayer != nullptr)
        thePlayer(aMilliseconds);
}
