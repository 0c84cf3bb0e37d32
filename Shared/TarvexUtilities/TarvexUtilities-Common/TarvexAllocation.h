// SPDX-License-Identifier: GPL-3.0-or-later
// Heap allocation for the places whose out-of-memory path is part of the
// program's behaviour, with a seam so tests can make those allocations fail.
#pragma once

#include <cstddef>

// Returns null when the allocation fails (or when the test hook says it must).
void *TarvexAllocate(std::size_t aByteCount);
void TarvexFree(void *aPointer);

// Asks the kernel for huge pages under the whole 2 MiB pages of aBytes: a
// large buffer about to be written then takes one page fault every 2 MiB
// instead of every 4 KiB. Only advice; nothing changes where it is not taken.
void AdviseHugePages(void *aBytes, std::size_t aByteCount);

// Tests only: when a hook is set, an allocation fails whenever it returns true.
typedef bool (*AllocationFailureHook)(std::size_t aByteCount);
void SetAllocationFailureHook(AllocationFailureHook aHook);
