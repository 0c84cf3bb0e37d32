// SPDX-License-Identifier: GPL-3.0-or-later
// The float mixer and the decoding of WAV files into its voices.
#include "TarvexMixer.h"

#include "TarvexResources.h"

#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>

#include <unistd.h>

namespace {

// Sound effects are short; a longer file is refused rather than held in memory.
constexpr sf_count_t kLongestWavSeconds = 600;

// Linear interpolation is plenty for short effects recorded at another rate.
std::vector<float> ResampleStereo(const std::vector<float> &aStereo, int aSourceRate)
{
    size_t theSourceFrames = aStereo.size() / kMixerChannels;
    if (aSourceRate == kMixerSampleRate || theSourceFrames == 0)
        return aStereo;

    double theStep = double(aSourceRate) / kMixerSampleRate;
    size_t theFrames = size_t(std::floor((theSourceFrames - 1) / theStep)) + 1;
    std::vector<float> theResult(theFrames * kMixerChannels);
    for (size_t i = 0; i < theFrames; i++) {
        double thePosition = i * theStep;
        size_t theIndex = std::min(size_t(thePosition), theSourceFrames - 1);
        size_t theNext = std::min(theIndex + 1, theSourceFrames - 1);
        float theFraction = float(thePosition - double(theIndex));
        for (int c = 0; c < kMixerChannels; c++) {
            float theA = aStereo[theIndex * kMixerChannels + c];
            float theB = aStereo[theNext * kMixerChannels + c];
            theResult[i * kMixerChannels + c] = theA + (theB - theA) * theFraction;
        }
    }
    return theResult;
}

}  // namespace

void MixAudio(fluid_synth_t *aSynth, MixerVoice *const *aVoices, size_t aVoiceCount,
    float *aDstBuffer, size_t aFrameCount)
{
    if (aSynth != nullptr)
        fluid_synth_write_float(aSynth, int(aFrameCount), aDstBuffer, 0, 2, aDstBuffer, 1, 2);
    else
        std::fill(aDstBuffer, aDstBuffer + aFrameCount * kMixerChannels, 0.0f);

    for (size_t v = 0; v < aVoiceCount; v++) {
        MixerVoice *theVoice = aVoices[v];
        if (theVoice->HasEnded())
            continue;
        size_t theFrames =
            std::min(aFrameCount, theVoice->FrameCount() - theVoice->itsPlayedFrames);
        const float *theSource =
            theVoice->itsSamples.data() + theVoice->itsPlayedFrames * kMixerChannels;
        for (size_t i = 0; i < theFrames * kMixerChannels; i++)
            aDstBuffer[i] += theSource[i];
        theVoice->itsPlayedFrames += theFrames;
    }

    for (size_t i = 0; i < aFrameCount * kMixerChannels; i++)
        aDstBuffer[i] = std::clamp(aDstBuffer[i], -1.0f, 1.0f);
}

bool DecodeWavFile(const char *aPath, MixerVoice *aVoice)
{
    aVoice->itsSamples.clear();
    aVoice->itsPlayedFrames = 0;

    // libsndfile's own open would wait for ever on a FIFO; we close the
    // descriptor ourselves, whatever libsndfile makes of it.
    int theDescriptor = OpenRegularFile(aPath);
    if (theDescriptor < 0)
        return false;
    SF_INFO theInfo {};
    SNDFILE *theFile = sf_open_fd(theDescriptor, SFM_READ, &theInfo, SF_FALSE);
    if (theFile == nullptr) {
        close(theDescriptor);
        return false;
    }

    bool theResult = false;
    if (theInfo.channels > 0 && theInfo.samplerate > 0 && theInfo.frames > 0
        && theInfo.frames <= kLongestWavSeconds * theInfo.samplerate) {
        std::vector<float> theInterleaved(size_t(theInfo.frames) * size_t(theInfo.channels));
        sf_count_t theRead = sf_readf_float(theFile, theInterleaved.data(), theInfo.frames);
        if (theRead > 0) {
            // Mono goes to both sides; of more channels only the first two are kept.
            std::vector<float> theStereo(size_t(theRead) * kMixerChannels);
            for (sf_count_t i = 0; i < theRead; i++) {
                const float *theFrame = &theInterleaved[size_t(i) * size_t(theInfo.channels)];
                theStereo[size_t(i) * 2] = theFrame[0];
                theStereo[size_t(i) * 2 + 1] = theInfo.channels > 1 ? theFrame[1] : theFrame[0];
            }
            aVoice->itsSamples = ResampleStereo(theStereo, theInfo.samplerate);
            theResult = true;
        }
    }
    sf_close(theFile);
    close(theDescriptor);
    return theResult;
}
