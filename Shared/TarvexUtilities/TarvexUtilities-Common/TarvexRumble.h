// SPDX-License-Identifier: GPL-3.0-or-later
// The game's one call into the gamepads' rumble, as a seam like the sound's:
// the shell installs the player at start; tests install a recorder; with
// nothing installed the call does nothing. The sound-effects switch does not
// reach it: the rumble has a setting of its own.
#pragma once

#include <cstdint>

typedef void (*RumblePlayer)(uint32_t aMilliseconds);

// Main thread, or under the model lock. Null uninstalls.
void SetRumblePlayer(RumblePlayer aPlayer);

// A short rumble of every connected pad that has one.
void PlayRumble(uint32_t aMilliseconds);
