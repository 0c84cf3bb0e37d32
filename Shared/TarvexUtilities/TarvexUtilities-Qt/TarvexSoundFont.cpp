// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexSoundFont.h"

#include <algorithm>

#include <sys/stat.h>

namespace {

// Relative to the sounds folder, in the order they are tried.
const char *const kSoundFonts[] = {
    "sf2/default-GM.sf2",  // Debian's alternative, set by whichever GM SoundFont is installed
    "sf2/FluidR3_GM.sf2",  // fluid-soundfont-gm
    "sf2/TimGM6mb.sf2",  // timgm6mb-soundfont
    "sf3/default-GM.sf3",  // the alternative of the compressed SoundFonts
    "sf3/MuseScore_General.sf3",  // musescore-general-soundfont
};

// A big-endian number of aCount bytes at aBytes.
unsigned long BigEndian(const unsigned char *aBytes, int aCount)
{
    unsigned long theValue = 0;
    for (int i = 0; i < aCount; i++)
        theValue = (theValue << 8) | aBytes[i];
    return theValue;
}

// The variable-length quantity at *aAt, before anEnd; false when cut short.
bool ReadVariableLength(
    const unsigned char **aAt, const unsigned char *anEnd, unsigned long *aValue)
{
    *aValue = 0;
    for (int i = 0; i < 4 && *aAt < anEnd; i++) {
        unsigned char theByte = *(*aAt)++;
        *aValue = (*aValue << 7) | (theByte & 0x7F);
        if ((theByte & 0x80) == 0)
            return true;
    }
    return false;
}

void ScanTrack(const unsigned char *anAt, const unsigned char *anEnd,
    std::vector<std::pair<int, int>> *aPresets)
{
    int theBanks[16] = {};
    unsigned char theStatus = 0;
    unsigned long theLength = 0;
    while (anAt < anEnd && ReadVariableLength(&anAt, anEnd, &theLength)) {  // the delta time
        if (anAt >= anEnd)
            return;
        if (*anAt & 0x80)
            theStatus = *anAt++;
        if (theStatus == 0xFF) {  // meta event: type, length, data
            if (anAt >= anEnd)
                return;
            anAt++;
            if (!ReadVariableLength(&anAt, anEnd, &theLength))
                return;
            anAt += std::min<unsigned long>(theLength, (unsigned long)(anEnd - anAt));
            theStatus = 0;
        } else if (theStatus == 0xF0 || theStatus == 0xF7) {  // system exclusive: length, data
            if (!ReadVariableLength(&anAt, anEnd, &theLength))
                return;
            anAt += std::min<unsigned long>(theLength, (unsigned long)(anEnd - anAt));
            theStatus = 0;
        } else if (theStatus >= 0x80 && theStatus < 0xF0) {
            int theChannel = theStatus & 0x0F, theKind = theStatus & 0xF0;
            int theDataCount = (theKind == 0xC0 || theKind == 0xD0) ? 1 : 2;
            if (anEnd - anAt < theDataCount)
                return;
            // A status byte where data belongs: a program 171 is no preset.
            if ((anAt[0] & 0x80) != 0 || (theDataCount == 2 && (anAt[1] & 0x80) != 0))
                return;
            if (theKind == 0xB0 && anAt[0] == 0)
                theBanks[theChannel] = anAt[1];
            if (theKind == 0xC0) {
                std::pair<int, int> thePreset(
                    theChannel == 9 ? 128 : theBanks[theChannel], anAt[0]);
                if (std::find(aPresets->begin(), aPresets->end(), thePreset) == aPresets->end())
                    aPresets->push_back(thePreset);
            }
            anAt += theDataCount;
        } else {
            return;  // data with no status to run on: not a file we can read
        }
    }
}

bool IsRegularFile(const std::string &aPath)
{
    // stat follows the alternative's links: a dangling one is no SoundFont.
    struct stat theInfo;
    return stat(aPath.c_str(), &theInfo) == 0 && S_ISREG(theInfo.st_mode);
}

}  // namespace

std::string FindSoundFontIn(const std::string &aSoundsFolder)
{
    for (const char *theName : kSoundFonts) {
        std::string thePath = aSoundsFolder + "/" + theName;
        if (IsRegularFile(thePath))
            return thePath;
    }
    return std::string();
}

const char *DefaultSoundFontPath(void)
{
    static const std::string sPath = FindSoundFontIn("/usr/share/sounds");
    return sPath.c_str();
}

std::vector<std::pair<int, int>> PresetsOfMidiFile(const unsigned char *aBytes, size_t aCount)
{
    std::vector<std::pair<int, int>> thePresets;
    const unsigned char *theAt = aBytes, *theEnd = aBytes + aCount;
    // Chunks: four letters, a 32-bit length, the data; only "MTrk" holds events.
    while (theEnd - theAt >= 8) {
        unsigned long theLength = BigEndian(theAt + 4, 4);
        const unsigned char *theData = theAt + 8;
        const unsigned char *theNext =
            theData + std::min<unsigned long>(theLength, (unsigned long)(theEnd - theData));
        if (std::equal(theAt, theAt + 4, "MTrk"))
            ScanTrack(theData, theNext, &thePresets);
        theAt = theNext;
    }
    return thePresets;
}
