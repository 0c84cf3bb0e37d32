// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds the random utilities a fixed script of generator values for as long
// as it lives (cycling through the script), then restores random().
#pragma once

#include "TarvexRandom.h"

#include <cstddef>
#include <vector>

class RandomScript {
public:
    explicit RandomScript(std::vector<long> aValues)
    {
        Values() = std::move(aValues);
        Index() = 0;
        SetRandomSourceForTesting(&Next);
    }
    ~RandomScript() { SetRandomSourceForTesting(nullptr); }

    static std::size_t DrawCount() { return Index(); }

private:
    static std::vector<long> &Values()
    {
        static std::vector<long> theValues;
        return theValues;
    }
    static std::size_t &Index()
    {
        static std::size_t theIndex;
        return theIndex;
    }
    static long Next()
    {
        const std::vector<long> &v = Values();
        return v.empty() ? 0 : v[Index()++ % v.size()];
    }
};
