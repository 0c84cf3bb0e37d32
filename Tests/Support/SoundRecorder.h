// SPDX-License-Identifier: GPL-3.0-or-later
// Records every sound the game asks for while it lives, in place of the
// installed player; sounds can be passed on to a real player too, which is
// then put back afterwards.
#pragma once

#include "TarvexSound.h"

#include <string>
#include <vector>

class SoundRecorder {
public:
    explicit SoundRecorder(SoundPlayer aPassOnTo = nullptr)
    {
        Sounds().clear();
        PassOnTo() = aPassOnTo;
        SetSoundPlayer(&Record);
    }
    ~SoundRecorder() { SetSoundPlayer(PassOnTo()); }
    SoundRecorder(const SoundRecorder &) = delete;
    SoundRecorder &operator=(const SoundRecorder &) = delete;

    const std::vector<std::u16string> &sounds() const { return Sounds(); }

private:
    static std::vector<std::u16string> &Sounds()
    {
        static std::vector<std::u16string> theSounds;
        return theSounds;
    }
    static SoundPlayer &PassOnTo()
    {
        static SoundPlayer thePlayer = nullptr;
        return thePlayer;
    }
    static void Record(const Char16 *aFileName)
    {
        Sounds().push_back(aFileName);
        if (PassOnTo() != nullptr)
            PassOnTo()(aFileName);
    }
};
