// SPDX-License-Identifier: GPL-3.0-or-later
// The sound player: its process-wide state, the loading of the SoundFont and
// the opening of the device off the main thread, and PlaySoundQt.
#include "TarvexAudio.h"

#include "SoundKeeper.h"
#include "TarvexFailures.h"
#include "TarvexMixer.h"
#include "TarvexResources.h"
#include "TarvexSound.h"

#include <QString>

#include <SDL.h>
#include <fluidsynth.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

// Short enough that a sound follows the click at once, long enough for the
// synthesizer to fill without gaps on a slow machine.
constexpr Uint16 kDeviceBufferFrames = 512;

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

    // Main thread only.
    bool itsIsSetUp = false;
    SDL_AudioDeviceID itsDevice = 0;
    std::thread itsLoader;
    std::unique_ptr<SoundKeeper> itsKeeper;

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

SDL_AudioDeviceID OpenDevice()
{
    SDL_AudioSpec theWanted {};
    theWanted.freq = kMixerSampleRate;
    theWanted.format = AUDIO_F32SYS;
    theWanted.channels = kMixerChannels;
    theWanted.samples = kDeviceBufferFrames;
    theWanted.callback = FillDevice;
    SDL_AudioSpec theObtained;
    if (SDL_AudioInit(nullptr) == 0) {
        if (SDL_AudioDeviceID theDevice =
                SDL_OpenAudioDevice(nullptr, 0, &theWanted, &theObtained, 0))
            return theDevice;
        SDL_AudioQuit();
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
void LoadAudio(AudioOutput anOutput, std::string aSoundFontPath)
{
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
        theSynth = new_fluid_synth(theSettings);
        // FluidSynth opens the file by name and would wait for ever on a FIFO.
        if (theSynth != nullptr
            && (!IsRegularFile(aSoundFontPath.c_str())
                || fluid_synth_sfload(theSynth, aSoundFontPath.c_str(), 1) == FLUID_FAILED)) {
            delete_fluid_synth(theSynth);
            theSynth = nullptr;
        }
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

void PlayMidiFile(const Char16 *aFileName)
{
    {
        std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
        if (gAudio.itsSynth == nullptr && !gAudio.itsIsLoading)
            return;  // no music player
        // Cut off whatever is sounding, even if the new file turns out unplayable.
        if (gAudio.itsCurrentSequence != nullptr)
            fluid_player_stop(gAudio.itsCurrentSequence);
        if (gAudio.itsSynth != nullptr)
            fluid_synth_all_notes_off(gAudio.itsSynth, -1);
        gAudio.itsHasPendingSequence = false;
    }

    std::vector<char> theContents;
    if (!ReadSoundFile(aFileName, &theContents))
        return;

    std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
    if (gAudio.itsIsLoading) {
        gAudio.itsPendingSequence = std::move(theContents);
        gAudio.itsHasPendingSequence = true;
    } else if (gAudio.itsSynth != nullptr) {
        StartSequenceLocked(theContents);
    }
}

void PlayWavFile(const Char16 *aFileName)
{
    std::string thePath =
        GetResourceDirectory() + "/Sounds/" + QString::fromUtf16(aFileName).toStdString();
    auto theSound = std::make_unique<WavSound>();
    if (gAudio.itsKeeper == nullptr || !DecodeWavFile(thePath.c_str(), theSound.get()))
        return;

    std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
    if (gAudio.itsHasNoOutput)
        return;
    WavSound *thePlaying = theSound.get();
    gAudio.itsKeeper->addSound(std::move(theSound));
    gAudio.itsPlayingVoices.push_back(thePlaying);
}

void DropFluidSynthMessages()
{
    // A file that cannot be parsed plays nothing and says nothing.
    for (int theLevel : {FLUID_ERR, FLUID_WARN, FLUID_INFO, FLUID_DBG})
        fluid_set_log_function(theLevel, nullptr, nullptr);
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
    DropFluidSynthMessages();
    {
        std::lock_guard<std::mutex> theGuard(gAudio.itsLock);
        gAudio.itsIsLoading = true;
        gAudio.itsHasNoOutput = false;
    }
    gAudio.itsLoader =
        std::thread(LoadAudio, anOptions.itsOutput, std::string(anOptions.itsSoundFontPath));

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
        SDL_AudioQuit();
        gAudio.itsDevice = 0;
    }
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
    gAudio.itsIsSetUp = false;
}

void PlaySoundQt(const Char16 *aFileName)
{
    if (!gSoundEffectsOn.load() || aFileName == nullptr)
        return;

    if (EndsWith(aFileName, u".mid")) {
        if (gAudio.itsIsSetUp)
            PlayMidiFile(aFileName);
    } else if (EndsWith(aFileName, u".wav")) {
        if (gAudio.itsIsSetUp)
            PlayWavFile(aFileName);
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
}
