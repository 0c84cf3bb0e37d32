// SPDX-License-Identifier: GPL-3.0-or-later
#include "TarvexAllocation.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>

#include <sys/mman.h>

namespace {
std::atomic<AllocationFailureHook> gFailureHook {nullptr};
}

void *TarvexAllocate(std::size_t aByteCount)
{
    // One load into a local, so the null test and the call use the same hook even if another
    // thread swaps it in between.
    AllocationFailureHook theHook = gFailureHook.load();
    if (theHook != nullptr && theHook(aByteCount))
        return nullptr;
    return std::malloc(aByteCount);
}

void TarvexFree(void *aPointer)
{
    std::free(aPointer);
}

void AdviseHugePages(void *aBytes, std::size_t aByteCount)
{
    constexpr uintptr_t kHugePage = 2u << 20;
    // Start rounds up and end rounds down: 4 MiB at address 3 MiB gives 4 to 6 MiB, one whole
    // page. A buffer covering none leaves theEnd at or below theStart.
    const uintptr_t theStart = ((uintptr_t)aBytes + kHugePage - 1) & ~(kHugePage - 1);
    const uintptr_t theEnd = ((uintptr_t)aBytes + aByteCount) & ~(kHugePage - 1);
    if (aBytes != nullptr && theEnd > theStart)
        (void)madvise((void *)theStart, theEnd - theStart, MADV_HUGEPAGE);
}

void SetAllocationFailureHook(AllocationFailureHook aHook)
{
    gFailureHook.store(aHook);
}
