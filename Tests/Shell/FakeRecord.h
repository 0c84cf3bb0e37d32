// SPDX-License-Identifier: GPL-3.0-or-later
// A record kind of the generic classes' tests, in place of the game's: they
// link no game, so ModelData is this test's own.
#pragma once

#include "TarvexModel.h"

#include <atomic>
#include <cstdint>
#include <new>

constexpr uint32_t kFakeRecordMark = 0x5ca1ab1e;

struct ModelData {
    uint32_t itsMark;  // kFakeRecordMark once the kind set the record up
    bool itsWantsUpdates;  // whether the display link has frames to draw
    bool itsShownStateChanged;  // the next noteModelChange reports a change
    unsigned int itsUpdates;  // simulationUpdate calls
};

inline std::atomic<int> gFakeRecordSetUps {0};
inline std::atomic<int> gFakeRecordShutDowns {0};

inline const TarvexRecordKind &FakeRecordKind()
{
    static const TarvexRecordKind theKind {
        [] { return (unsigned int)sizeof(ModelData); },
        [](ModelData *md) {
            new (md) ModelData {kFakeRecordMark, false, false, 0};
            gFakeRecordSetUps++;
        },
        [](ModelData *md) {
            md->itsMark = 0;
            gFakeRecordShutDowns++;
        },
    };
    return theKind;
}
