// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexAllocation.h"

#include <atomic>
#include <cstdlib>

namespace {
std::atomic<AllocationFailureHook> gFailureHook {nullptr};
}

void *TarvexAllocate(std::size_t aByteCount)
{
    AllocationFailureHook theHook = gFailureHook.load();
    if (theHook != nullptr && theHook(aByteCount))
        return nullptr;
    return std::malloc(aByteCount);
}

void TarvexFree(void *aPointer)
{
    std::free(aPointer);
}

void SetAllocationFailureHook(AllocationFailureHook aHook)
{
    gFailureHook.store(aHook);
}
