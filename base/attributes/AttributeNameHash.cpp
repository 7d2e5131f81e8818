/*
 * Folds a name into a 24-bit key; bytes three positions apart share a weight, so swapping them
 * changes nothing.
 */
#include "base/attributes/AttributeNameHash.h"

int32_t AttributeNameHash(const char* name) {
    if (name == nullptr) return 0;
    static constexpr uint32_t kWeights[3] = {1, 256, 65536};
    uint32_t sum = 0;
    for (int i = 0; name[i] != 0; ++i) {
        sum += static_cast<uint32_t>(static_cast<uint8_t>(name[i])) * kWeights[i % 3];
    }
    return static_cast<int32_t>(sum & 0xFFFFFFu);
}
