// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player: MIDI files through a FluidSynth synthesizer, one
// fluid_player per sequence, and WAV files as voices of our mixer, all into
// one SDL audio device, open only while something sounds. The application
// delegate owns the one player; while it lives, it is the player behind the
// game's PlaySound.
//
// No SoundFont, or no audio output at all, means there is no music player:
// MIDI files are then skipped without a word. When the system's audio device
// cannot be opened, SDL's dummy driver stands in, so sounds still run their
// course and the keeper still lets them go. A SoundFont that is there but
// cannot be read, and a device that does not open, are each told once in a
// line on standard error; the libraries' own messages are not
// (TarvexSoundNotices.h).
//
// The player is made, used and destroyed on the main thread. The SoundFont
// is loaded and the device opened on a thread of their own so that the
// window need not wait; a MIDI file played before that is done starts, from
// its beginning, as soon as it is.
#pragma once

#include "TarvexSoundFont.h"
#include "TarvexTypes.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

typedef struct _fluid_hashtable_t fluid_settings_t;
typedef struct _fluid_synth_t fluid_synth_t;
typedef struct _fluid_player_t fluid_player_t;
class QObject;
class SoundKeeper;
struct MixerVoice;

enum AudioOutput {
    AudioOutputDevice,  // the SDL device pulls the samples
    AudioOutputPulled  // nothing plays unless the caller pulls with render (tests, benchmarks)
};

struct AudioOptions {
    AudioOutput itsOutput = AudioOutputDevice;
    const char *itsSoundFontPath = DefaultSoundFontPath();
    // Only the samples of the presets in use are read (the same sound in a
    // fraction of the memory); false reads the whole SoundFont.
    bool itsLoadsOnlyPlayedPresets = true;
    // False: the loader waits for startLoading (or for anything that waits
    // for it), so that the launch makes its window first; the sounds asked
    // meanwhile are kept and play once it is done.
    bool itsLoadsAtOnce = true;
};

// Where the player's output stands.
enum class AudioState {
    Loading,  // the loader waits to start, or opens the device and reads the SoundFont
    Sounding,  // the device is open and pulls samples
    CloseAsked,  // quiet for a while: the main thread is asked to close the device
    Closed,  // closed at rest; the next sound opens it again
    Pulled,  // no device: the caller pulls the samples
    NoOutput  // not even the dummy driver opened: every sound is refused
};

// What moves the state on, and on which thread it happens.
enum class AudioEvent {
    LoadedWithDevice,  // loader: the device opened (dummy or real)
    LoadedPulled,  // loader: the caller pulls
    LoadedWithoutOutput,  // loader: no device opened
    QuietSpell,  // device's thread: nothing sounded nor could for a quarter second
    CloseHeardQuiet,  // main: the asked close finds it still quiet
    CloseHeardAfterSound,  // main: a sound came between the ask and the close
    SoundStarted,  // main: a sound was handed to the synthesizer or the mixer
    ReopenFailed  // main: the device would not open again, not even the dummy one
};

// The state after anEvent in aState; an event that does not apply leaves
// the state as it is.
AudioState NextAudioState(AudioState aState, AudioEvent anEvent);
const char *AudioStateName(AudioState aState);

class AudioPlayer {
public:
    // Starts the loader and becomes the player behind PlaySound; plays the
    // silent prestart file, so that the first real MIDI file starts at once.
    explicit AudioPlayer(const AudioOptions &anOptions = AudioOptions {});
    // Waits for the loader, closes the device, and leaves PlaySound to no one.
    ~AudioPlayer();
    AudioPlayer(const AudioPlayer &) = delete;
    AudioPlayer &operator=(const AudioPlayer &) = delete;

    // Plays a file of the resource folder "Sounds" whose name ends in ".mid"
    // or ".wav", exactly so; any other name is an internal error, reported in
    // an alert. Nothing when the sound-effects switch is off.
    void playSound(const Char16 *aFileName);

    // Starts the loader if it waits; repeating it does nothing.
    void startLoading();
    // Blocks until the SoundFont is loaded (or known missing) and the output
    // is open; starts the loader first if it waits.
    void waitUntilReady();
    // After waitUntilReady: whether MIDI files can play.
    bool hasMusicPlayer();
    AudioState state();
    // Whether the SDL device is open (waits for the loader): it closes,
    // through the event loop, once the players have been quiet for a quarter
    // of a second, and the next sound opens it again.
    bool deviceIsOpen();
    // Seconds from the last sound that had to open the device again to the
    // first sample of it that sounded; negative until that sample has been mixed.
    double reopenLatency();
    // The keeper of the WAV sounds that are playing.
    SoundKeeper *keeper() const { return itsKeeper.get(); }

    // Mixes the next aFrameCount stereo frames (2 × aFrameCount floats) into
    // aDstBuffer and tells the keeper of each WAV sound that ended. The
    // device calls it from its own thread; with AudioOutputPulled the caller does.
    void render(float *aDstBuffer, size_t aFrameCount);

    // At exit without the destructor (a fatal error): the device's thread
    // stops, so that it does not mix while the libraries go away.
    void stopAtExit();

private:
    void load(AudioOutput anOutput, std::string aSoundFontPath, bool aLoadsOnlyPlayedPresets);
    unsigned int openDevice();
    void moveLocked(AudioEvent anEvent);
    void startSequenceLocked(const std::vector<char> &aContents);
    void dropVoicesLocked();
    bool nothingCanSoundLocked() const;
    void noteWhatSoundedLocked(const float *aBuffer, size_t aFrameCount);
    void closeQuietDevice();
    void openDeviceAgain(double aPlayTime);
    bool playMidiFile(const Char16 *aFileName);
    bool playWavFile(const Char16 *aFileName);

    // Guards the fields up to the next heading, against the device's thread and the loader.
    std::mutex itsLock;
    AudioState itsState = AudioState::Loading;
    fluid_settings_t *itsSettings = nullptr;  // set by the loader, with the synth
    // The music player: null while the SoundFont loads, and when there is none.
    fluid_synth_t *itsSynth = nullptr;
    // A MIDI file played while loading: the loader starts it. Only while Loading.
    std::optional<std::vector<char>> itsPendingSequence;
    fluid_player_t *itsCurrentSequence = nullptr;  // stopped or playing; replaced by the next
    std::vector<MixerVoice *> itsPlayingVoices;  // each a WavSound that the keeper holds
    size_t itsQuietFrames = 0;  // rendered since something last sounded or could
    double itsReopenTime = -1;  // when a sound last opened the device again
    double itsReopenLatency = -1;  // from then to the first sample that sounded

    // Loader and main thread: said once per player that the system's device did not open.
    std::atomic<bool> itsHasSaidNoSound {false};

    // Main thread only; the loader sets itsDevice before it ends, and the
    // main thread reads it only after joining.
    unsigned int itsDevice = 0;  // an SDL_AudioDeviceID, 0 when closed
    std::thread itsLoader;
    // What the loader is to load, until it starts.
    std::optional<AudioOptions> itsLoadToStart;
    std::string itsSoundFontPath;  // the options' own copy
    std::unique_ptr<SoundKeeper> itsKeeper;
    // Lives on the main thread: the device's thread asks through it for the close.
    std::unique_ptr<QObject> itsMainThread;
};

// The player behind PlaySound: the one made last that still lives (main
// thread); nothing plays when there is none.
void PlaySoundQt(const Char16 *aFileName);

// The sound-effects switch, on until set; when off, no sound plays.
void SetSoundEffectsSwitch(bool aSoundEffectsOn);
bool SoundEffectsSwitchIsOn(void);
