/*
 * Supplies the constant tables the preset generator draws from and the functions that read them.
 * To pick a layout from a mask, CountSetBits gives the number of candidates, NthSetBit turns an
 * index below that number into a bit, and LayoutOfBit turns the bit into a layout. Option words
 * take another path: MergeDefaults fits a stored list to the default table, and TypeOf extracts
 * the type that the tests here work on.
 */
#include "editor/context/presets/GenerationOptions.h"

#include <algorithm>
#include <bit>
#include <iterator>

#include "engine/model/ProcessorTypes.h"
#include "ui/controls/sliders/SliderFormats.h"

namespace generation {

namespace {

constexpr uint32_t kAll = kAllowed | kUsePreset | kRandomize | kCanRandomize;
constexpr uint32_t kPresetsOnly = kAllowed | kUsePreset;
constexpr float kTargetPeak = 0.85f;
constexpr float kQuietestDB = -40, kLoudestDB = 12, kFloorDB = -100;

// The position in this table is the mask bit, and kLayoutRows refers to it by number, so
// reordering entries changes what existing masks and menu rows mean. The counts must agree with
// the letters: "se", "se", "+aee" has 2 sources, 1 + 1 + 2 = 4 effects and 1 envelope. Unused
// queues are null.
const Layout kLayouts[kLayoutCount] = {
    {1, 1, 1, {"sae"}},
    {1, 2, 1, {"saee"}},
    {1, 3, 1, {"saeee"}},
    {1, 4, 1, {"saeeee"}},
    {2, 3, 1, {"se", "se", "+ae"}},
    {2, 4, 1, {"se", "se", "+aee"}},
    {2, 5, 1, {"se", "se", "+aeee"}},
    {2, 4, 1, {"see", "see", "+a"}},
    {2, 5, 1, {"see", "see", "+ae"}},
    {2, 1, 2, {"sa", "sa", "+e"}},
    {2, 2, 2, {"sa", "sa", "+ee"}},
    {2, 3, 2, {"sa", "sa", "+eee"}},
    {2, 4, 2, {"sa", "sa", "+eeee"}},
    {2, 3, 2, {"sae", "sae", "+e"}},
    {2, 4, 2, {"sae", "sae", "+ee"}},
    {2, 5, 2, {"sae", "sae", "+eee"}},
    {2, 4, 2, {"saee", "saee", "+"}},
};

}  // namespace

// The last label lacks its closing parenthesis as the program has always shown it.
const LayoutRow kLayoutRows[kLayoutRowCount] = {
    {"Simple Linear:", -1},
    {"  Src-ADSR-Proc", 0},
    {"  Src-ADSR-Proc1-Proc2", 1},
    {"  Src-ADSR-Proc1-Proc2-Proc3", 2},
    {"  Src-ADSR-Proc1-Proc2-Proc3-Proc4", 3},
    {"2 Sources, 1 ADSR:", -1},
    {"  ((Src1-Proc1)+(Src2-Proc2))-ADSR-Proc3", 4},
    {"  ((Src1-Proc1)+(Src2-Proc2))-ADSR-Proc3-Proc4", 5},
    {"  ((Src1-Proc1)+(Src2-Proc2))-ADSR-Proc3-Proc4-Proc5", 6},
    {"  ((Src1-Proc1-Proc2)+(Src2-Proc3-Proc4))-ADSR", 7},
    {"  ((Src1-Proc1-Proc2)+(Src2-Proc3-Proc4))-ADSR-Proc5", 8},
    {"2 Sources, 2 ADSRs:", -1},
    {"  ((Src1-ADSR1)+(Src2-ADSR2))-Proc", 9},
    {"  ((Src1-ADSR1)+(Src2-ADSR2))-Proc1-Proc2", 10},
    {"  ((Src1-ADSR1)+(Src2-ADSR2))-Proc1-Proc2-Proc3", 11},
    {"  ((Src1-ADSR1)+(Src2-ADSR2))-Proc1-Proc2-Proc3-Proc4", 12},
    {"  ((Src1-ADSR1-Proc1)+(Src2-ADSR2-Proc2))-Proc3", 13},
    {"  ((Src1-ADSR1-Proc1)+(Src2-ADSR2-Proc2))-Proc3-Proc4", 14},
    {"  ((Src1-ADSR1-Proc1)+(Src2-ADSR2-Proc2))-Proc3-Proc4-Proc5", 15},
    {"  ((Src1-ADSR1-Proc1-Proc2)+(Src2-ADSR2-Proc3-Proc4)", 16},
};

// A type appears once here, which MergeDefaults relies on. For example, kPresetsOnly | 5 is
// 0xC0000005. A word without kAllowed still makes its type an offered one that starts switched
// off.
const uint32_t kDefaultWords[kDefaultWordCount] = {
    kAll | 21,
    kAll | 35,
    kUsePreset | kCanRandomize | 23,
    kUsePreset | 1,
    kUsePreset | 32,
    kAll | 36,
    kAll | 4,
    kPresetsOnly | 5,
    kPresetsOnly | 6,
    kPresetsOnly | 7,
    kAll | 9,
    kAll | 10,
    kPresetsOnly | 11,
    kAll | 12,
    kAll | 13,
    kAll | 14,
    kAll | 15,
    kPresetsOnly | kRandomize | 16,
    kAll | 17,
    kAll | 18,
    kAll | 19,
    kUsePreset | kRandomize | kCanRandomize | 20,
    kAll | 22,
    kUsePreset | kCanRandomize | 24,
    kPresetsOnly | 25,
    kAll | 26,
    kUsePreset | 27,
    kAll | 28,
    kAll | 29,
    kAll | 30,
    kAll | 31,
    kUsePreset | kRandomize | kCanRandomize | 33,
};

// The range test also turns the -1 of a menu heading, or of NthSetBit on an empty mask, into null.
const Layout* LayoutOfBit(int32_t bit) {
    return bit >= 0 && bit < kLayoutCount ? &kLayouts[bit] : nullptr;
}

bool IsSourceType(int32_t type) {
    const ProcessorTypeInfo* info = FindProcessorType(type);
    return info != nullptr && info->processorClass == kProcessorSource;
}

bool IsOfferedType(int32_t type) {
    return std::any_of(std::begin(kDefaultWords), std::end(kDefaultWords),
                       [type](uint32_t word) { return TypeOf(word) == type; });
}

// Keeps the user's own flags: a stored 0x8000000C (type 12, allowed only) becomes 0x9000000C.
// Running it again changes nothing.
void MergeDefaults(TArray<int32_t>& words) {
    for (uint32_t defaultWord : kDefaultWords) {
        bool found = false;
        for (int32_t& word : words) {
            auto bits = static_cast<uint32_t>(word);
            if (TypeOf(bits) != TypeOf(defaultWord)) continue;
            // Clearing before setting lets the table withdraw the capability as well as grant it.
            bits = (bits & ~kCanRandomize) | (defaultWord & kCanRandomize);
            word = static_cast<int32_t>(bits);
            found = true;
            break;
        }
        if (!found) words.AddItem(static_cast<int32_t>(defaultWord));
    }
}

int32_t CountSetBits(uint32_t mask) {
    return std::popcount(mask);
}

// For mask 22 (bits 1, 2 and 4) and k = 1, bit 1 uses up the count and bit 2 is returned. A
// negative k, or one not below the number of set bits, gives -1.
int32_t NthSetBit(uint32_t mask, int32_t k) {
    for (int32_t bit = 0; bit < 32; ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        if (k-- == 0) return bit;
    }
    return -1;
}

float VolumeForPeak(float peak) {
    const float quietest = DecibelsToAmplitude(kQuietestDB, kFloorDB);
    const float loudest = DecibelsToAmplitude(kLoudestDB, kFloorDB);
    // Written as a negated test so that NaN is caught along with zero and negative peaks, before
    // the division.
    if (!(peak > 0.0f)) return loudest;
    // A peak of 1.7 gives 0.85 / 1.7 = 0.5; very quiet or very loud peaks stop at the limits.
    return std::clamp(kTargetPeak / peak, quietest, loudest);
}

}  // namespace generation
