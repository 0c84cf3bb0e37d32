// SPDX-License-Identifier: GPL-3.0-or-later
// Heap allocation for the places whose out-of-memory path is part of the
// program's behaviour, with a seam so tests can make those allocations fail.
#pragma once

#include <cstddef>

// Returns null when the allocation fails (or when the test hook says it must).
void *TarvexAllocate(std::size_t aByteCount);
void TarvexFree(void *aPointer);

// Tests only: when a hook is set, an allocation fails whenever it returns true.
typedef bool (*AllocationFailureHook)(std::size_t aByteCount);
void SetAllocationFailureHook(AllocationFailureHook aHook);
