// SPDX-License-Identifier: GPL-3.0-or-later
// The device path: SDL's disk driver records what the device was fed, the
// dummy driver consumes it in real time, and a driver that cannot open makes
// way for the dummy one.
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
        ShutDownAudio();
        unsetenv("SDL_AUDIODRIVER");
        unsetenv("SDL_DISKAUDIOFILE");
    }
    void StartWithDriver(const char *aDriver)
    {
        setenv("SDL_AUDIODRIVER", aDriver, 1);
        SetUpAudio();
        WaitUntilAudioIsReady();
    }
    void PlayTwoTonesAndWaitForTheKeeper()
    {
        PlaySound(u"Tone440.wav");
        PlaySound(u"Tone660.wav");
        ASSERT_EQ(GetSoundKeeper()->soundCount(), 2u);
        EXPECT_TRUE(ProcessEventsUntil([] { return GetSoundKeeper()->soundCount() == 0; }, 5.0));
    }

    SoundResources itsResources;
    ErrorRecorder itsErrors;
};

TEST_F(DeviceAudio, DiskDriverReceivesMazeSolved)
{
    std::string theRecording = (itsResources.root() / "device.raw").string();
    setenv("SDL_DISKAUDIOFILE", theRecording.c_str(), 1);
    StartWithDriver("disk");
    ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "disk");
    ASSERT_TRUE(AudioHasMusicPlayer());

    PlaySound(u"MazeSolved.mid");
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    ShutDownAudio();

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
    EXPECT_TRUE(AudioHasMusicPlayer());
    PlayTwoTonesAndWaitForTheKeeper();
}

TEST_F(DeviceAudio, ADriverThatCannotOpenMakesWayForTheDummyOne)
{
    StartWithDriver("no-such-driver");
    ASSERT_STREQ(SDL_GetCurrentAudioDriver(), "dummy");
    EXPECT_TRUE(AudioHasMusicPlayer());
    PlaySound(u"MazeSolved.mid");
    PlayTwoTonesAndWaitForTheKeeper();
    EXPECT_TRUE(itsErrors.errors().empty());
}

}  // namespace
