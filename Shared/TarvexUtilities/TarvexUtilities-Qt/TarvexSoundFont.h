// SPDX-License-Identifier: GPL-3.0-or-later
// Which General MIDI SoundFont the music plays on: the first that exists of
// the places where Debian's packages put one, starting with the default-GM
// alternative (the one the system's administrator chose).
#pragma once

#include <string>

// The first SoundFont of the list found under aSoundsFolder (the system's is
// /usr/share/sounds); empty when there is none.
std::string FindSoundFontIn(const std::string &aSoundsFolder);

// The system's SoundFont, looked for once; an empty string when there is
// none, so that the music player is simply missing.
const char *DefaultSoundFontPath(void);
