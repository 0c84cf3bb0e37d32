// SPDX-License-Identifier: GPL-3.0-or-later
// The capture's huge-page advice: the kernel marks the whole 2 MiB pages of
// a buffer for huge pages, and nothing of a buffer too small to hold one.
#include "TarvexAllocation.h"

#include <gtest/gtest.h>

#include <sys/mman.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// The VmFlags of the mapping that holds anAddress, as /proc/self/smaps lists them.
std::string FlagsOfMappingAt(const void *anAddress)
{
    std::ifstream theMaps("/proc/self/smaps");
    const uintptr_t a = (uintptr_t)anAddress;
    bool theMapping = false;
    for (std::string theLine; std::getline(theMaps, theLine);) {
        uintptr_t theStart = 0, theEnd = 0;
        char theDash = 0;
        std::istringstream theFields(theLine);
        if (theFields >> std::hex >> theStart >> theDash >> theEnd && theDash == '-')
            theMapping = theStart <= a && a < theEnd;
        else if (theMapping && theLine.rfind("VmFlags:", 0) == 0)
            return theLine.substr(8) + " ";
    }
    return "";
}

class HugePages : public ::testing::Test {
protected:
    void SetUp() override
    {
        itsBytes = mmap(nullptr, kSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        ASSERT_NE(itsBytes, MAP_FAILED);
        itsPage = (uint8_t *)(((uintptr_t)itsBytes + kHugePage - 1) & ~(kHugePage - 1));
    }
    void TearDown() override { munmap(itsBytes, kSize); }

    static constexpr size_t kHugePage = 2u << 20, kSize = 8 * kHugePage;
    void *itsBytes = nullptr;
    uint8_t *itsPage = nullptr;  // the first 2 MiB boundary inside
};

TEST_F(HugePages, TheWholeHugePagesOfABufferAreAdvised)
{
    ASSERT_EQ(FlagsOfMappingAt(itsPage).find(" hg "), std::string::npos);
    // From just past a boundary to just before the fourth one after it.
    AdviseHugePages(itsPage + 100, 4 * kHugePage - 200);
    EXPECT_EQ(FlagsOfMappingAt(itsPage).find(" hg "), std::string::npos) << "the part page before";
    EXPECT_NE(FlagsOfMappingAt(itsPage + kHugePage).find(" hg "), std::string::npos);
    EXPECT_NE(FlagsOfMappingAt(itsPage + 3 * kHugePage - 1).find(" hg "), std::string::npos);
    EXPECT_EQ(FlagsOfMappingAt(itsPage + 3 * kHugePage).find(" hg "), std::string::npos)
        << "the part page after";
}

TEST_F(HugePages, ABufferWithoutAWholeHugePageIsLeftAsItIs)
{
    const std::string theFlags = FlagsOfMappingAt(itsPage);
    AdviseHugePages(itsPage + 4096, kHugePage);  // crosses a boundary, holds no whole page
    AdviseHugePages(nullptr, kSize);
    EXPECT_EQ(FlagsOfMappingAt(itsPage), theFlags);
    EXPECT_EQ(FlagsOfMappingAt(itsPage + kHugePage), theFlags);
}

}  // namespace
