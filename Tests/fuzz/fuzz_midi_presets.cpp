// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the scan of a standard MIDI file for the presets to preload. Beyond
// no crash and no read past the bytes, every preset must be one FluidSynth
// can have (a bank of 0-127 or the drums' 128, a program of 0-127), each
// comes once, and a file cut short never loses the presets before the cut:
// scanning the first half of the bytes gives exactly the first presets of
// scanning them all.
#include "TarvexSoundFont.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

namespace {

using Presets = std::vector<std::pair<int, int>>;

// An exact-size copy, so that AddressSanitizer sees any read past the end.
Presets PresetsOf(const uint8_t *aData, size_t aSize)
{
    unsigned char *theCopy = static_cast<unsigned char *>(std::malloc(aSize > 0 ? aSize : 1));
    if (aSize > 0)
        std::memcpy(theCopy, aData, aSize);
    Presets thePresets = PresetsOfMidiFile(theCopy, aSize);
    std::free(theCopy);
    return thePresets;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
    Presets theAll = PresetsOf(aData, aSize);
    std::set<std::pair<int, int>> theSeen;
    for (const std::pair<int, int> &thePreset : theAll) {
        if (thePreset.first < 0 || thePreset.first > 128 || thePreset.second < 0
            || thePreset.second > 127 || !theSeen.insert(thePreset).second)
            std::abort();
    }
    Presets theHalf = PresetsOf(aData, aSize / 2);
    if (theHalf.size() > theAll.size()
        || !std::equal(theHalf.begin(), theHalf.end(), theAll.begin()))
        std::abort();
    return 0;
}
