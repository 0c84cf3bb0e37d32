// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexSoundFont.h"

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
