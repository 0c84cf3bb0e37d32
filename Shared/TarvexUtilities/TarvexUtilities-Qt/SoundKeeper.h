// SPDX-License-Identifier: GPL-3.0-or-later
// SoundKeeper holds each WAV sound from the moment it starts until it hears,
// on the main thread, that the sound has ended; then it lets the sound go.
// The audio thread stops mixing a sound before it tells the keeper, so the
// sound's samples are never freed under the mixer.
#pragma once

#include "TarvexMixer.h"

#include <QObject>

#include <memory>
#include <vector>

class SoundKeeper;

// A WAV sound while it plays: its voice in the mixer and the keeper that
// hears when it ends.
struct WavSound : MixerVoice {
    SoundKeeper *itsDelegate = nullptr;
};

class SoundKeeper : public QObject {
    Q_OBJECT

public:
    SoundKeeper();
    ~SoundKeeper() override;

    // Main thread. Takes the sound and becomes its delegate.
    void addSound(std::unique_ptr<WavSound> aSound);
    // Main thread. Clears the sound's delegate and lets the sound go.
    void soundDidFinishPlaying(WavSound *aSound, bool aFinishedPlaying);

    // Any thread, once the mixer no longer touches aSound: has its delegate
    // hear on the main thread, through the event loop, that it has ended.
    static void TellDelegateSoundDidFinish(WavSound *aSound, bool aFinishedPlaying);

    size_t soundCount() const { return itsSounds.size(); }

private:
    std::vector<std::unique_ptr<WavSound>> itsSounds;
};
