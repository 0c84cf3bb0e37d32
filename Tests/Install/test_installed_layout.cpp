// SPDX-License-Identifier: GPL-3.0-or-later
// The program finds its resources from its own place in an installed prefix:
// share/kesmor beside bin/, share/games/kesmor beside games/ (the Debian
// package). The probe prints what it finds; copies of it stand in for the
// installed program.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

#include <stdlib.h>

namespace fs = std::filesystem;

namespace {

std::string Output(const fs::path &aProgram)
{
    std::string theOutput;
    if (FILE *thePipe = popen(("'" + aProgram.string() + "'").c_str(), "r")) {
        char theBuffer[512];
        size_t theCount;
        while ((theCount = fread(theBuffer, 1, sizeof theBuffer, thePipe)) > 0)
            theOutput.append(theBuffer, theCount);
        pclose(thePipe);
    }
    return theOutput;
}

struct Layout {
    const char *itsProgramFolder;
    const char *itsResourceFolder;  // where the program must look
    const char *itsDecoy;  // a resource folder of the other layout, also there
};

void PrintTo(const Layout &aLayout, std::ostream *aStream)
{
    *aStream << aLayout.itsProgramFolder;
}

class InstalledLayout : public ::testing::TestWithParam<Layout> {
protected:
    void SetUp() override
    {
        if (const char *theOld = std::getenv("KESMOR_RESOURCE_DIR"))
            itsOldValue = theOld;
        unsetenv("KESMOR_RESOURCE_DIR");
        std::string theTemplate = (fs::temp_directory_path() / "kesmor-layout-XXXXXX").string();
        ASSERT_NE(mkdtemp(theTemplate.data()), nullptr);
        itsPrefix = theTemplate;
    }
    void TearDown() override
    {
        if (itsOldValue)
            setenv("KESMOR_RESOURCE_DIR", itsOldValue->c_str(), 1);
        std::error_code theIgnored;
        fs::remove_all(itsPrefix, theIgnored);
    }

    std::optional<std::string> itsOldValue;
    fs::path itsPrefix;
};

TEST_P(InstalledLayout, ProgramFindsTheResourcesOfItsLayout)
{
    const Layout &theLayout = GetParam();
    fs::path theProgram = itsPrefix / theLayout.itsProgramFolder / "kesmor";
    fs::create_directories(theProgram.parent_path());
    fs::copy_file(KESMOR_RESOURCE_DIR_PROBE, theProgram);
    fs::create_directories(itsPrefix / theLayout.itsResourceFolder);
    fs::create_directories(itsPrefix / theLayout.itsDecoy);
    EXPECT_EQ(fs::weakly_canonical(Output(theProgram)),
        fs::weakly_canonical(itsPrefix / theLayout.itsResourceFolder));
}

INSTANTIATE_TEST_SUITE_P(Prefixes, InstalledLayout,
    ::testing::Values(Layout {"usr/games", "usr/share/games/kesmor", "usr/share/kesmor"},
        Layout {
            "home/u/.local/bin", "home/u/.local/share/kesmor", "home/u/.local/share/games/kesmor"},
        // Only a folder named games itself is the games layout.
        Layout {"opt/mygames", "opt/share/kesmor", "opt/share/games/kesmor"}));

}  // namespace
