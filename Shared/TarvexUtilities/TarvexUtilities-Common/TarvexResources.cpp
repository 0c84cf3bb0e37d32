// SPDX-License-Identifier: GPL-3.0-or-later
// Reading resource files, and finding the resource directory.
#include "TarvexResources.h"

#include "TarvexUTF16.h"

#include "TarvexAllocation.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// stat follows symbolic links, so a link to a directory counts as one; a path that is missing or
// cannot be examined gives false.
bool IsDirectory(const std::string &aPath)
{
    struct stat theInfo;
    return stat(aPath.c_str(), &theInfo) == 0 && S_ISDIR(theInfo.st_mode);
}

std::string GetExecutableDirectory()
{
    std::vector<char> theBuffer(4096);
    for (;;) {
        ssize_t theLength = readlink("/proc/self/exe", theBuffer.data(), theBuffer.size());
        if (theLength < 0)
            return std::string();
        // readlink cuts a long path without reporting it and adds no terminating zero, so only a
        // length below the buffer's size proves the path whole: 4096 bytes in a buffer of 4096
        // lead to another try with 8192.
        if (size_t(theLength) < theBuffer.size()) {
            std::string thePath(theBuffer.data(), size_t(theLength));
            size_t theSlash = thePath.rfind('/');
            return theSlash == std::string::npos ? std::string() : thePath.substr(0, theSlash);
        }
        theBuffer.resize(theBuffer.size() * 2);  // the link was cut: try again with more room
    }
}

}  // namespace

int OpenRegularFile(const char *aPath)
{
    // Without O_NONBLOCK, opening a FIFO waits for a writer. The type is
    // checked on the open descriptor, so nothing can be swapped in between.
    int theFile = open(aPath, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (theFile < 0)
        return -1;
    struct stat theInfo;
    // The flags are fetched first so that F_SETFL takes away O_NONBLOCK alone and later reads
    // block as usual.
    int theFlags = fcntl(theFile, F_GETFL);
    if (fstat(theFile, &theInfo) != 0 || !S_ISREG(theInfo.st_mode) || theFlags < 0
        || fcntl(theFile, F_SETFL, theFlags & ~O_NONBLOCK) != 0) {
        close(theFile);
        return -1;
    }
    return theFile;
}

bool ReadRegularFile(const char *aPath, std::vector<uint8_t> *aContents, uint64_t aMaxBytes)
{
    aContents->clear();
    int theFile = OpenRegularFile(aPath);
    if (theFile < 0)
        return false;
    struct stat theInfo;
    // The cap at UINT32_MAX holds whatever the caller passes, which lets GetPathContents narrow
    // the size to 32 bits without loss.
    bool theResult = fstat(theFile, &theInfo) == 0
        && uint64_t(theInfo.st_size) <= std::min<uint64_t>(aMaxBytes, UINT32_MAX);
    if (theResult) {
        aContents->resize(size_t(theInfo.st_size));
        size_t theDone = 0;
        // read may deliver fewer bytes than asked, so each round continues at theDone. Bytes added
        // to the file after fstat are left out.
        while (theDone < aContents->size()) {
            ssize_t theCount =
                read(theFile, aContents->data() + theDone, aContents->size() - theDone);
            if (theCount < 0 && errno == EINTR)
                continue;
            if (theCount <= 0) {  // an error, or the file shrank while we read it
                theResult = false;
                break;
            }
            theDone += size_t(theCount);
        }
    }
    close(theFile);
    // A read that failed midway leaves a partly filled buffer, which must not reach the caller.
    if (!theResult)
        aContents->clear();
    return theResult;
}

std::string GetResourceDirectory()
{
    const char *theOverride = std::getenv("KESMOR_RESOURCE_DIR");
    // A variable set to the empty string counts as unset.
    if (theOverride != nullptr && theOverride[0] != 0) {
        std::string thePath(theOverride);
        // "/data//" becomes "/data", while "/" alone is kept because it names the root.
        while (thePath.size() > 1 && thePath.back() == '/')
            thePath.pop_back();
        return thePath;
    }
    std::string theExecutableDirectory = GetExecutableDirectory();
    std::string theBuildTreePath = theExecutableDirectory + "/Resources";
    if (IsDirectory(theBuildTreePath))
        return theBuildTreePath;
    // The FHS keeps the data of a program in <prefix>/games under <prefix>/share/games.
    bool theIsInGames = theExecutableDirectory.size() >= 6
        && theExecutableDirectory.compare(theExecutableDirectory.size() - 6, 6, "/games") == 0;
    // "/usr/games" gives "/usr/games/../share/games/kesmor", and "/usr/bin" gives
    // "/usr/bin/../share/kesmor". Whether that directory exists is not checked here; a wrong one
    // shows when a file in it fails to open.
    return theExecutableDirectory + (theIsInGames ? "/../share/games/kesmor" : "/../share/kesmor");
}

ErrorText GetPathContents(
    const Char16 *aDirectoryName, const Char16 *aFileName, uint32_t *aByteCount, uint8_t **aBytes)
{
    // Insisting on an empty pair keeps a buffer the caller still owns from being overwritten and
    // leaked.
    if (aByteCount == nullptr || aBytes == nullptr || *aByteCount != 0 || *aBytes != nullptr)
        return u"Bad input in GetPathContents()";

    std::string thePath = GetResourceDirectory();
    if (aDirectoryName != nullptr) {
        thePath += '/';
        thePath += UTF16toUTF8(aDirectoryName);
    }
    if (aFileName != nullptr) {
        thePath += '/';
        thePath += UTF16toUTF8(aFileName);
    }

    std::vector<uint8_t> theContents;
    if (!ReadRegularFile(thePath.c_str(), &theContents))
        return u"Couldn't get file contents as NSData in GetPathContents()";

    *aByteCount = uint32_t(theContents.size());
    // An empty file is an error, yet the pair is still 0 and null, as it was on entry.
    if (*aByteCount == 0)
        return u"File contains 0 bytes in GetPathContents()";

    *aBytes = static_cast<uint8_t *>(TarvexAllocate(*aByteCount));
    if (*aBytes == nullptr) {
        *aByteCount = 0;
        return u"Couldn't allocate buffer in GetPathContents()";
    }
    std::memcpy(*aBytes, theContents.data(), *aByteCount);
    return nullptr;
}

void FreePathContents(uint32_t *aByteCount, uint8_t **aBytes)
{
    // Either pointer may be null. The pair ends as GetPathContents demands it on entry, so it can
    // be used for another file.
    if (aByteCount != nullptr)
        *aByteCount = 0;
    if (aBytes != nullptr) {
        TarvexFree(*aBytes);
        *aBytes = nullptr;
    }
}
