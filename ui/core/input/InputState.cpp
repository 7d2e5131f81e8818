/*
 * Holds the process-wide modifier mask in one atomic word; the last store wins.
 */
#include "ui/core/input/InputState.h"

namespace {
std::atomic<uint32_t> gModifiers{0};
}

uint32_t GetModifierKeys() {
    return gModifiers.load();
}

void SetModifierKeys(uint32_t mask) {
    gModifiers.store(mask);
}
