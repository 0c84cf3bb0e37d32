// SPDX-License-Identifier: GPL-3.0-or-later
// What the sound libraries print, and what the sound player says instead.
//
// FluidSynth, GLib (through the SoundFont reader FluidSynth hands a file it
// cannot read), SDL and ALSA (through SDL, when there is no sound card) write
// their own diagnostics to standard error, a dozen lines where the player
// needs to hear one thing. Those are kept off the terminal; the player says,
// once and in one line, what it means for the game.
#pragma once

// Installs the quiet handlers, once per process; call before any sound
// library runs. GLib's messages of other threads still go where they went.
void QuietenSoundLibraries(void);

// While one lives, GLib's messages of this thread are dropped (the thread
// that loads the SoundFont).
class SoundLibrariesQuietOnThisThread {
public:
    SoundLibrariesQuietOnThisThread();
    ~SoundLibrariesQuietOnThisThread();
    SoundLibrariesQuietOnThisThread(const SoundLibrariesQuietOnThisThread &) = delete;
    SoundLibrariesQuietOnThisThread &operator=(const SoundLibrariesQuietOnThisThread &) = delete;

private:
    bool itsWasQuiet;
};

// One line on standard error, "program: aNotice".
void SaySoundNotice(const char *aNotice);
