#pragma once
// What the preset generator chooses from: the graph layouts (one bit each of the layout
// mask), and one option word per processor type saying whether the type may be used and
// how a new processor of it is set up (a random module preset, randomised parameters).
//
// Option word: bits 0-15 the processor type id; bit 28 the type can randomise its
// parameters (always the default table's); bit 29 randomise; bit 30 use a module preset;
// bit 31 allowed in generated presets.

#include <cstdint>

#include "base/containers/TArray.h"

namespace generation {

constexpr uint32_t kTypeMask = 0xFFFF;
constexpr uint32_t kCanRandomize = 1u << 28;
constexpr uint32_t kRandomize = 1u << 29;
constexpr uint32_t kUsePreset = 1u << 30;
constexpr uint32_t kAllowed = 1u << 31;

constexpr int32_t kEnvelopeType = 4;
constexpr int32_t kLayoutCount = 17;

inline int32_t TypeOf(uint32_t word) {
    return static_cast<int32_t>(word & kTypeMask);
}

// One graph layout. Each queue is spelled head to tail: 's' a source, 'a' an envelope,
// 'e' an effect, '+' the Adder that sums the queues before it. Slots of one kind are
// filled in the order they are spelled.
struct Layout {
    int32_t sources;
    int32_t effects;
    int32_t envelopes;
    const char* queues[3];
};

// The layout of a mask bit; null outside 0 to kLayoutCount - 1.
const Layout* LayoutOfBit(int32_t bit);

// A row of the layout menu: a heading (bit -1) or a layout.
struct LayoutRow {
    const char* label;
    int32_t bit;
};
constexpr int32_t kLayoutRowCount = 20;
extern const LayoutRow kLayoutRows[kLayoutRowCount];

// The option words a fresh program starts with, one per type the generator offers.
constexpr int32_t kDefaultWordCount = 32;
extern const uint32_t kDefaultWords[kDefaultWordCount];

bool IsSourceType(int32_t type);
// One of the default table's types: stored words of any other type (a routing type, an
// unknown id) are never used.
bool IsOfferedType(int32_t type);

// Brings stored words up to the default table: each type's capability bit taken from the
// table, the types the words lack appended with their default words.
void MergeDefaults(TArray<int32_t>& words);

// The k-th set bit of the mask counted from bit 0, or -1.
int32_t NthSetBit(uint32_t mask, int32_t k);
int32_t CountSetBits(uint32_t mask);

// The preset volume that brings a measured peak to 0.85, between -40 dB and +12 dB; a
// silent sound gets the top.
float VolumeForPeak(float peak);

}  // namespace generation
