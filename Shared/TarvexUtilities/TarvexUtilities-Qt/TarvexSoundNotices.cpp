// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexSoundNotices.h"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <glib.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <mutex>

namespace {

thread_local bool tSoundLibrariesAreQuiet = false;
// Set just after ours is installed: until then GLib's own handler stands in.
std::atomic<GLogFunc> gOtherGLibMessages {nullptr};

void HandleGLibMessage(
    const gchar *aDomain, GLogLevelFlags aLevel, const gchar *aMessage, gpointer aData)
{
    if (tSoundLibrariesAreQuiet)
        return;
    GLogFunc theOther = gOtherGLibMessages.load();
    (theOther != nullptr ? theOther : g_log_default_handler)(aDomain, aLevel, aMessage, aData);
}

// SDL asks ALSA for the default device; with no card, ALSA explains at length
// why it has none, and SDL then reports the failure itself.
void DropAlsaMessage(const char *, int, const char *, int, const char *, ...)
{
}

}  // namespace

void QuietenSoundLibraries(void)
{
    static std::once_flag sOnce;
    std::call_once(sOnce, [] {
        // A file that cannot be parsed plays nothing and says nothing.
        for (int theLevel : {FLUID_PANIC, FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
            fluid_set_log_function(theLevel, nullptr, nullptr);
        snd_lib_error_set_handler(DropAlsaMessage);
        // SDL's audio drivers log what they do ("Writing to file …").
        SDL_LogSetPriority(SDL_LOG_CATEGORY_AUDIO, SDL_NUM_LOG_PRIORITIES);
        // The reader logs without a domain of its own, so only the thread
        // can tell its messages from those of anyone else.
        gOtherGLibMessages.store(g_log_set_default_handler(HandleGLibMessage, nullptr));
    });
}

SoundLibrariesQuietOnThisThread::SoundLibrariesQuietOnThisThread()
    : itsWasQuiet(tSoundLibrariesAreQuiet)
{
    tSoundLibrariesAreQuiet = true;
}

SoundLibrariesQuietOnThisThread::~SoundLibrariesQuietOnThisThread()
{
    tSoundLibrariesAreQuiet = itsWasQuiet;
}

void SaySoundNotice(const char *aNotice)
{
    std::fprintf(stderr, "%s: %s\n", program_invocation_short_name, aNotice);
    std::fflush(stderr);
}
