// SPDX-License-Identifier: GPL-3.0-or-later
// A private resource directory for one test: KESMOR_RESOURCE_DIR points at a
// fresh temporary folder while the fixture lives, and is restored afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include <unistd.h>

class TemporaryResources {
public:
    TemporaryResources()
    {
        std::string theTemplate =
            (std::filesystem::temp_directory_path() / "kesmor-text-XXXXXX").string();
        if (mkdtemp(theTemplate.data()) != nullptr)
            itsRoot = theTemplate;
        if (const char *theOld = std::getenv("KESMOR_RESOURCE_DIR"))
            itsOldValue = theOld;
        setenv("KESMOR_RESOURCE_DIR", itsRoot.c_str(), 1);
    }
    ~TemporaryResources()
    {
        if (itsOldValue)
            setenv("KESMOR_RESOURCE_DIR", itsOldValue->c_str(), 1);
        else
            unsetenv("KESMOR_RESOURCE_DIR");
        std::error_code theIgnored;
        std::filesystem::remove_all(itsRoot, theIgnored);
    }
    TemporaryResources(const TemporaryResources &) = delete;
    TemporaryResources &operator=(const TemporaryResources &) = delete;

    const std::filesystem::path &root() const { return itsRoot; }
    // The resource folder that was in force before this one.
    const std::optional<std::string> &builtResources() const { return itsOldValue; }

    // Writes aBytes to root()/aRelativePath, creating its folders.
    void write(const std::string &aRelativePath, const std::string &aBytes) const
    {
        std::filesystem::path thePath = itsRoot / std::filesystem::u8path(aRelativePath);
        std::filesystem::create_directories(thePath.parent_path());
        std::ofstream(thePath, std::ios::binary) << aBytes;
    }

private:
    std::filesystem::path itsRoot;
    std::optional<std::string> itsOldValue;
};
