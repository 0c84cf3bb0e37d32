// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player: MIDI files through a FluidSynth synthesizer, one
// fluid_player per sequence, and WAV files as voices of our mixer, all into
// one SDL audio device, open only while something sounds. SetUpAudio installs PlaySoundQt behind
// the game's PlaySound; ShutDownAudio takes it away again.
//
// No SoundFont, or no audio output at all, means there is no music player:
// MIDI files are then skipped without a word. When the system's audio device
// cannot be opened, SDL's dummy driver stands in, so sounds still run their
// course and the keeper still lets them go. A SoundFont that is there but
// cannot be read, and a device that does not open, are each told once in a
// line on standard error; the libraries' own messages are not
// (TarvexSoundNotices.h).
//
// Everything here is called on the main thread. The SoundFont is loaded and
// the device opened on a thread of their own so that the window need not
// wait; a MIDI file played before that is done starts, from its beginning, as
// soon as it is.
#pragma once

#include "TarvexSoundFont.h"
#include "TarvexTypes.h"

#include <cstddef>

class SoundKeeper;

enum AudioOutput {
    AudioOutputDevice,  // the SDL device pulls the samples
    AudioOutputPulled  // nothing plays unless the caller pulls with RenderAudio (tests, benchmarks)
};

struct AudioOptions {
    AudioOutput itsOutput = AudioOutputDevice;
    const char *itsSoundFontPath = DefaultSoundFontPath();
    // Only the samples of the presets in use are read (the same sound in a
    // fraction of the memory); false reads the whole SoundFont.
    bool itsLoadsOnlyPlayedPresets = true;
};

void SetUpAudio(void);
void SetUpAudioWith(const AudioOptions &anOptions);
// Safe to call when audio was never set up, and to repeat.
void ShutDownAudio(void);

// The player behind PlaySound: plays a file of the resource folder "Sounds"
// whose name ends in ".mid" or ".wav", exactly so; any other name is an
// internal error, reported in an alert.
void PlaySoundQt(const Char16 *aFileName);

// The sound-effects switch, on until set; when off, PlaySoundQt does nothing.
void SetSoundEffectsSwitch(bool aSoundEffectsOn);
bool SoundEffectsSwitchIsOn(void);

// Blocks until the SoundFont is loaded (or known missing) and the output is open.
void WaitUntilAudioIsReady(void);
// After WaitUntilAudioIsReady: whether MIDI files can play.
bool AudioHasMusicPlayer(void);
// Whether the SDL device is open (main thread; waits for the loader): it
// closes, through the event loop, once the players have been quiet for a
// quarter of a second, and the next sound opens it again.
bool AudioDeviceIsOpen(void);
// Seconds from the last PlaySound that had to open the device again to the
// first sample of it that sounded; negative until that sample has been mixed.
double AudioReopenLatency(void);
// The keeper of the WAV sounds that are playing; null when audio is not set up.
SoundKeeper *GetSoundKeeper(void);

// Mixes the next aFrameCount stereo frames (2 × aFrameCount floats) into
// aDstBuffer and tells the keeper of each WAV sound that ended. The device
// calls it from its own thread; with AudioOutputPulled the caller does.
void RenderAudio(float *aDstBuffer, size_t aFrameCount);
