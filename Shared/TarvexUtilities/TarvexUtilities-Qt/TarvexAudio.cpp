// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player: its states, the loading of the SoundFont and
// the opening of the device off the main thread, and PlaySoundQt.
//
// The device runs only while something sounds: once the players have been
// quiet for a moment its thread would only feed silence, waking the machine
// ~86 times a second (SDL keeps that loop going on a paused device), so the
// main thread closes it, and the next PlaySound opens it again.
#include "TarvexAudio.h"

#include "SoundKeeper.h"
#include "TarvexFailures.h"
#include "TarvexMixer.h"
#include "TarvexResources.h"
#include "TarvexSound.h"
#include "TarvexSoundNotices.h"

#include <QObject>
#include <QString>

#include <SDL.h>
#include <fluidsynth.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Short enough that a sound follows the click at once, long enough for the
// synthesizer to fill without gaps on a slow machine.
constexpr Uint16 kDeviceBufferFrames = 512;
// Quiet for this long, with nothing left to play, the device closes. The
// synthesizer's reverb has faded below kQuietLevel well before.
constexpr size_t kQuietFramesBeforeClosing = kMixerSampleRate / 4;
constexpr float kQuietLevel = 1e-5f;  // -100 dBFS

double SteadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::atomic<bool> gSoundEffectsOn {true};

bool EndsWith(const Char16 *aText, std::u16string_view aSuffix)
{
    std::u16string_view theText(aText);
    return theText.size() >= aSuffix.size()
        && theText.compare(theText.size() - aSuffix.size(), aSuffix.size(), aSuffix) == 0;
}

// The whole of a file of the folder "Sounds"; false when it is missing or empty.
bool ReadSoundFile(const Char16 *aFileName, std::vector<char> *aContents)
{
    uint32_t theByteCount = 0;
    uint8_t *theBytes = nullptr;
    if (GetPathContents(u"Sounds", aFileName, &theByteCount, &theBytes) != nullptr)
        return false;
    aContents->assign(theBytes, theBytes + theByteCount);
    FreePathContents(&theByteCount, &theBytes);
    return true;
}

bool IsRegularFile(const char *aPath)
{
    int theFile = OpenRegularFile(aPath);
    if (theFile >= 0)
        close(theFile);
    return theFile >= 0;
}

void FillDevice(void *aPlayer, Uint8 *aStream, int aByteCount)
{
    static_cast<AudioPlayer *>(aPlayer)->render(
        reinterpret_cast<float *>(aStream), size_t(aByteCount) / (sizeof(float) * kMixerChannels));
}

SDL_AudioSpec WantedSpec(AudioPlayer *aPlayer)
{
    SDL_AudioSpec theWanted {};
    theWanted.freq = kMixerSampleRate;
    theWanted.format = AUDIO_F32SYS;
    theWanted.channels = kMixerChannels;
    theWanted.samples = kDeviceBufferFrames;
    theWanted.callback = FillDevice;
    theWanted.userdata = aPlayer;
    return theWanted;
}

// The presets of every program change in the MIDI files among the sounds.
// The prestart file sounds nothing and is left alone.
std::vector<std::pair<int, int>> PresetsTheGamePlays()
{
    std::vector<std::pair<int, int>> thePresets;
    std::error_code theError;
    for (const std::filesystem::directory_entry &theEntry :
        std::filesystem::directory_iterator(GetResourceDirectory() + "/Sounds", theError)) {
        std::u16string theName = theEntry.path().filename().u16string();
        if (!EndsWith(theName.c_str(), u".mid") || theName == u"SilenceToPrestartMIDI.mid")
            continue;
        std::vector<char> theContents;
        if (!ReadSoundFile(theName.c_str(), &theContents))
            continue;
        for (const std::pair<int, int> &thePreset : PresetsOfMidiFile(
                 reinterpret_cast<const unsigned char *>(theContents.data()), theContents.size()))
            if (std::find(thePresets.begin(), thePresets.end(), thePreset) == thePresets.end())
                thePresets.push_back(thePreset);
    }
    return thePresets;
}

// On the loader thread: the device first, so that WAV sounds can play while

// Main thread: the player behind PlaySound.
AudioPlayer *gInstalledPlayer = nullptr;

// A fatal error or a failed assertion exits without the owner destroying its
// player. The device's thread must not mix while the libraries go away.
struct PlayerAtExit {
    ~PlayerAtExit()
    {
        if (gInstalledPlayer != nullptr)
            gInstalledPlayer->stopAtExit();
    }
} gPlayerAtExit;

}  // namespace

AudioState NextAudioState(AudioState aState, AudioEvent anEvent)
{
    switch (anEvent) {
        case AudioEvent::LoadedWithDevice:
            return aState == AudioState::Loading ? AudioState::Sounding : aState;
        case AudioEvent::LoadedPulled:
            return aState == AudioState::Loading ? AudioState::Pulled : aState;
        case AudioEvent::LoadedWithoutOutput:
            return aState == AudioState::Loading ? AudioState::NoOutput : aState;
        case AudioEvent::QuietSpell:
            return aState == AudioState::Sounding ? AudioState::CloseAsked : aState;
        case AudioEvent::CloseHeardQuiet:
            return aState == AudioState::CloseAsked ? AudioState::Closed : aState;
        case AudioEvent::CloseHeardAfterSound:
            return aState == AudioState::CloseAsked ? AudioState::Sounding : aState;
        case AudioEvent::SoundStarted:
            // An asked close stays asked: it finds the sound and does nothing.
            return aState == AudioState::Closed ? AudioState::Sounding : aState;
        case AudioEvent::ReopenFailed:
            return aState == AudioState::Sounding ? AudioState::NoOutput : aState;
    }
    return aState;
}

const char *AudioStateName(AudioState aState)
{
    switch (aState) {
        case AudioState::Loading:
            return "Loading";
        case AudioState::Sounding:
            return "Sounding";
        case AudioState::CloseAsked:
            return "CloseAsked";
        case AudioState::Closed:
            return "Closed";
        case AudioState::Pulled:
            return "Pulled";
        case AudioState::NoOutput:
            return "NoOutput";
    }
    return "?";
}

AudioPlayer::AudioPlayer(const AudioOptions &anOptions)
{
    QuietenSoundLibraries();
    itsMainThread = std::make_unique<QObject>();
    itsSoundFontPath = anOptions.itsSoundFontPath;
    itsLoadToStart = anOptions;
    if (anOptions.itsLoadsAtOnce)
        startLoading();

    gInstalledPlayer = this;
    SetSoundPlayer(PlaySoundQt);
    PlaySound(u"SilenceToPrestartMIDI.mid");
    itsKeeper = std::make_unique<SoundKeeper>();
}

AudioPlayer::~AudioPlayer()
{
    if (gInstalledPlayer == this) {
        SetSoundPlayer(nullptr);
        gInstalledPlayer = nullptr;
    }
    if (itsLoader.joinable())
        itsLoader.join();  // one that never started is not started now
    if (itsDevice != 0) {
        SDL_CloseAudioDevice(itsDevice);  // waits for the device's thread
        itsDevice = 0;
    }
    // Kept while the device was closed at rest, to open it again.
    if (SDL_GetCurrentAudioDriver() != nullptr)
        SDL_AudioQuit();
    {
        std::lock_guard<std::mutex> theGuard(itsLock);
        if (itsCurrentSequence != nullptr) {
            fluid_player_stop(itsCurrentSequence);
            delete_fluid_player(itsCurrentSequence);
            itsCurrentSequence = nullptr;
        }
        if (itsSynth != nullptr)
            delete_fluid_synth(itsSynth);
        if (itsSettings != nullptr)
            delete_fluid_settings(itsSettings);
        itsSynth = nullptr;
        itsSettings = nullptr;
        itsPlayingVoices.clear();
    }
    itsKeeper.reset();
    itsMainThread.reset();  // and with it a close still queued
}

void AudioPlayer::stopAtExit()
{
    if (itsLoader.joinable())
        itsLoader.join();
    if (itsDevice != 0)
        SDL_CloseAudioDevice(itsDevice);
    itsDevice = 0;
}

// Under the lock.
void AudioPlayer::moveLocked(AudioEvent anEvent)
{
    itsState = NextAudioState(itsState, anEvent);
}

// Under the lock. The previous sequence, already stopped, is disposed of only
// once the new one has started; if the new one fails, nothing plays.
void AudioPlayer::startSequenceLocked(const std::vector<char> &aContents)
{
    fluid_player_t *thePlayer = new_fluid_player(itsSynth);
    if (thePlayer == nullptr)
        return;
    if (fluid_player_add_mem(thePlayer, aContents.data(), aContents.size()) != FLUID_OK
        || fluid_player_play(thePlayer) != FLUID_OK) {
        delete_fluid_player(thePlayer);
        return;
    }
    if (itsCurrentSequence != nullptr)
        delete_fluid_player(itsCurrentSequence);
    itsCurrentSequence = thePlayer;
}

// Under the lock, once there is no output: each WAV sound ends unheard.
void AudioPlayer::dropVoicesLocked()
{
    for (MixerVoice *theVoice : itsPlayingVoices)
        SoundKeeper::TellDelegateSoundDidFinish(static_cast<WavSound *>(theVoice), false);
    itsPlayingVoices.clear();
}

unsigned int AudioPlayer::openDevice()
{
    SDL_AudioSpec theWanted = WantedSpec(this);
    SDL_AudioSpec theObtained;
    if (SDL_AudioInit(nullptr) == 0) {
        if (SDL_AudioDeviceID theDevice =
                SDL_OpenAudioDevice(nullptr, 0, &theWanted, &theObtained, 0))
            return theDevice;
        SDL_AudioQuit();
    }
    if (!itsHasSaidNoSound.exchange(true)) {
        std::string theNotice = "no sound device could be opened (" + std::string(SDL_GetError())
            + "); playing without sound";
        SaySoundNotice(theNotice.c_str());
    }
    // No sound server or card: the dummy driver still consumes the samples
    // in real time, so sounds end and are let go as they would be.
    if (SDL_AudioInit("dummy") == 0) {
        if (SDL_AudioDeviceID theDevice =
                SDL_OpenAudioDevice(nullptr, 0, &theWanted, &theObtained, 0))
            return theDevice;
        SDL_AudioQuit();
    }
    return 0;
}

// On the loader thread: the device first, so that WAV sounds can play while
// the SoundFont loads; the synth is published only once it can sound.
void AudioPlayer::load(
    AudioOutput anOutput, std::string aSoundFontPath, bool aLoadsOnlyPlayedPresets)
{
    SoundLibrariesQuietOnThisThread theQuiet;
    bool theHasOutput = true;
    if (anOutput == AudioOutputDevice) {
        SDL_AudioDeviceID theDevice = openDevice();
        // SDL frees a thread's error texts only for threads it made itself.
        SDL_TLSCleanup();
        itsDevice = theDevice;  // read on the main thread only after joining
        theHasOutput = theDevice != 0;
        if (theHasOutput)
            SDL_PauseAudioDevice(theDevice, 0);
    }
    fluid_settings_t *theSettings = nullptr;
    fluid_synth_t *theSynth = nullptr;
    if (theHasOutput) {
        theSettings = new_fluid_settings();
        fluid_settings_setnum(theSettings, "synth.sample-rate", kMixerSampleRate);
        fluid_settings_setstr(theSettings, "player.timing-source", "sample");
        // Twice the default: the flourish then peaks near half of full scale.
        fluid_settings_setnum(theSettings, "synth.gain", 0.4);
        // A large SoundFont would take ~140 MB: only the samples of the
        // presets that our files select are read, and they stay in memory.
        // The channels then start with no preset (a drum kit of ~11 MB that
        // nothing plays), and the synthesizer is not reset after each file,
        // which would select those again: each file sets up every channel it
        // plays, so it sounds the same.
        if (aLoadsOnlyPlayedPresets) {
            fluid_settings_setint(theSettings, "synth.dynamic-sample-loading", 1);
            fluid_settings_setint(theSettings, "player.reset-synth", 0);
        }
        theSynth = new_fluid_synth(theSettings);
        // FluidSynth opens the file by name and would wait for ever on a FIFO.
        int theFont = FLUID_FAILED;
        if (theSynth != nullptr && IsRegularFile(aSoundFontPath.c_str()))
            theFont = fluid_synth_sfload(
                theSynth, aSoundFontPath.c_str(), aLoadsOnlyPlayedPresets ? 0 : 1);
        // A SoundFont that is missing means none is installed: nothing to say.
        struct stat theInfo;
        if (theSynth != nullptr && theFont == FLUID_FAILED
            && stat(aSoundFontPath.c_str(), &theInfo) == 0) {
            std::string theNotice =
                "cannot read the SoundFont " + aSoundFontPath + "; playing without music";
            SaySoundNotice(theNotice.c_str());
        }
        if (theSynth != nullptr && theFont == FLUID_FAILED) {
            delete_fluid_synth(theSynth);
            theSynth = nullptr;
        }
        // Loaded here, not on the device's thread when a file first asks.
        if (theSynth != nullptr && aLoadsOnlyPlayedPresets)
            for (const std::pair<int, int> &thePreset : PresetsTheGamePlays())
                fluid_synth_pin_preset(theSynth, theFont, thePreset.first, thePreset.second);
        if (theSynth == nullptr) {
            delete_fluid_settings(theSettings);
            theSettings = nullptr;
        }
    }

    std::lock_guard<std::mutex> theGuard(itsLock);
    itsSettings = theSettings;
    itsSynth = theSynth;
    moveLocked(!theHasOutput                ? AudioEvent::LoadedWithoutOutput
            : anOutput == AudioOutputDevice ? AudioEvent::LoadedWithDevice
                                            : AudioEvent::LoadedPulled);
    if (theSynth != nullptr && itsPendingSequence.has_value())
        startSequenceLocked(*itsPendingSequence);
    itsPendingSequence.reset();
    if (!theHasOutput)
        dropVoicesLocked();
}

// Under the lock: nothing sounds and nothing will until the next sound.
bool AudioPlayer::nothingCanSoundLocked() const
{
    if (itsState == AudioState::Loading || !itsPlayingVoices.empty())
        return false;
    // The player says it is done only a while after its last tick.
    if (fluid_player_t *theSequence = itsCurrentSequence; theSequence != nullptr
        && fluid_player_get_status(theSequence) == FLUID_PLAYER_PLAYING
        && fluid_player_get_current_tick(theSequence) < fluid_player_get_total_ticks(theSequence))
        return false;
    return itsSynth == nullptr || fluid_synth_get_active_voice_count(itsSynth) == 0;
}

// Main thread, asked by the device's thread.
void AudioPlayer::closeQuietDevice()
{
    {
        std::lock_guard<std::mutex> theGuard(itsLock);
        if (itsState != AudioState::CloseAsked)
            return;
        if (itsQuietFrames < kQuietFramesBeforeClosing) {
            moveLocked(AudioEvent::CloseHeardAfterSound);
            return;
        }
        moveLocked(AudioEvent::CloseHeardQuiet);
    }
    // Only this thread starts sounds, so none can start before the close.
    waitUntilReady();
    if (itsDevice != 0) {
        SDL_CloseAudioDevice(itsDevice);  // waits for the device's thread
        itsDevice = 0;
    }
}

// Under the lock, on the device's thread, after each buffer: when the first
// sample after a reopening sounded, and whether the device may close.
void AudioPlayer::noteWhatSoundedLocked(const float *aBuffer, size_t aFrameCount)
{
    const float *theEnd = aBuffer + aFrameCount * kMixerChannels;
    const float *theLoud = std::find_if(
        aBuffer, theEnd, [](float aSample) { return std::fabs(aSample) > kQuietLevel; });
    if (theLoud != theEnd && itsReopenTime >= 0) {
        itsReopenLatency = SteadySeconds() - itsReopenTime
            + double((theLoud - aBuffer) / kMixerChannels) / kMixerSampleRate;
        itsReopenTime = -1;
    }
    if (theLoud != theEnd || !nothingCanSoundLocked()) {
        itsQuietFrames = 0;
        return;
    }
    itsQuietFrames += aFrameCount;
    if (itsQuietFrames >= kQuietFramesBeforeClosing && itsState == AudioState::Sounding) {
        moveLocked(AudioEvent::QuietSpell);
        QMetaObject::invokeMethod(
            itsMainThread.get(), [this] { closeQuietDevice(); }, Qt::QueuedConnection);
    }
}

// Main thread, once a sound has been started: the device opens again if it
// had closed, so that its first buffer already holds the sound.
void AudioPlayer::openDeviceAgain(double aPlayTime)
{
    {
        std::lock_guard<std::mutex> theGuard(itsLock);
        if (itsState != AudioState::Sounding && itsState != AudioState::CloseAsked
            && itsState != AudioState::Closed)
            return;  // the loader opens it, or there is none
        itsQuietFrames = 0;  // a close asked for before this sound must not cut it
        if (itsState != AudioState::Closed)
            return;
        moveLocked(AudioEvent::SoundStarted);
        itsReopenTime = aPlayTime;
        itsReopenLatency = -1;
    }
    waitUntilReady();
    SDL_AudioSpec theWanted = WantedSpec(this), theObtained;
    SDL_AudioDeviceID theDevice = SDL_OpenAudioDevice(nullptr, 0, &theWanted, &theObtained, 0);
    if (theDevice == 0)
        theDevice = openDevice();  // the driver went away: the dummy one, as at launch
    itsDevice = theDevice;
    if (theDevice != 0) {
        SDL_PauseAudioDevice(theDevice, 0);
        return;
    }
    std::lock_guard<std::mutex> theGuard(itsLock);
    moveLocked(AudioEvent::ReopenFailed);
    dropVoicesLocked();
}

// True when a sequence started, or waits for the SoundFont.
bool AudioPlayer::playMidiFile(const Char16 *aFileName)
{
    {
        std::lock_guard<std::mutex> theGuard(itsLock);
        if (itsSynth == nullptr && itsState != AudioState::Loading)
            return false;  // no music player
        // Cut off whatever is sounding, even if the new file turns out unplayable.
        if (itsCurrentSequence != nullptr)
            fluid_player_stop(itsCurrentSequence);
        if (itsSynth != nullptr)
            fluid_synth_all_notes_off(itsSynth, -1);
        itsPendingSequence.reset();
    }

    std::vector<char> theContents;
    if (!ReadSoundFile(aFileName, &theContents))
        return false;

    std::lock_guard<std::mutex> theGuard(itsLock);
    if (itsState == AudioState::Loading) {
        itsPendingSequence = std::move(theContents);
        return true;
    }
    if (itsSynth == nullptr)
        return false;
    fluid_player_t *thePrevious = itsCurrentSequence;
    startSequenceLocked(theContents);
    return itsCurrentSequence != thePrevious;
}

// True when the sound was handed to the mixer.
bool AudioPlayer::playWavFile(const Char16 *aFileName)
{
    std::string thePath =
        GetResourceDirectory() + "/Sounds/" + QString::fromUtf16(aFileName).toStdString();
    auto theSound = std::make_unique<WavSound>();
    if (itsKeeper == nullptr || !DecodeWavFile(thePath.c_str(), theSound.get()))
        return false;

    std::lock_guard<std::mutex> theGuard(itsLock);
    if (itsState == AudioState::NoOutput)
        return false;
    WavSound *thePlaying = theSound.get();
    itsKeeper->addSound(std::move(theSound));
    itsPlayingVoices.push_back(thePlaying);
    return true;
}

void AudioPlayer::playSound(const Char16 *aFileName)
{
    if (!gSoundEffectsOn.load() || aFileName == nullptr)
        return;

    const double thePlayTime = SteadySeconds();
    if (EndsWith(aFileName, u".mid")) {
        if (playMidiFile(aFileName))
            openDeviceAgain(thePlayTime);
    } else if (EndsWith(aFileName, u".wav")) {
        if (playWavFile(aFileName))
            openDeviceAgain(thePlayTime);
    } else {
        ErrorMessage(u"The Tarvex apps support only .mid and .wav files", u"Internal Error");
    }
}

void AudioPlayer::startLoading()
{
    if (!itsLoadToStart.has_value())
        return;
    itsLoader = std::thread(&AudioPlayer::load, this, itsLoadToStart->itsOutput, itsSoundFontPath,
        itsLoadToStart->itsLoadsOnlyPlayedPresets);
    itsLoadToStart.reset();
}

void AudioPlayer::waitUntilReady()
{
    startLoading();
    if (itsLoader.joinable())
        itsLoader.join();
}

bool AudioPlayer::hasMusicPlayer()
{
    std::lock_guard<std::mutex> theGuard(itsLock);
    return itsSynth != nullptr;
}

AudioState AudioPlayer::state()
{
    std::lock_guard<std::mutex> theGuard(itsLock);
    return itsState;
}

bool AudioPlayer::deviceIsOpen()
{
    waitUntilReady();
    return itsDevice != 0;
}

double AudioPlayer::reopenLatency()
{
    std::lock_guard<std::mutex> theGuard(itsLock);
    return itsReopenLatency;
}

void AudioPlayer::render(float *aDstBuffer, size_t aFrameCount)
{
    std::lock_guard<std::mutex> theGuard(itsLock);
    MixAudio(itsSynth, itsPlayingVoices.data(), itsPlayingVoices.size(), aDstBuffer, aFrameCount);

    for (size_t i = 0; i < itsPlayingVoices.size();) {
        if (itsPlayingVoices[i]->HasEnded()) {
            SoundKeeper::TellDelegateSoundDidFinish(
                static_cast<WavSound *>(itsPlayingVoices[i]), true);
            itsPlayingVoices.erase(itsPlayingVoices.begin() + ptrdiff_t(i));
        } else {
            i++;
        }
    }
    if (itsState != AudioState::Pulled)
        noteWhatSoundedLocked(aDstBuffer, aFrameCount);
}

void PlaySoundQt(const Char16 *aFileName)
{
    if (gInstalledPlayer != nullptr)
        gInstalledPlayer->playSound(aFileName);
}

void SetSoundEffectsSwitch(bool aSoundEffectsOn)
{
    gSoundEffectsOn.store(aSoundEffectsOn);
}

bool SoundEffectsSwitchIsOn(void)
{
    return gSoundEffectsOn.load();
}
