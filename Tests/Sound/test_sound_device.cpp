// SPDX-License-Identifier: GPL-3.0-or-later
// The device path: SDL's disk driver records what the device was fed, the
// dummy driver consumes it in real time, a driver that cannot open makes way
// for the dummy one, and the device is open only while something sounds.
#include "ErrorRecorder.h"
#include "SoundKeeper.h"
#include "SoundTestSupport.h"
#include "TarvexSound.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

class DeviceAudio : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        ASSERT_TRUE(itsResources.writeSine("Tone440.wav", 440, 0.3, 44100, 1, 0.25));
        ASSERT_TRUE(itsResources.writeSine("Tone660.wav", 660, 0.3, 48000, 1, 0.25));
    }
    void TearDown() override
    {
        itsPlayer.reset();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
        unsetenv("ALSA_CONFIG_PATH");
    }
    void StartWithDriver(const char *aDriver)
    {
        setenv("SDL_AUDIODRIVER", aDriver, 1);
        itsPlayer = std::make_unique<AudioPlayer>();
        itsPlayer->waitUntilReady();
    }
    void PlayTwoTonesAndWaitForTheKeeper()
    {
        PlaySound(u"Tone440.wav");
        PlaySound(u"Tone660.wav");
        ASSERT_EQ(itsPlayer->keeper()->soundCount(), 2u);
        EXPECT_TRUE(
            ProcessEventsUntil([this] { return itsPlayer->keeper()->soundCount() == 0; }, 5.0));
    }

    SoundResources itsResources;
    ErrorRecorder itsErrors;
    std::unique_ptr<AudioPlayer> itsPlayer;
};

TEST_F(DeviceAudio, DiskDriverReceivesMazeSolved)
{
    std::string theRecording = (itsResources.root() / "device.raw").string();
    setenv("SDL_DISKAUDIOFILE", theRecording.c_str(), 1);
    StandardErrorCapture theStandardError;
    StartWithDriver("disk");
    ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    ASSERT_TRUE(itsPlayer->hasMusicPlayer());

    PlaySound(u"MazeSolved.mid");
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    itsPlayer.reset();
    EXPECT_EQ(theStandardError.lines(), std::vector<std::string> {});  // nor does SDL log its file

    std::ifstream theFile(theRecording, std::ios::binary);
    std::string theBytes((std::istreambuf_iterator<char>(theFile)), {});
    std::vector<float> theSamples(theBytes.size() / sizeof(float));
    std::memcpy(theSamples.data(), theBytes.data(), theSamples.size() * sizeof(float));
    EXPECT_GT(theSamples.size(), size_t(2 * kMixerSampleRate));  // about real time
    EXPECT_GT(Rms(theSamples), 0.01);
    EXPECT_TRUE(itsErrors.errors().empty());
}

TEST_F(DeviceAudio, DummyDriverPlaysWavsToTheirEnd)
{
    StartWithDriver("dummy");
    ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_TRUE(itsPlayer->hasMusicPlayer());
    PlayTwoTonesAndWaitForTheKeeper();
}

TEST_F(DeviceAudio, ADriverThatCannotOpenMakesWayForTheDummyOne)
{
    StartWithDriver("no-such-driver");
    ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_TRUE(itsPlayer->hasMusicPlayer());
    PlaySound(u"MazeSolved.mid");
    PlayTwoTonesAndWaitForTheKeeper();
    EXPECT_TRUE(itsErrors.errors().empty());
}

const std::string kNoSoundStart = "no sound device could be opened (";
const std::string kNoSoundEnd = "); playing without sound";

bool IsTheNoSoundNotice(const std::string &aLine)
{
    const std::string theStart = program_invocation_short_name + (": " + kNoSoundStart);
    return aLine.size() > theStart.size() + kNoSoundEnd.size()
        && aLine.compare(0, theStart.size(), theStart) == 0
        && aLine.compare(aLine.size() - kNoSoundEnd.size(), kNoSoundEnd.size(), kNoSoundEnd) == 0;
}

// A machine without a sound card, whatever this one has: ALSA with a
// configuration that defines no device, as SDL finds it. ALSA's own account
// of why stays off the terminal; the game says once that it plays without
// sound, and the sounds still run their course, also after the device's rest.
TEST_F(DeviceAudio, WithoutASoundCardTheGameSaysSoOnceAndTheLibrariesKeepQuiet)
{
    const std::filesystem::path theNoCards = itsResources.root() / "alsa-without-cards.conf";
    std::ofstream(theNoCards) << "# no cards, no devices\n";
    setenv("ALSA_CONFIG_PATH", theNoCards.c_str(), 1);
    StandardErrorCapture theStandardError;
    StartWithDriver("alsa");
    ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_TRUE(itsPlayer->hasMusicPlayer());
    PlayTwoTonesAndWaitForTheKeeper();
    ASSERT_TRUE(ProcessEventsUntil([this] { return !itsPlayer->deviceIsOpen(); }, 5.0));
    PlayTwoTonesAndWaitForTheKeeper();
    itsPlayer.reset();

    const std::vector<std::string> theLines = theStandardError.lines();
    ASSERT_EQ(theLines.size(), 1u) << ::testing::PrintToString(theLines);
    EXPECT_TRUE(IsTheNoSoundNotice(theLines[0])) << theLines[0];
    EXPECT_NE(theLines[0].find("ALSA"), std::string::npos) << "SDL's reason names the driver";
    EXPECT_TRUE(itsErrors.errors().empty());
}

// With no driver named, SDL picks one itself: whatever this machine has, the
// terminal gets no more than the one notice (this one has no sound server or
// card, and ALSA would otherwise explain that in eight lines).
TEST_F(DeviceAudio, WithTheDriverSdlPicksTheTerminalGetsAtMostTheOneNotice)
{
    unsetenv("SDL_AUDIODRIVER");
    StandardErrorCapture theStandardError;
    itsPlayer = std::make_unique<AudioPlayer>();
    itsPlayer->waitUntilReady();
    PlayTwoTonesAndWaitForTheKeeper();
    itsPlayer.reset();

    const std::vector<std::string> theLines = theStandardError.lines();
    EXPECT_LE(theLines.size(), 1u) << ::testing::PrintToString(theLines);
    for (const std::string &theLine : theLines)
        EXPECT_TRUE(IsTheNoSoundNotice(theLine)) << theLine;
}

// Quiet, the device closes, so SDL's thread stops feeding it silence; the
// next sound opens it again and plays to its end, and it closes once more.
TEST_F(DeviceAudio, TheDeviceClosesWhenQuietAndOpensAgainForTheNextSound)
{
    StartWithDriver("dummy");
    EXPECT_TRUE(itsPlayer->deviceIsOpen());  // the prestart file plays
    EXPECT_TRUE(ProcessEventsUntil([this] { return !itsPlayer->deviceIsOpen(); }, 5.0));
    EXPECT_LT(itsPlayer->reopenLatency(), 0);

    for (const char16_t *theSound : {u"Tone440.wav", u"MazeSolved.mid"}) {
        PlaySound(theSound);
        EXPECT_TRUE(itsPlayer->deviceIsOpen());
        EXPECT_TRUE(ProcessEventsUntil([this] { return itsPlayer->reopenLatency() >= 0; }, 2.0));
        EXPECT_TRUE(ProcessEventsUntil([this] { return !itsPlayer->deviceIsOpen(); }, 10.0));
        EXPECT_EQ(itsPlayer->keeper()->soundCount(), 0u);  // the tone had ended first
    }
    EXPECT_TRUE(itsErrors.errors().empty());
}

TEST_F(DeviceAudio, WhileTheSwitchIsOffTheDeviceStaysClosed)
{
    StartWithDriver("dummy");
    ASSERT_TRUE(ProcessEventsUntil([this] { return !itsPlayer->deviceIsOpen(); }, 5.0));
    SetSoundEffectsSwitch(false);
    PlaySound(u"Tone440.wav");
    PlaySound(u"MazeSolved.mid");
    EXPECT_FALSE(itsPlayer->deviceIsOpen());
    SetSoundEffectsSwitch(true);
}

// A quiet stretch inside a sound is no reason to close: the sound plays to
// its end and the keeper hears of it.
TEST_F(DeviceAudio, AQuietStretchOfASoundKeepsTheDeviceOpenToItsEnd)
{
    ASSERT_TRUE(itsResources.writeSine("Quiet.wav", 440, 0.8, 44100, 1, 0.0));
    StartWithDriver("dummy");
    ASSERT_TRUE(ProcessEventsUntil([this] { return !itsPlayer->deviceIsOpen(); }, 5.0));
    PlaySound(u"Quiet.wav");
    EXPECT_TRUE(ProcessEventsUntil([this] { return itsPlayer->keeper()->soundCount() == 0; }, 5.0));
    EXPECT_TRUE(ProcessEventsUntil([this] { return !itsPlayer->deviceIsOpen(); }, 5.0));
}

// A voice that still sounds keeps the device open however softly it sounds:
// an organ's note, held with no note-off past the end of its file, at a
// level below any that could pass for sound. The device is fed it for as
// long as it lasts (here until the end of the test), never closed on it.
TEST_F(DeviceAudio, AVoiceStillSoundingHoweverSoftlyKeepsTheDeviceOpen)
{
    // Organ (program 19), volume 8, A4 at velocity 8, and the end of the track.
    itsResources.write("SoftOrgan.mid",
        std::string("MThd\0\0\0\6\0\0\0\1\1\xE0MTrk\0\0\0\x0F"
                    "\x00\xC0\x13\x00\xB0\x07\x08\x00\x90\x45\x08\x00\xFF\x2F\x00",
            37));
    const std::filesystem::path theRecording = itsResources.root() / "device.raw";
    setenv("SDL_DISKAUDIOFILE", theRecording.c_str(), 1);
    StartWithDriver("disk");
    ASSERT_TRUE(itsPlayer->hasMusicPlayer());
    ASSERT_TRUE(ProcessEventsUntil([this] { return !itsPlayer->deviceIsOpen(); }, 5.0));

    PlaySound(u"SoftOrgan.mid");
    const uintmax_t theBytes = 3 * kMixerSampleRate * kMixerChannels * sizeof(float);
    EXPECT_TRUE(ProcessEventsUntil(
        [&] {
            std::error_code theError;
            return std::filesystem::file_size(theRecording, theError) >= theBytes;
        },
        30.0))
        << "the device stopped being fed";
    EXPECT_TRUE(itsPlayer->deviceIsOpen());
    itsPlayer.reset();

    std::ifstream theFile(theRecording, std::ios::binary);
    std::string theData((std::istreambuf_iterator<char>(theFile)), {});
    std::vector<float> theSamples(theData.size() / sizeof(float));
    std::memcpy(theSamples.data(), theData.data(), theSamples.size() * sizeof(float));
    EXPECT_LT(Peak(theSamples), 1e-5f);  // below the level the device takes for sound
    EXPECT_GT(ToneAmplitude(theSamples, 440, 2.0, 3.0), 1e-8);  // and still there
}

// The close that the quiet after the prestart file asked for comes through
// the event loop; a sound started before it is handled must not be cut.
TEST_F(DeviceAudio, ASoundStartedBeforeAnAskedForCloseIsNotCut)
{
    StartWithDriver("dummy");
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));  // no events: the close waits
    ASSERT_TRUE(itsPlayer->deviceIsOpen());
    PlaySound(u"Tone440.wav");
    EXPECT_TRUE(ProcessEventsUntil([this] { return itsPlayer->keeper()->soundCount() == 0; }, 5.0));
}

// The state as the three threads move it: the loader ends Loading, the
// device's thread asks for the close, the main thread closes and reopens.
TEST_F(DeviceAudio, TheStateFollowsTheDeviceFromLoadingToRestAndBack)
{
    StartWithDriver("dummy");
    const AudioState theLoaded = itsPlayer->state();
    EXPECT_TRUE(theLoaded == AudioState::Sounding || theLoaded == AudioState::CloseAsked)
        << AudioStateName(theLoaded);
    ASSERT_TRUE(
        ProcessEventsUntil([this] { return itsPlayer->state() == AudioState::Closed; }, 5.0));
    EXPECT_FALSE(itsPlayer->deviceIsOpen());

    PlaySound(u"Tone440.wav");
    EXPECT_EQ(itsPlayer->state(), AudioState::Sounding);
    EXPECT_TRUE(itsPlayer->deviceIsOpen());
    EXPECT_TRUE(
        ProcessEventsUntil([this] { return itsPlayer->state() == AudioState::Closed; }, 5.0));
    EXPECT_EQ(itsPlayer->keeper()->soundCount(), 0u);
}

// The device's thread asks for the close while the event loop does not run;
// a sound started then keeps the close asked for, and the close, when it
// comes through, finds the sound and leaves the device open for it.
TEST_F(DeviceAudio, AnAskedForCloseThatFindsASoundLeavesTheDeviceOpen)
{
    StartWithDriver("dummy");
    QElapsedTimer theTimer;
    theTimer.start();
    while (itsPlayer->state() != AudioState::CloseAsked && theTimer.elapsed() < 5000)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // no events: the close waits
    ASSERT_EQ(itsPlayer->state(), AudioState::CloseAsked);
    PlaySound(u"Tone440.wav");
    EXPECT_EQ(itsPlayer->state(), AudioState::CloseAsked);
    QCoreApplication::processEvents();
    EXPECT_EQ(itsPlayer->state(), AudioState::Sounding);
    EXPECT_TRUE(itsPlayer->deviceIsOpen());
    EXPECT_TRUE(ProcessEventsUntil([this] { return itsPlayer->keeper()->soundCount() == 0; }, 5.0));
    EXPECT_TRUE(
        ProcessEventsUntil([this] { return itsPlayer->state() == AudioState::Closed; }, 5.0));
}

// What the reopened device is fed (the disk driver starts its file afresh):
// the tone from its first buffer on, at its level, then silence. SDL's thread
// may write one buffer of silence before it hears that the device plays.
TEST_F(DeviceAudio, TheReopenedDeviceIsFedTheWholeSoundFromItsFirstBuffer)
{
    std::string theRecording = (itsResources.root() / "device.raw").string();
    setenv("SDL_DISKAUDIOFILE", theRecording.c_str(), 1);
    StartWithDriver("disk");
    ASSERT_TRUE(ProcessEventsUntil([this] { return !itsPlayer->deviceIsOpen(); }, 5.0));
    PlaySound(u"Tone440.wav");
    ASSERT_TRUE(itsPlayer->deviceIsOpen());
    EXPECT_TRUE(ProcessEventsUntil([this] { return !itsPlayer->deviceIsOpen(); }, 5.0));
    itsPlayer.reset();

    std::ifstream theFile(theRecording, std::ios::binary);
    std::string theBytes((std::istreambuf_iterator<char>(theFile)), {});
    std::vector<float> theSamples(theBytes.size() / sizeof(float));
    std::memcpy(theSamples.data(), theBytes.data(), theSamples.size() * sizeof(float));
    size_t theStart = FirstFrameAbove(theSamples, 0.001f);
    EXPECT_TRUE(theStart == 1 || theStart == 513) << theStart;  // a sine starts at 0
    const double theOffset = double(theStart - 1) / kMixerSampleRate;
    EXPECT_NEAR(ToneAmplitude(theSamples, 440, theOffset + 0.01, theOffset + 0.29), 0.25, 0.01);
    std::vector<float> theAfter(
        theSamples.begin() + std::min(theSamples.size(), 2 * FrameAt(theOffset + 0.31)),
        theSamples.end());
    EXPECT_GT(theAfter.size(), 2 * FrameAt(0.2));  // fed silence for a while before closing
    EXPECT_TRUE(IsSilent(theAfter));
}

}  // namespace
