// SPDX-License-Identifier: GPL-3.0-or-later
// The music's SoundFont is the first of Debian's places that holds one: the
// default-GM alternative, then the packages' own files; none is no music.
#include "TarvexSoundFont.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

// Builds a small tree of sound files and links in a temporary folder for each case and checks
// which path FindSoundFontIn returns for it. SetUp makes the folder, the test body fills it from
// the case, and TearDown deletes it. The cases together fix the order of preference: the sf2
// alternative, Fluid, Timidity, then the sf3 alternative. A last test ties the default path to the
// system's sounds folder.
struct Case {
    const char *itsName;
    std::vector<std::string> itsFiles;  // under the sounds folder
    std::vector<std::pair<std::string, std::string>>
        itsLinks;  // link, target (relative to the folder)
    // For a linked choice this is the path of the link itself, not of its target.
    std::string itsChosen;  // "" for none
};

void PrintTo(const Case &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class SoundFontChoice : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        std::string theTemplate = (fs::temp_directory_path() / "kesmor-sounds-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so the string must be writable and holds the
        // real name only afterwards.
        ASSERT_NE(mkdtemp(theTemplate.data()), nullptr);
        itsFolder = theTemplate;
    }
    void TearDown() override
    {
        std::error_code theIgnored;
        // The overload with an error code does not throw for a file system error, so a failed
        // clean-up does not fail the test.
        fs::remove_all(itsFolder, theIgnored);
    }

    fs::path itsFolder;
};

TEST_P(SoundFontChoice, FirstOfDebiansPlacesThatHoldsOne)
{
    const Case &theCase = GetParam();
    for (const std::string &theFile : theCase.itsFiles) {
        fs::create_directories((itsFolder / theFile).parent_path());
        // The temporary stream closes at the end of the statement, so the four bytes are on disk
        // before the search.
        std::ofstream(itsFolder / theFile) << "RIFF";
    }
    for (const auto &[theLink, theTarget] : theCase.itsLinks) {
        fs::create_directories((itsFolder / theLink).parent_path());
        // Creating a link does not require its target to exist, which is how the dangling case is
        // made.
        fs::create_symlink(itsFolder / theTarget, itsFolder / theLink);
    }
    // Joining an empty name to the folder would give the folder's path with a slash, so no choice
    // is kept as an empty string.
    std::string theExpected =
        theCase.itsChosen.empty() ? std::string() : (itsFolder / theCase.itsChosen).string();
    EXPECT_EQ(FindSoundFontIn(itsFolder.string()), theExpected);
}

// The file under default-GM.sf2/ makes that name a folder, which must not be chosen although it
// exists.
const Case kCases[] = {
    {"Nothing", {}, {}, ""},
    {"AlternativeFirst", {"sf2/TimGM6mb.sf2", "sf2/FluidR3_GM.sf2", "sf2/default-GM.sf2"}, {},
        "sf2/default-GM.sf2"},
    {"AlternativeLinkedToTheAdministratorsChoice", {"sf2/TimGM6mb.sf2", "sf2/FluidR3_GM.sf2"},
        {{"sf2/default-GM.sf2", "sf2/TimGM6mb.sf2"}}, "sf2/default-GM.sf2"},
    {"DanglingAlternativeIsPassedOver", {"sf2/TimGM6mb.sf2"},
        {{"sf2/default-GM.sf2", "sf2/gone.sf2"}}, "sf2/TimGM6mb.sf2"},
    {"FluidBeforeTimidity", {"sf2/TimGM6mb.sf2", "sf2/FluidR3_GM.sf2"}, {}, "sf2/FluidR3_GM.sf2"},
    {"TimidityAlone", {"sf2/TimGM6mb.sf2"}, {}, "sf2/TimGM6mb.sf2"},
    {"CompressedAlternativeAfterTheSf2Ones", {"sf3/default-GM.sf3", "sf2/TimGM6mb.sf2"}, {},
        "sf2/TimGM6mb.sf2"},
    {"CompressedAlternativeAlone", {"sf3/MuseScore_General.sf3", "sf3/default-GM.sf3"}, {},
        "sf3/default-GM.sf3"},
    {"AFolderIsNoSoundFont", {"sf2/default-GM.sf2/inside"}, {}, ""},
    {"OtherSoundFontsAreNotGeneralMidi", {"sf2/Piano.sf2", "sf2/other/TimGM6mb.sf2"}, {}, ""},
};

// GoogleTest needs these names to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Debian, SoundFontChoice, ::testing::ValuesIn(kCases),
    [](const ::testing::TestParamInfo<Case> &anInfo) { return std::string(anInfo.param.itsName); });

TEST(SystemSoundFont, IsLookedForUnderTheSystemsSoundsFolder)
{
    // Both sides search the same machine, so the test holds with or without an installed
    // SoundFont.
    EXPECT_EQ(std::string(DefaultSoundFontPath()), FindSoundFontIn("/usr/share/sounds"));
}

}  // namespace
