#pragma once
// The side record of one partial, and the registration that ties a processor to one of its
// state slots.

#include <cstdint>

inline constexpr int32_t kPartialSlotCount = 16;

struct PartialRecord {
    // Processor state kept between blocks (LFO phases, decay levels ...). Floats; a
    // processor that keeps an integer stores its bits here.
    float slots[kPartialSlotCount];
    uint8_t selected;   // non-zero: selected in an editor
    uint8_t generated;  // 1: generated from noise segments, never saved
};

struct ProcessorSlotRegistration {
    const void* processor;
    int32_t key;
    int32_t slot;  // 0 to 15
};
