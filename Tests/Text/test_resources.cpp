// SPDX-License-Identifier: GPL-3.0-or-later
// Resource files: the four messages with the exact state of the count and the
// pointer after each, the path rule, and where the resource directory is found.
#include "ErrorRecorder.h"
#include "FifoReaders.h"
#include "TarvexAllocation.h"
#include "TarvexLanguage.h"
#include "TarvexResources.h"
#include "TemporaryResources.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Checks reading through GetPathContents() and FreePathContents(), then the search for the folder
// that the reads start from. The GetPathContents() tests set up a TemporaryResources object first
// and pass a count and a pointer that must be 0 and null before each read, so a filled pair is
// freed before it is used again. The FIFO cases wrap different readers as functions that return a
// text, which lets one test body judge them all. The ResourceDirectory tests work on the process
// environment and run a copied probe program, because the answer depends on where the executable
// stands.
std::u16string Text(ErrorText aText)
{
    // A null ErrorText means success. Giving it a text of its own lets both outcomes be compared
    // and printed as strings, and keeps a null out of the string constructor.
    return aText != nullptr ? std::u16string(aText) : u"(success)";
}

// Takes the length from the count and not from a terminating zero, so a zero byte inside a file
// stays part of the comparison.
std::string Contents(uint32_t aCount, const uint8_t *aBytes)
{
    return std::string(reinterpret_cast<const char *>(aBytes), aCount);
}

TEST(GetPathContents, ReadsExactlyTheFileBytes)
{
    TemporaryResources theResources;
    // The length is given because the literal holds a zero: 3 bytes EF BB BF, 3 for "one", the
    // zero and 3 for "two" make 10. Without it the string would end after 6.
    const std::string theBytes("\xEF\xBB\xBFone\0two", 10);  // no zero added, none lost
    theResources.write("Shaders/Caf\u00e9.vs", theBytes);

    uint32_t theCount = 0;
    uint8_t *theBytesRead = nullptr;
    EXPECT_EQ(
        Text(GetPathContents(u"Shaders", u"Caf\u00e9.vs", &theCount, &theBytesRead)), u"(success)");
    ASSERT_NE(theBytesRead, nullptr);
    EXPECT_EQ(Contents(theCount, theBytesRead), theBytes);
    FreePathContents(&theCount, &theBytesRead);
    EXPECT_EQ(theCount, 0u);
    EXPECT_EQ(theBytesRead, nullptr);
}

TEST(GetPathContents, NullDirectoryNameLooksInTheResourceDirectoryItself)
{
    TemporaryResources theResources;
    // The same file name stands in both places with different contents, so the bytes show which of
    // the two was opened.
    theResources.write("top.txt", "top");
    theResources.write("Languages/top.txt", "nested");

    uint32_t theCount = 0;
    uint8_t *theBytes = nullptr;
    ASSERT_EQ(GetPathContents(nullptr, u"top.txt", &theCount, &theBytes), nullptr);
    EXPECT_EQ(Contents(theCount, theBytes), "top");
    FreePathContents(&theCount, &theBytes);

    // The pair is empty again, so it can be used for a second read.
    ASSERT_EQ(GetPathContents(u"Languages", u"top.txt", &theCount, &theBytes), nullptr);
    EXPECT_EQ(Contents(theCount, theBytes), "nested");
    FreePathContents(&theCount, &theBytes);
}

TEST(GetPathContents, BadInputTouchesNothing)
{
    TemporaryResources theResources;
    theResources.write("a.txt", "a");
    // Serves only as a pointer that is not null.
    uint8_t theByte = 0;
    struct {
        uint32_t itsCount;
        uint8_t *itsBytes;
    } theCases[] = {{1, nullptr}, {0, &theByte}, {3, &theByte}};
    for (auto &c : theCases) {
        // Works on copies, so that the values in the case are still there to compare with after
        // the refused call.
        uint32_t theCount = c.itsCount;
        uint8_t *theBytes = c.itsBytes;
        EXPECT_EQ(Text(GetPathContents(nullptr, u"a.txt", &theCount, &theBytes)),
            u"Bad input in GetPathContents()");
        EXPECT_EQ(theCount, c.itsCount);
        EXPECT_EQ(theBytes, c.itsBytes);
    }
    uint32_t theCount = 0;
    uint8_t *theBytes = nullptr;
    EXPECT_EQ(Text(GetPathContents(nullptr, u"a.txt", nullptr, &theBytes)),
        u"Bad input in GetPathContents()");
    EXPECT_EQ(Text(GetPathContents(nullptr, u"a.txt", &theCount, nullptr)),
        u"Bad input in GetPathContents()");
    EXPECT_EQ(theBytes, nullptr);
    EXPECT_EQ(theCount, 0u);
}

TEST(GetPathContents, UnreadablePathsGiveTheReadMessage)
{
    TemporaryResources theResources;
    // inner.txt exists under Folder only, so asking for it under Missing fails because of the
    // directory and not the file name.
    theResources.write("Folder/inner.txt", "x");
    const struct {
        const Char16 *itsDirectory;
        const Char16 *itsFile;
    } theCases[] = {
        {u"Folder", u"missing.txt"},  // no such file
        {nullptr, u"Folder"},  // a directory, not a file
        {nullptr, nullptr},  // the resource directory itself
        {u"Missing", u"inner.txt"},
    };
    for (auto &c : theCases) {
        uint32_t theCount = 0;
        uint8_t *theBytes = nullptr;
        EXPECT_EQ(Text(GetPathContents(c.itsDirectory, c.itsFile, &theCount, &theBytes)),
            u"Couldn't get file contents as NSData in GetPathContents()");
        EXPECT_EQ(theCount, 0u);
        EXPECT_EQ(theBytes, nullptr);
    }
}

const std::u16string kReadMessage = u"Couldn't get file contents as NSData in GetPathContents()";

// The message a reader gives for its file.
std::u16string ReadWithGetPathContents(const Char16 *aDirectory, const Char16 *aFile)
{
    uint32_t theCount = 0;
    uint8_t *theBytes = nullptr;
    std::u16string theResult = Text(GetPathContents(aDirectory, aFile, &theCount, &theBytes));
    // A refused read must leave 0 and null. Anything else is added to the message, which then no
    // longer equals the expected text.
    if (theCount != 0 || theBytes != nullptr)
        theResult += u" (and the pair is not empty)";
    FreePathContents(&theCount, &theBytes);
    return theResult;
}

// The failure is taken from the error recorder, so the message and the title of the first recorded
// error are joined with " / " into one text that a FifoReaderCase can compare.
std::u16string ReadAsTheDictionary()
{
    // Has to exist before the language is set, or the error would not be recorded.
    ErrorRecorder theRecorder;
    SetCurrentLanguage(u"xx");
    std::u16string theResult = u"(no message)";
    if (!theRecorder.errors().empty())
        theResult = theRecorder.errors()[0].itsMessage + u" / " + theRecorder.errors()[0].itsTitle;
    // With the dictionary refused, a lookup must give the placeholder and not a phrase.
    if (GetLocalizedText(u"Help") != std::u16string(u"<text not found>"))
        theResult += u" (and a phrase was found)";
    // Leaves "xx" behind, so that it is not the current language when later tests run.
    SetCurrentLanguage(u"--");
    return theResult;
}

// The FIFO is made at itsFifo, but itsRead names its path by itself, so the two must agree. For
// the GetPathContents() cases a mismatch would go unnoticed, since a missing file gives the same
// message as a refused FIFO.
struct FifoReaderCase {
    // Also becomes part of the test's name in GoogleTest, so it must be unique and made of letters
    // and digits.
    const char *itsName;
    const char *itsFifo;  // where the FIFO stands in the resource folder
    std::function<std::u16string()> itsRead;
    std::u16string itsFailure;
};

// Names the case in test listings.
void PrintTo(const FifoReaderCase &aCase, std::ostream *aStream)
{
    *aStream << aCase.itsName;
}

class FifoInPlaceOfAFile : public ::testing::TestWithParam<FifoReaderCase> { };

// Opening a FIFO for reading normally blocks until a writer opens it, and none does here. A reader
// must therefore find out that the path is no regular file without waiting on it.
TEST_P(FifoInPlaceOfAFile, IsRefusedAtOnceWithTheReadersMessage)
{
    TemporaryResources theResources;
    const fs::path theFifo = theResources.root() / GetParam().itsFifo;
    ASSERT_TRUE(MakeFifo(theFifo));
    std::u16string theFailure;
    EXPECT_TRUE(ReturnsWithoutWaitingOnFifos({theFifo}, [&] { theFailure = GetParam().itsRead(); }))
        << "hung on the FIFO";
    EXPECT_EQ(theFailure, GetParam().itsFailure);
}

INSTANTIATE_TEST_SUITE_P(Readers, FifoInPlaceOfAFile,
    ::testing::Values(
        FifoReaderCase {"Shader", "Shaders/Kesmor-Color.vs",
            [] { return ReadWithGetPathContents(u"Shaders", u"Kesmor-Color.vs"); }, kReadMessage},
        FifoReaderCase {"SoundFile", "Sounds/SilenceToPrestartMIDI.mid",
            [] { return ReadWithGetPathContents(u"Sounds", u"SilenceToPrestartMIDI.mid"); },
            kReadMessage},
        FifoReaderCase {"TopLevelFile", "top.txt",
            [] { return ReadWithGetPathContents(nullptr, u"top.txt"); }, kReadMessage},
        FifoReaderCase {"Dictionary", "Languages/Kesmor-xx.txt", ReadAsTheDictionary,
            kReadMessage + u" / Internal error in SetCurrentLanguage()"},
        FifoReaderCase {"OpenRegularFile", "any.file",
            [] {
                // Asked for inside the function, so it runs during the test, while the temporary
                // resources are in place, and not when the cases are listed.
                std::string thePath = GetResourceDirectory() + "/any.file";
                int theFile = OpenRegularFile(thePath.c_str());
                if (theFile >= 0)
                    close(theFile);
                return theFile < 0 ? std::u16string(u"refused") : u"opened";
            },
            u"refused"}),
    [](const ::testing::TestParamInfo<FifoReaderCase> &anInfo) { return anInfo.param.itsName; });

TEST(GetPathContents, EmptyFileIsRefusedWithThePointerLeftNull)
{
    TemporaryResources theResources;
    // The file exists but has no bytes, which gives a message of its own and not the one for
    // unreadable paths.
    theResources.write("empty.txt", "");
    uint32_t theCount = 0;
    uint8_t *theBytes = nullptr;
    EXPECT_EQ(Text(GetPathContents(nullptr, u"empty.txt", &theCount, &theBytes)),
        u"File contains 0 bytes in GetPathContents()");
    EXPECT_EQ(theCount, 0u);
    EXPECT_EQ(theBytes, nullptr);
}

TEST(GetPathContents, FailedAllocationLeavesThePairEmpty)
{
    TemporaryResources theResources;
    theResources.write("seven.txt", "1234567");
    // Fails only requests for 7 bytes, the length of "1234567". A buffer with one more byte for a
    // zero would ask for 8, escape the hook and fail this test.
    SetAllocationFailureHook([](std::size_t aByteCount) { return aByteCount == 7; });
    uint32_t theCount = 0;
    uint8_t *theBytes = nullptr;
    ErrorText theResult = GetPathContents(nullptr, u"seven.txt", &theCount, &theBytes);
    // Removed right after the read, so that no later request for 7 bytes is refused.
    SetAllocationFailureHook(nullptr);
    EXPECT_EQ(Text(theResult), u"Couldn't allocate buffer in GetPathContents()");
    EXPECT_EQ(theCount, 0u);
    EXPECT_EQ(theBytes, nullptr);
}

TEST(FreePathContents, IsSafeOnEmptyPairsAndNullAddresses)
{
    uint32_t theCount = 0;
    uint8_t *theBytes = nullptr;
    FreePathContents(&theCount, &theBytes);
    FreePathContents(&theCount, &theBytes);
    FreePathContents(nullptr, nullptr);
    EXPECT_EQ(theCount, 0u);
    EXPECT_EQ(theBytes, nullptr);
}

// Runs aProgram and returns what it printed.
std::string Output(const std::string &aProgram)
{
    std::string theOutput;
    // The quotes keep a path with spaces together in the shell; aProgram itself must hold no
    // single quote. If the pipe can't be opened, the result is empty.
    if (FILE *thePipe = popen(("'" + aProgram + "'").c_str(), "r")) {
        char theBuffer[512];
        size_t theCount;
        while ((theCount = fread(theBuffer, 1, sizeof theBuffer, thePipe)) > 0)
            theOutput.append(theBuffer, theCount);
        pclose(thePipe);
    }
    // Nothing is trimmed: one test compares this text whole with a path, so the probe must not
    // print a line end.
    return theOutput;
}

class ResourceDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Copied before the variable is removed, since the pointer from getenv() need not stay
        // valid after that.
        if (const char *theOld = std::getenv("KESMOR_RESOURCE_DIR"))
            itsOldValue = theOld;
        unsetenv("KESMOR_RESOURCE_DIR");
        // mkdtemp() replaces the six X in place, so the string has to be writable and holds the
        // real name only after the call.
        std::string theTemplate = (fs::temp_directory_path() / "kesmor-prefix-XXXXXX").string();
        ASSERT_NE(mkdtemp(theTemplate.data()), nullptr);
        itsPrefix = theTemplate;
    }
    void TearDown() override
    {
        if (!itsOldValue.empty())
            setenv("KESMOR_RESOURCE_DIR", itsOldValue.c_str(), 1);
        // With an error code, remove_all() doesn't throw for a file system error, so a failed
        // cleanup does not fail the test.
        std::error_code theIgnored;
        fs::remove_all(itsPrefix, theIgnored);
    }
    // The probe copied to aRelativePath under the prefix; returns its copy.
    std::string InstallProbe(const std::string &aRelativePath)
    {
        fs::path theCopy = itsPrefix / aRelativePath;
        fs::create_directories(theCopy.parent_path());
        // A real copy, so that the program runs from the new place. The parent directories are
        // made first because copy_file() does not create them.
        fs::copy_file(KESMOR_RESOURCE_DIR_PROBE, theCopy);
        return theCopy.string();
    }

    std::string itsOldValue;
    fs::path itsPrefix;
};

TEST_F(ResourceDirectory, EnvironmentVariableOverrides)
{
    // The slash at the end is dropped, so callers can append "/any.file" without doubling it.
    setenv("KESMOR_RESOURCE_DIR", "/some/where/", 1);
    EXPECT_EQ(GetResourceDirectory(), "/some/where");
}

TEST_F(ResourceDirectory, InstalledPrefixIsFoundFromTheExecutable)
{
    std::string theProbe = InstallProbe("moved/prefix/bin/resource_dir_probe");
    fs::create_directories(itsPrefix / "moved/prefix/share/kesmor");
    // Both sides are made canonical, so a ".." or a symbolic link in the printed path makes no
    // difference. canonical() throws if the path does not exist.
    EXPECT_EQ(
        fs::canonical(Output(theProbe)), fs::canonical(itsPrefix / "moved/prefix/share/kesmor"));
}

TEST_F(ResourceDirectory, BuildTreeResourcesBesideTheExecutableComeFirst)
{
    std::string theProbe = InstallProbe("build/bin/resource_dir_probe");
    // Both candidates exist, so the result shows which one is preferred and not merely which one
    // is there.
    fs::create_directories(itsPrefix / "build/bin/Resources");
    fs::create_directories(itsPrefix / "build/share/kesmor");
    EXPECT_EQ(Output(theProbe), (itsPrefix / "build/bin/Resources").string());
}

TEST_F(ResourceDirectory, TestsFindTheBuildTreeCopyWithoutTheVariable)
{
    // The tests run from build/bin, where the build copies Resources.
    fs::path theExecutable = fs::read_symlink("/proc/self/exe");
    // Asks in the test process itself, without the probe; SetUp() has already removed the
    // variable.
    EXPECT_EQ(GetResourceDirectory(), (theExecutable.parent_path() / "Resources").string());
}

}  // namespace
