// SPDX-License-Identifier: GPL-3.0-or-later
// The keeper of the WAV sounds that are playing.
#include "SoundKeeper.h"

#include <QMetaObject>

#include <algorithm>

SoundKeeper::SoundKeeper()
{
    itsSounds.reserve(4);
}

SoundKeeper::~SoundKeeper() = default;

void SoundKeeper::addSound(std::unique_ptr<WavSound> aSound)
{
    aSound->itsDelegate = this;
    itsSounds.push_back(std::move(aSound));
}

void SoundKeeper::soundDidFinishPlaying(WavSound *aSound, bool /*aFinishedPlaying*/)
{
    auto theKept = std::find_if(itsSounds.begin(), itsSounds.end(),
        [aSound](const std::unique_ptr<WavSound> &aKept) { return aKept.get() == aSound; });
    if (theKept == itsSounds.end())
        return;
    aSound->itsDelegate = nullptr;
    itsSounds.erase(theKept);
}

void SoundKeeper::TellDelegateSoundDidFinish(WavSound *aSound, bool aFinishedPlaying)
{
    SoundKeeper *theDelegate = aSound->itsDelegate;
    if (theDelegate == nullptr)
        return;
    // With the keeper as context, a call still queued when the keeper is
    // deleted is dropped, so it cannot reach a sound that is already gone.
    QMetaObject::invokeMethod(
        theDelegate,
        [theDelegate, aSound, aFinishedPlaying] {
            theDelegate->soundDidFinishPlaying(aSound, aFinishedPlaying);
        },
        Qt::QueuedConnection);
}
