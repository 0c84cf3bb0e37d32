// SPDX-License-Identifier: GPL-3.0-or-later
// Which General MIDI SoundFont the music plays on: the first that exists of
// the places where Debian's packages put one, starting with the default-GM
// alternative (the one the system's administrator chose). And which of its
// presets a standard MIDI file plays, so that only those need be in memory.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

// The first SoundFont of the list found under aSoundsFolder (the system's is
// /usr/share/sounds); empty when there is none.
std::string FindSoundFontIn(const std::string &aSoundsFolder);

// The system's SoundFont, looked for once; an empty string when there is
// none, so that the music player is simply missing.
const char *DefaultSoundFontPath(void);

// The presets (bank, program) that a standard MIDI file's program changes
// select, each once, in the order they come: the bank is the channel's last
// bank select (MSB), 128 on the drum channel (10, numbered 9 from 0), as
// FluidSynth counts them. Stops quietly where the file is cut short, and at
// the first event that is not well-formed.
std::vector<std::pair<int, int>> PresetsOfMidiFile(const unsigned char *aBytes, size_t aCount);
