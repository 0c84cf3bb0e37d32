// SPDX-License-Identifier: GPL-3.0-or-later
// The game's one call into the sound player, as a seam: the toolkit installs
// the real player at start (the delegate's AudioPlayer); tests install a recorder; with
// nothing installed a sound is silently skipped.
#pragma once

#include "TarvexTypes.h"

typedef void (*SoundPlayer)(const Char16 *aFileName);

// Main thread, or under the model lock. Null uninstalls.
void SetSoundPlayer(SoundPlayer aPlayer);

// Plays a file of the resource folder "Sounds", such as u"MazeSolved.mid".
void PlaySound(const Char16 *aFileName);
