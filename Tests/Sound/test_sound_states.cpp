// SPDX-License-Identifier: GPL-3.0-or-later
// The player's states: every event from every state. The moves below are
// the only ones; every other event leaves the state as it is (a sound while
// a close is asked for, the device's quiet while it is closed, anything at
// all once there is no output or when the caller pulls).
#include "TarvexAudio.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

using S = AudioState;
using E = AudioEvent;

struct Move {
    S itsFrom;
    E itsEvent;
    S itsTo;
};

const Move kMoves[] = {
    {S::Loading, E::LoadedWithDevice, S::Sounding},
    {S::Loading, E::LoadedPulled, S::Pulled},
    {S::Loading, E::LoadedWithoutOutput, S::NoOutput},
    {S::Sounding, E::QuietSpell, S::CloseAsked},
    {S::Sounding, E::ReopenFailed, S::NoOutput},
    {S::CloseAsked, E::CloseHeardQuiet, S::Closed},
    {S::CloseAsked, E::CloseHeardAfterSound, S::Sounding},
    {S::Closed, E::SoundStarted, S::Sounding},
};

const S kStates[] = {S::Loading, S::Sounding, S::CloseAsked, S::Closed, S::Pulled, S::NoOutput};
const E kEvents[] = {E::LoadedWithDevice, E::LoadedPulled, E::LoadedWithoutOutput, E::QuietSpell,
    E::CloseHeardQuiet, E::CloseHeardAfterSound, E::SoundStarted, E::ReopenFailed};

TEST(AudioStates, EveryEventFromEveryState)
{
    for (S theState : kStates)
        for (size_t e = 0; e < std::size(kEvents); e++) {
            S theExpected = theState;
            for (const Move &theMove : kMoves)
                if (theMove.itsFrom == theState && theMove.itsEvent == kEvents[e])
                    theExpected = theMove.itsTo;
            EXPECT_EQ(NextAudioState(theState, kEvents[e]), theExpected)
                << "from " << AudioStateName(theState) << " on event " << e << " to "
                << AudioStateName(NextAudioState(theState, kEvents[e])) << ", not "
                << AudioStateName(theExpected);
        }
}

}  // namespace
