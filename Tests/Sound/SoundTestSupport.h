// SPDX-License-Identifier: GPL-3.0-or-later
// What the sound tests share: a private resource folder holding the game's
// MIDI files and the test's own fixtures, WAV files written with libsndfile,
// the pulling of samples through the mixer, and measures of what comes out.
#pragma once

#include "TarvexAudio.h"
#include "TarvexMixer.h"
#include "TemporaryResources.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// The keeper hears of ended sounds through the event loop.
inline QCoreApplication &TestApplication()
{
    static int theArgc = 1;
    static char theName[] = "test_sound";
    static char *theArgv[] = {theName, nullptr};
    static QCoreApplication theApplication(theArgc, theArgv);
    return theApplication;
}

// KESMOR_RESOURCE_DIR points at a fresh folder whose Sounds/ holds copies of
// the game's sound files, for as long as this lives.
class SoundResources : public TemporaryResources {
public:
    SoundResources()
    {
        std::filesystem::create_directories(sounds());
        if (const std::optional<std::string> &theBuilt = builtResources())
            std::filesystem::copy(std::filesystem::path(*theBuilt) / "Sounds", sounds(),
                std::filesystem::copy_options::recursive);
    }

    std::filesystem::path sounds() const { return root() / "Sounds"; }

    void write(const std::string &aName, const std::string &aBytes) const
    {
        std::ofstream(sounds() / aName, std::ios::binary) << aBytes;
    }
    std::string read(const std::string &aName) const
    {
        std::ifstream theFile(sounds() / aName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(theFile), {});
    }

    // A sine tone in 16-bit PCM.
    bool writeSine(const std::string &aName, double aFrequency, double aSeconds, int aRate,
        int aChannels, double anAmplitude) const
    {
        SF_INFO theInfo {};
        theInfo.samplerate = aRate;
        theInfo.channels = aChannels;
        theInfo.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE *theFile = sf_open((sounds() / aName).c_str(), SFM_WRITE, &theInfo);
        if (theFile == nullptr)
            return false;
        sf_count_t theFrames = sf_count_t(aSeconds * aRate);
        std::vector<float> theSamples(size_t(theFrames) * size_t(aChannels));
        for (sf_count_t i = 0; i < theFrames; i++)
            for (int c = 0; c < aChannels; c++)
                theSamples[size_t(i) * size_t(aChannels) + size_t(c)] =
                    float(anAmplitude * std::sin(2 * M_PI * aFrequency * double(i) / aRate));
        bool theResult = sf_writef_float(theFile, theSamples.data(), theFrames) == theFrames;
        sf_close(theFile);
        return theResult;
    }
};

// Standard error goes to a file for as long as this lives, so a test sees
// every line written there, by us or by a library, from any thread.
class StandardErrorCapture {
public:
    StandardErrorCapture()
    {
        std::fflush(stderr);
        itsFile = std::tmpfile();
        itsSaved = dup(STDERR_FILENO);
        if (itsFile != nullptr && itsSaved >= 0)
            dup2(fileno(itsFile), STDERR_FILENO);
    }
    ~StandardErrorCapture()
    {
        std::fflush(stderr);
        if (itsSaved >= 0) {
            dup2(itsSaved, STDERR_FILENO);
            close(itsSaved);
        }
        if (itsFile != nullptr)
            std::fclose(itsFile);
    }
    StandardErrorCapture(const StandardErrorCapture &) = delete;
    StandardErrorCapture &operator=(const StandardErrorCapture &) = delete;

    // The lines written so far, blank ones included.
    std::vector<std::string> lines() const
    {
        std::fflush(stderr);
        std::string theText;
        if (itsFile != nullptr) {
            char theBuffer[4096];
            ssize_t theCount;
            for (off_t theAt = 0;
                 (theCount = pread(fileno(itsFile), theBuffer, sizeof theBuffer, theAt)) > 0;
                 theAt += theCount)
                theText.append(theBuffer, size_t(theCount));
        }
        std::vector<std::string> theLines;
        std::istringstream theStream(theText);
        for (std::string theLine; std::getline(theStream, theLine);)
            theLines.push_back(theLine);
        return theLines;
    }

private:
    std::FILE *itsFile = nullptr;
    int itsSaved = -1;
};

// Interleaved stereo, as the device would receive it.
inline std::vector<float> PullSeconds(AudioPlayer &aPlayer, double aSeconds)
{
    constexpr size_t kBlock = 512;
    size_t theFrames = size_t(aSeconds * kMixerSampleRate);
    std::vector<float> theSamples(theFrames * kMixerChannels);
    for (size_t theDone = 0; theDone < theFrames; theDone += kBlock)
        aPlayer.render(
            theSamples.data() + theDone * kMixerChannels, std::min(kBlock, theFrames - theDone));
    return theSamples;
}

inline size_t FrameAt(double aSeconds)
{
    return size_t(aSeconds * kMixerSampleRate);
}

// Root mean square over the frames [aFrom, aTo) of both channels.
inline double Rms(
    const std::vector<float> &aSamples, double aFromSeconds = 0, double aToSeconds = 1e9)
{
    size_t theFrom = std::min(FrameAt(aFromSeconds) * 2, aSamples.size());
    size_t theTo = std::min(FrameAt(aToSeconds) * 2, aSamples.size());
    double theSum = 0;
    for (size_t i = theFrom; i < theTo; i++)
        theSum += double(aSamples[i]) * aSamples[i];
    return theTo > theFrom ? std::sqrt(theSum / double(theTo - theFrom)) : 0;
}

inline float Peak(const std::vector<float> &aSamples)
{
    float thePeak = 0;
    for (float theSample : aSamples)
        thePeak = std::max(thePeak, std::fabs(theSample));
    return thePeak;
}

// Below -100 dBFS. The synthesizer's reverb keeps a tiny offset against
// denormals, so its silence is not exactly zero.
inline bool IsSilent(const std::vector<float> &aSamples)
{
    return Peak(aSamples) < 1e-5f;
}

// The first frame whose left or right sample exceeds aLevel; npos if none.
inline size_t FirstFrameAbove(const std::vector<float> &aSamples, float aLevel)
{
    for (size_t i = 0; i < aSamples.size(); i++)
        if (std::fabs(aSamples[i]) > aLevel)
            return i / 2;
    return std::string::npos;
}

// Amplitude of the tone aFrequency in the left channel over [aFrom, aTo):
// a sine of amplitude A measures about A.
inline double ToneAmplitude(
    const std::vector<float> &aSamples, double aFrequency, double aFromSeconds, double aToSeconds)
{
    double theRe = 0, theIm = 0;
    size_t theFrom = FrameAt(aFromSeconds), theTo = FrameAt(aToSeconds);
    for (size_t i = theFrom; i < theTo && 2 * i < aSamples.size(); i++) {
        double thePhase = 2 * M_PI * aFrequency * double(i) / kMixerSampleRate;
        theRe += aSamples[2 * i] * std::cos(thePhase);
        theIm += aSamples[2 * i] * std::sin(thePhase);
    }
    return 2 * std::hypot(theRe, theIm) / double(theTo - theFrom);
}

// Runs the event loop until aCondition holds or aSeconds have passed.
inline bool ProcessEventsUntil(const std::function<bool()> &aCondition, double aSeconds)
{
    QElapsedTimer theTimer;
    theTimer.start();
    while (!aCondition()) {
        if (theTimer.elapsed() > aSeconds * 1000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}
