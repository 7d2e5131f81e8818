#include "base/strings/XorWords.h"

int32_t XorWords(int32_t* words, uint32_t value, int32_t count) {
    if (!words || count <= 0) return 0;
    auto* w = reinterpret_cast<uint32_t*>(words);
    int32_t i = 0;
    // Sixteen words per step, then the rest one by one.
    for (; i + 16 <= count; i += 16) {
        for (int32_t k = 0; k < 16; ++k) w[i + k] ^= value;
    }
    for (; i < count; ++i) w[i] ^= value;
    return count;
}
