#pragma once
// Turning a written buffer into one to read from, for the record tests.

#include <cstdint>

#include "base/chunks/PBuffer.h"

// A buffer holding exactly the first count bytes of the written one (all of them by
// default), ready to read.
inline PBuffer ForReading(const PBuffer& written, int32_t count = -1) {
    PBuffer readable;
    int32_t n = count < 0 ? written.position : count;
    if (n > 0) readable.WriteBytes(written.data, n);
    readable.size = n;
    readable.position = 0;
    return readable;
}
