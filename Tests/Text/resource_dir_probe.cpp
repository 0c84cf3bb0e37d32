// SPDX-License-Identifier: GPL-3.0-or-later
// Prints the resource directory this executable finds, for the tests of the
// installed and build-tree layouts.
#include "TarvexResources.h"

#include <cstdio>

int main()
{
    std::printf("%s", GetResourceDirectory().c_str());
    return 0;
}
