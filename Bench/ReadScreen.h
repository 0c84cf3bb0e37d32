// SPDX-License-Identifier: GPL-3.0-or-later
// A square of the virtual display's screen, read through ImageMagick, for
// the window measurements that compare what two windows show.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

// aSide × aSide pixels from (aLeft, 0), top row first, 3 (RGB) or 4 (RGBA)
// bytes a pixel; all zero when the screen could not be read.
inline std::vector<uint8_t> ReadScreen(int aLeft, int aSide, int aChannels)
{
    const std::string theFile = "/tmp/kesmor-screen-" + std::to_string(getpid()) + ".raw";
    char theCommand[256];
    std::snprintf(theCommand, sizeof theCommand,
        "import -window root -crop %dx%d+%d+0 -depth 8 %s:%s", aSide, aSide, aLeft,
        aChannels == 4 ? "rgba" : "rgb", theFile.c_str());
    std::vector<uint8_t> thePixels((size_t)aSide * aSide * (size_t)aChannels, 0);
    if (std::system(theCommand) == 0) {
        FILE *theStream = std::fopen(theFile.c_str(), "rb");
        if (theStream != nullptr) {
            if (std::fread(thePixels.data(), 1, thePixels.size(), theStream) != thePixels.size())
                std::fprintf(stderr, "short screen read\n");
            std::fclose(theStream);
        }
        std::remove(theFile.c_str());
    }
    return thePixels;
}
