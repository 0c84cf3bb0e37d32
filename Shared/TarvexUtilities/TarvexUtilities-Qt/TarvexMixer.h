// SPDX-License-Identifier: GPL-3.0-or-later
// The float mixer behind the audio device: the synthesizer's output plus any
// number of WAV voices, summed into interleaved stereo frames at one rate.
// MixAudio is a plain function of its inputs, so tests call it directly and
// read what a listener would hear. DecodeWavFile prepares a voice's samples.
#pragma once

#include <cstddef>
#include <vector>

typedef struct _fluid_synth_t fluid_synth_t;

constexpr int kMixerSampleRate = 44100;
constexpr int kMixerChannels = 2;

// One playing WAV sound: its samples, already at the mixer's rate and in
// stereo, and how far it has got.
struct MixerVoice {
    std::vector<float> itsSamples;  // interleaved left, right
    size_t itsPlayedFrames = 0;

    size_t FrameCount() const { return itsSamples.size() / kMixerChannels; }
    bool HasEnded() const { return itsPlayedFrames >= FrameCount(); }
};

// Writes aFrameCount frames to aDstBuffer (2 × aFrameCount floats): the
// synth's next frames when there is a synth (which also moves its MIDI
// players on, as they are timed by its samples), plus the next frames of each
// voice that has not ended. Each voice's itsPlayedFrames advances; the sum is
// clipped to [-1, 1].
void MixAudio(fluid_synth_t *aSynth, MixerVoice *const *aVoices, size_t aVoiceCount,
    float *aDstBuffer, size_t aFrameCount);

// Reads a WAV file with libsndfile into aVoice's samples, converted to the
// mixer's rate and to stereo. False when the file cannot be read or holds no
// frames; aVoice is then left empty.
bool DecodeWavFile(const char *aPath, MixerVoice *aVoice);
