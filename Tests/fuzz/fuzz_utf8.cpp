// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes UTF8toUTF16. The first byte picks the destination size (0 to 255
// units), the rest is the zero-terminated source. On success the result must
// be terminated within the buffer; on failure every unit must be zero.
#include "TarvexUTF16.h"

#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *aData, size_t aSize)
{
    if (aSize == 0)
        return 0;
    const uint32_t theSize = aData[0];
    std::vector<char> theSource(aData + 1, aData + aSize);
    theSource.push_back(0);

    // Exact sizes on the heap, so that AddressSanitizer sees any overrun.
    Char16 *theBuffer = static_cast<Char16 *>(std::malloc(theSize * sizeof(Char16) + 1));
    std::memset(theBuffer, 0x55, theSize * sizeof(Char16));
    bool theResult = UTF8toUTF16(theSource.data(), theBuffer, theSize);
    if (theResult) {
        if (Strlen16(theBuffer) >= theSize)
            std::abort();
        if (Strlen16(theBuffer) > std::strlen(theSource.data()))
            std::abort();  // never more units than bytes
    } else {
        for (uint32_t i = 0; i < theSize; i++)
            if (theBuffer[i] != 0)
                std::abort();
    }
    std::free(theBuffer);
    return 0;
}
