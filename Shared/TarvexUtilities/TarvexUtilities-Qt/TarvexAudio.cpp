// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player: its process-wide state, the loading of the SoundFont and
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

struct AudioState {
    // Guards everything below against the device's thread and the loader.
    std::mutex itsLock;
    fluid_settings_t *itsSettings = nullptr;
    // The music player: null while the SoundFont loads, and when there is none.
    fluid_synth_t *itsSynth = nullptr;
    bool itsIsLoading = false;
    bool itsHasNoOutput = false;  // not even the dummy driver opened
    bool itsHasPendingSequence = false;  // a MIDI file played while loading
    std::vector<char> itsPendingSequence;
    fluid_player_t *itsCurrentSequence = nullptr;  // stopped or playing; replaced by the next
    std::vector<MixerVoice *> itsPlayingVoices;  // each a WavSound that the keeper holds
    bool itsOutputIsDevice = false;
    size_t itsQuietFrames = 0;  // rendered since something last sounded or could
    bool itsCloseIsAsked = false;  // of the main thread, once per quiet spell
    double itsReopenTime = -1;  // when PlaySound last opened the device again
    double itsReopenLatency = -1;  // from then to the first sample that sounded
    // Said once per set-up that the system's device did not open.
    std::atomic<bool> itsHasSaidNoSound {false};

    // Main thread only.
    bool itsIsSetUp = false;
    SDL_AudioDeviceID itsDevice = 0;
    std::thread itsLoader;
    std::unique_ptr<SoundKeeper> itsKeeper;
    // Lives on the main thread: the device's thread asks through it for the close.
    std::unique_ptr<QObject> itsMainThread;

    // A fatal error or a failed assertion exits without ShutDownAudio. A
    // loader left unjoined would then abort the process instead, and the
    // device's thread must not mix from members that are going away.
    ~AudioState()
    {
        if (itsLoader.joinable())
            itsLoader.join();
        if (itsDevice != 0)
            SDL_CloseAudioDevice(itsDevice);
    }
};

AudioState gAudio;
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

// Under the lock. The previous sequence, already stopped, is disposed of only
// once the new one has started; if the new one fails, nothing plays.
void StartSequenceLocked(const std::vector<char> &aContents)
{
    fluid_player_t *thePlayer = new_fluid_player(gAudio.itsSynth);
    if (thePlayer == nullptr)
        return;
    if (fluid_player_add_mem(thePlayer, aContents.data(), aContents.size()) != FLUID_OK
        || fluid_player_play(thePlayer) != FLUID_OK) {
        delete_fluid_player(thePlayer);
        return;
    }
    if (gAudio.itsCurrentSequence != nullptr)
        delete_fluid_player(gAudio.itsCurrentSequence);
    gAudio.itsCurrentSequence = thePlayer;
}

bool IsRegularFile(const char *aPath)
{
    int theFile = OpenRegularFile(aPath);
    if (theFile >= 0)
        close(theFile);
    return theFile >= 0;
}

void FillDevice(void * /*aUserData*/, Uint8 *aStream, int aByteCount)
{
    RenderAudio(
        reinterpret_cast<float *>(aStream), size_t(aByteCount) / (sizeof(float) * kMixerChannels));
}

SDL_AudioSpec WantedSpec()
{
    SDL_AudioSpec theWanted {};
    theWanted.freq = kMixerSampleRate;
    theWanted.format = AUDIO_F32SYS;
    theWanted.channels = kMixerChannels;
    theWanted.samples = kDeviceBufferFrames;
    theWanted.callback = FillDevice;
    return theWanted;
}

SDL_AudioDeviceID OpenDevice()
{
    SDL_AudioSpec theWanted = WantedSpec();
    SDL_AudioSpec theObtained;
    if (SDL_AudioInit(nullptr) == 0) {
        if (SDL_AudioDeviceID theDevice =
                SDL_OpenAudioDevice(nullptr, 0, &theWanted, &theObtained, 0))
            return theDevice;
        SDL_AudioQuit();
    }
    if (!gAudio.itsHasSaidNoSound.exchange(true)) {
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
// the SoundFont loads; the synth is published only once it can sound.
void LoadAudio(AudioOutput anOutput, std::string aSoundFontPath, bool aLoadsOnlyPlayedPresets)
{
    SoundLibrariesQuietOnThisThread theQuiet;
    bool theHasOutput = true;
    if (anOutput == AudioOutputDevice) {
        SDL_AudioDeviceID theDevice = OpenDevice();
        // SDL frees a thread's error texts only for threads it made itself.
        SDL_TLSCleanup();
        gAudio.itsDevice = theDevice;  // read on the main thread only after joining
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

    std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
    gAudio.itsSettings = theSettings;
    gAudio.itsSynth = theSynth;
    gAudio.itsIsLoading = false;
    gAudio.itsHasNoOutput = !theHasOutput;
    if (theSynth != nullptr && gAudio.itsHasPendingSequence)
        StartSequenceLocked(gAudio.itsPendingSequence);
    gAudio.itsHasPendingSequence = false;
    gAudio.itsPendingSequence.clear();
    if (!theHasOutput) {
        for (MixerVoice *theVoice : gAudio.itsPlayingVoices)
            SoundKeeper::TellDelegateSoundDidFinish(static_cast<WavSound *>(theVoice), false);
        gAudio.itsPlayingVoices.clear();
    }
}

// Under the lock: nothing sounds and nothing will until the next PlaySound.
bool NothingCanSoundLocked()
{
    if (gAudio.itsIsLoading || !gAudio.itsPlayingVoices.empty())
        return false;
    // The player says it is done only a while after its last tick.
    if (fluid_player_t *theSequence = gAudio.itsCurrentSequence; theSequence != nullptr
        && fluid_player_get_status(theSequence) == FLUID_PLAYER_PLAYING
        && fluid_player_get_current_tick(theSequence) < fluid_player_get_total_ticks(theSequence))
        return false;
    return gAudio.itsSynth == nullptr || fluid_synth_get_active_voice_count(gAudio.itsSynth) == 0;
}

// Main thread, asked by the device's thread.
void CloseQuietDevice()
{
    {
        std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
        gAudio.itsCloseIsAsked = false;
        if (gAudio.itsIsLoading || gAudio.itsQuietFrames < kQuietFramesBeforeClosing)
            return;  // a sound came since
    }
    // Only this thread starts sounds, so none can start before the close.
    WaitUntilAudioIsReady();
    if (gAudio.itsDevice != 0) {
        SDL_CloseAudioDevice(gAudio.itsDevice);  // waits for the device's thread
        gAudio.itsDevice = 0;
    }
}

// Under the lock, on the device's thread, after each buffer: when the first
// sample after a reopening sounded, and whether the device may close.
void NoteWhatSoundedLocked(const float *aBuffer, size_t aFrameCount)
{
    const float *theEnd = aBuffer + aFrameCount * kMixerChannels;
    const float *theLoud = std::find_if(
        aBuffer, theEnd, [](float aSample) { return std::fabs(aSample) > kQuietLevel; });
    if (theLoud != theEnd && gAudio.itsReopenTime >= 0) {
        gAudio.itsReopenLatency = SteadySeconds() - gAudio.itsReopenTime
            + double((theLoud - aBuffer) / kMixerChannels) / kMixerSampleRate;
        gAudio.itsReopenTime = -1;
    }
    if (theLoud != theEnd || !NothingCanSoundLocked()) {
        gAudio.itsQuietFrames = 0;
        return;
    }
    gAudio.itsQuietFrames += aFrameCount;
    if (gAudio.itsQuietFrames >= kQuietFramesBeforeClosing && !gAudio.itsCloseIsAsked
        && gAudio.itsMainThread != nullptr) {
        gAudio.itsCloseIsAsked = true;
        QMetaObject::invokeMethod(
            gAudio.itsMainThread.get(), CloseQuietDevice, Qt::QueuedConnection);
    }
}

// Main thread, once a sound has been started: the device opens again if it
// had closed, so that its first buffer already holds the sound.
void OpenDeviceAgain(double aPlayTime)
{
    {
        std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
        if (!gAudio.itsOutputIsDevice || gAudio.itsIsLoading || gAudio.itsHasNoOutput)
            return;  // the loader opens it, or there is none
        gAudio.itsQuietFrames = 0;  // a close asked for before this sound must not cut it
        if (gAudio.itsDevice != 0)
            return;
        gAudio.itsReopenTime = aPlayTime;
        gAudio.itsReopenLatency = -1;
    }
    WaitUntilAudioIsReady();
    SDL_AudioSpec theWanted = WantedSpec(), theObtained;
    SDL_AudioDeviceID theDevice = SDL_OpenAudioDevice(nullptr, 0, &theWanted, &theObtained, 0);
    if (theDevice == 0)
        theDevice = OpenDevice();  // the driver went away: the dummy one, as at launch
    gAudio.itsDevice = theDevice;
    if (theDevice != 0) {
        SDL_PauseAudioDevice(theDevice, 0);
        return;
    }
    std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
    gAudio.itsHasNoOutput = true;
    for (MixerVoice *theVoice : gAudio.itsPlayingVoices)
        SoundKeeper::TellDelegateSoundDidFinish(static_cast<WavSound *>(theVoice), false);
    gAudio.itsPlayingVoices.clear();
}

// True when a sequence started, or waits for the SoundFont.
bool PlayMidiFile(const Char16 *aFileName)
{
    {
        std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
        if (gAudio.itsSynth == nullptr && !gAudio.itsIsLoading)
            return false;  // no music player
        // Cut off whatever is sounding, even if the new file turns out unplayable.
        if (gAudio.itsCurrentSequence != nullptr)
            fluid_player_stop(gAudio.itsCurrentSequence);
        if (gAudio.itsSynth != nullptr)
            fluid_synth_all_notes_off(gAudio.itsSynth, -1);
        gAudio.itsHasPendingSequence = false;
    }

    std::vector<char> theContents;
    if (!ReadSoundFile(aFileName, &theContents))
        return false;

    std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
    if (gAudio.itsIsLoading) {
        gAudio.itsPendingSequence = std::move(theContents);
        gAudio.itsHasPendingSequence = true;
        return true;
    }
    if (gAudio.itsSynth == nullptr)
        return false;
    fluid_player_t *thePrevious = gAudio.itsCurrentSequence;
    StartSequenceLocked(theContents);
    return gAudio.itsCurrentSequence != thePrevious;
}

// True when the sound was handed to the mixer.
bool PlayWavFile(const Char16 *aFileName)
{
    std::string thePath =
        GetResourceDirectory() + "/Sounds/" + QString::fromUtf16(aFileName).toStdString();
    auto theSound = std::make_unique<WavSound>();
    if (gAudio.itsKeeper == nullptr || !DecodeWavFile(thePath.c_str(), theSound.get()))
        return false;

    std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
    if (gAudio.itsHasNoOutput)
        return false;
    WavSound *thePlaying = theSound.get();
    gAudio.itsKeeper->addSound(std::move(theSound));
    gAudio.itsPlayingVoices.push_back(thePlaying);
    return true;
}

}  // namespace

void SetUpAudio(void)
{
    SetUpAudioWith(AudioOptions {});
}

void SetUpAudioWith(const AudioOptions &anOptions)
{
    if (gAudio.itsIsSetUp)
        return;
    gAudio.itsIsSetUp = true;
    QuietenSoundLibraries();
    gAudio.itsHasSaidNoSound.store(false);
    gAudio.itsMainThread = std::make_unique<QObject>();
    {
        std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
        gAudio.itsIsLoading = true;
        gAudio.itsHasNoOutput = false;
        gAudio.itsOutputIsDevice = anOptions.itsOutput == AudioOutputDevice;
        gAudio.itsQuietFrames = 0;
        gAudio.itsCloseIsAsked = false;
        gAudio.itsReopenTime = gAudio.itsReopenLatency = -1;
    }
    gAudio.itsLoader = std::thread(LoadAudio, anOptions.itsOutput,
        std::string(anOptions.itsSoundFontPath), anOptions.itsLoadsOnlyPlayedPresets);

    SetSoundPlayer(PlaySoundQt);
    PlaySound(u"SilenceToPrestartMIDI.mid");
    gAudio.itsKeeper = std::make_unique<SoundKeeper>();
}

void ShutDownAudio(void)
{
    if (!gAudio.itsIsSetUp)
        return;
    SetSoundPlayer(nullptr);
    WaitUntilAudioIsReady();
    if (gAudio.itsDevice != 0) {
        SDL_CloseAudioDevice(gAudio.itsDevice);  // waits for the device's thread
        gAudio.itsDevice = 0;
    }
    // Kept while the device was closed at rest, to open it again.
    if (SDL_GetCurrentAudioDriver() != nullptr)
        SDL_AudioQuit();
    {
        std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
        if (gAudio.itsCurrentSequence != nullptr) {
            fluid_player_stop(gAudio.itsCurrentSequence);
            delete_fluid_player(gAudio.itsCurrentSequence);
            gAudio.itsCurrentSequence = nullptr;
        }
        if (gAudio.itsSynth != nullptr)
            delete_fluid_synth(gAudio.itsSynth);
        if (gAudio.itsSettings != nullptr)
            delete_fluid_settings(gAudio.itsSettings);
        gAudio.itsSynth = nullptr;
        gAudio.itsSettings = nullptr;
        gAudio.itsPlayingVoices.clear();
    }
    gAudio.itsKeeper.reset();
    gAudio.itsMainThread.reset();  // and with it a close still queued
    gAudio.itsIsSetUp = false;
}

void PlaySoundQt(const Char16 *aFileName)
{
    if (!gSoundEffectsOn.load() || aFileName == nullptr)
        return;

    const double thePlayTime = SteadySeconds();
    if (EndsWith(aFileName, u".mid")) {
        if (gAudio.itsIsSetUp && PlayMidiFile(aFileName))
            OpenDeviceAgain(thePlayTime);
    } else if (EndsWith(aFileName, u".wav")) {
        if (gAudio.itsIsSetUp && PlayWavFile(aFileName))
            OpenDeviceAgain(thePlayTime);
    } else {
        ErrorMessage(u"The Tarvex apps support only .mid and .wav files", u"Internal Error");
    }
}

void SetSoundEffectsSwitch(bool aSoundEffectsOn)
{
    gSoundEffectsOn.store(aSoundEffectsOn);
}

bool SoundEffectsSwitchIsOn(void)
{
    return gSoundEffectsOn.load();
}

void WaitUntilAudioIsReady(void)
{
    if (gAudio.itsLoader.joinable())
        gAudio.itsLoader.join();
}

bool AudioHasMusicPlayer(void)
{
    std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
    return gAudio.itsSynth != nullptr;
}

bool AudioDeviceIsOpen(void)
{
    WaitUntilAudioIsReady();
    return gAudio.itsDevice != 0;
}

double AudioReopenLatency(void)
{
    std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
    return gAudio.itsReopenLatency;
}

SoundKeeper *GetSoundKeeper(void)
{
    return gAudio.itsKeeper.get();
}

void RenderAudio(float *aDstBuffer, size_t aFrameCount)
{
    std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
    MixAudio(gAudio.itsSynth, gAudio.itsPlayingVoices.data(), gAudio.itsPlayingVoices.size(),
        aDstBuffer, aFrameCount);

    std::vector<MixerVoice *> &theVoices = gAudio.itsPlayingVoices;
    for (size_t i = 0; i < theVoices.size();) {
        if (theVoices[i]->HasEnded()) {
            SoundKeeper::TellDelegateSoundDidFinish(static_cast<WavSound *>(theVoices[i]), true);
            theVoices.erase(theVoices.begin() + ptrdiff_t(i));
        } else {
            i++;
        }
    }
    if (gAudio.itsOutputIsDevice)
        NoteWhatSoundedLocked(aDstBuffer, aFrameCount);
}
