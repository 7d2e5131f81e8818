/*
 * Reads a handful of level parameters for the playing voice and passes them to a kernel that
 * scales or replaces the amplitudes of each set of partials in place. The tables describe the
 * parameters and the stored settings, and the Process methods address the parameters by their
 * position in those tables, so table order and code have to change together. Levels and mode are
 * read once per call, before the loop over the sets, so the whole block uses the same values.
 */
#include "engine/processors/filters/HarmonicLevelFilters.h"

#include <iterator>

#include "engine/model/ProcessorLayout.h"
#include "engine/processors/shared/VoiceKey.h"
#include "synth/dsp/ModulationKernels.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/Partials.h"

namespace {

constexpr const char* kOctaveDescription =
    "MIDI controlled octave filter, that allows certain harmonics.\n"
    "The way it works: all harmonics (multipliers of fundamental frequency)\n"
    "are transformed down between 1 and 2. Parameters:\n"
    "\xE2\x80\xA2 [b]Level 1x (Octave)[/b]: harmonics at octave distance: 1, 2, 4, 8, 16, 32, "
    "etc\n"
    "\xE2\x80\xA2 [b]Level 3/2x[/b]: harmonics half way between 1 and 2: 3, 6, 12, 24, 48, etc\n"
    "\xE2\x80\xA2 [b]Level 5/4x, 7/4x[/b]: harmonics: 5, 7, 10, 14, 20, 28, etc\n"
    "\xE2\x80\xA2 [b]Level 9/8x, 11/8x...[/b]: harmonics: 9, 11, 13, 15, 18, 22, etc\n"
    "\xE2\x80\xA2 [b]All Other Levels[/b]: all other harmonics not belonging to previous "
    "groups\n";
constexpr const char* kSetterDescription =
    "Replace or change important harmonics in an existing signal";
constexpr const char* kEvenOddDescription =
    "MIDI controlled filter working on even and odd harmonics.\n";

// Common form of all level parameters: range 0 to 4 with a neutral default of 1. The index gives
// the storage position, and the mutation id is one higher so that ids start at 1: index 4 gets id
// 5.
constexpr ParameterDescription Level(const char* name, const char* help, int32_t index) {
    return {.name = name,
            .format = "%.3Lf",
            .unit = "",
            .min = 0.0f,
            .max = 4.0f,
            .step = 0.001f,
            .coarseStep = 0.01f,
            .defaultValue = 1.0f,
            .help = help,
            .storedIndex = index,
            .mutateId = index + 1};
}

// OctaveFilterCC::Process picks these by position, so entry 2 must stay the 5/4 and 7/4 level. The
// groups come from halving a harmonic until it lies between 1 and 2: 20 becomes 10, 5, 2.5 and
// then 1.25, which is 5/4, while 24 ends at 1.5, which is 3/2.
const ParameterDescription kOctaveLevels[] = {
    Level("Level 1x (Octave)",
          "Level of harmonics at octave distance: \n1, 2, 4, 8, 16, etc times the fundamental "
          "frequency",
          0),
    Level("Level 3/2x",
          "Level of harmonics half way between 1 and 2:\n3, 6, 12, 24, 48, etc times the "
          "fundamental frequency",
          1),
    Level("Level 5/4x, 7/4x", "Level of harmonics 5, 7, 10, 14, 20, 28, etc.", 2),
    Level("Level 9/8x, 11/8x...", "Level of harmonics 9, 11, 13, 15, 18, 22, etc", 3),
    Level("All Other Levels", "Level of all other harmonics not belonging to previous groups", 4),
};

// The position is not the harmonic number: the first eight entries are harmonics 1 to 8, but index
// 8 is the 12th and index 11 the 32nd. The last entry takes everything else. Process copies the
// values in this order into the array given to the kernel.
const ParameterDescription kSetterLevels[] = {
    Level("Level 1x", "Level of the fundamental frequency", 0),
    Level("Level 2x", "Level of the 2nd harmonics", 1),
    Level("Level 3x", "Level of the 3rd harmonics", 2),
    Level("Level 4x", "Level of the 4th harmonics", 3),
    Level("Level 5x", "Level of the 5th harmonics", 4),
    Level("Level 6x", "Level of the 6th harmonics", 5),
    Level("Level 7x", "Level of the 7th harmonics", 6),
    Level("Level 8x", "Level of the 8th harmonics", 7),
    Level("Level 12x", "Level of the 12th harmonics", 8),
    Level("Level 16x", "Level of the 16th harmonics", 9),
    Level("Level 24x", "Level of the 24th harmonics", 10),
    Level("Level 32x", "Level of the 32nd harmonics", 11),
    Level("All Other Levels", "Level of all other harmonics, and partials that are not harmonics",
          12),
};

// Process reads these by position as even, odd and other, so reordering the table would swap the
// levels.
const ParameterDescription kEvenOddLevels[] = {
    Level("Even Harmonics", "Level of even harmonics", 0),
    Level("Odd Harmonics", "Level of odd harmonics", 1),
    Level("Other Partials",
          "Level of other partials that are not integer\nmultiple of the fundamental frequency", 2),
};

// The tables and the class constants are written separately, so these checks stop the build when
// an entry is added in only one place.
static_assert(std::size(kOctaveLevels) == OctaveFilterCC::kLevelCount);
static_assert(std::size(kSetterLevels) == HarmonicsSetterCC::kLevelCount);
static_assert(std::size(kEvenOddLevels) == EvenOddHarmonicsCC::kLevelCount);
// HarmonicsSetterCC::Process hands the kernel a plain array of kLevelCount values, so the two
// counts have to agree.
static_assert(HarmonicsSetterCC::kLevelCount == kHarmonicLevelCount);

// A mode is stored as a word; anything above 0 replaces.
bool ReplaceFlag(int32_t& stored) {
    // Folds any stored word into the two known modes: 5 becomes Replace, 0 and -1 become Change.
    // Process tests for equality with Replace, so a raw 5 would otherwise act as Change. The
    // result is true for every input, so no mode word is refused.
    stored = stored > 0 ? kHarmonicLevelsReplace : kHarmonicLevelsChange;
    return true;
}

// The stored count of levels is written but not trusted: the type's own number follows it.
constexpr SettingDescription kOctaveSettings[] = {
    {.name = "Levels", .countsParameters = true},
};
// The values are the ones ReplaceFlag produces, so a mode read from storage always matches one of
// these choices.
constexpr SettingChoice kModeChoices[] = {
    {kHarmonicLevelsChange, "Change"},
    {kHarmonicLevelsReplace, "Replace"},
};
// Shared by both modal setters, which works because the mode member lives in their common base
// class. The mode stands before the level count, as in the chunk.
constexpr SettingDescription kModalSettings[] = {
    {.name = "Mode",
     .value = SettingOf(&ModalLevelSetter::mode),
     .accept = &ReplaceFlag,
     .choices = kModeChoices,
     .help = "[b]Change:[/b] the levels multiply the amplitudes of the harmonics\n"
             "[b]Replace:[/b] the levels replace the amplitudes of the harmonics"},
    {.name = "Levels", .countsParameters = true},
};

}  // namespace

const ProcessorLayout OctaveFilterCC::kLayout = {.tag = kTag,
                                                 .version = kVersion,
                                                 .parameters = kOctaveLevels,
                                                 .settings = kOctaveSettings,
                                                 .description = kOctaveDescription};

void OctaveFilterCC::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                             PartialList* in, PartialList** out) {
    // The output is the input list, changed in place; it is set first so that it is valid on the
    // early return too.
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    // The same key goes into every lookup below, so all levels of this call are evaluated for the
    // same voice.
    const uint8_t key = VoiceKey(*this, voice, false);
    OctaveLevels levels{};
    // The parameter numbers follow kOctaveLevels: 0 is the octave, 1 is 3/2, 2 covers 5/4 and 7/4,
    // 3 the odd eighths and 4 the rest.
    levels.octave = Parameter(0)->GetCurrentValue(&context, key);
    levels.fifth = Parameter(1)->GetCurrentValue(&context, key);
    levels.third = Parameter(2)->GetCurrentValue(&context, key);
    levels.ninth = Parameter(3)->GetCurrentValue(&context, key);
    levels.other = Parameter(4)->GetCurrentValue(&context, key);
    for (Partials* set : in->sets) {
        if (set != nullptr) ApplyOctaveLevels(*set, levels);
    }
}

const ProcessorLayout HarmonicsSetterCC::kLayout = {.tag = kTag,
                                                    .version = kVersion,
                                                    .parameters = kSetterLevels,
                                                    .settings = kModalSettings,
                                                    .description = kSetterDescription};

// Gathers all 13 levels first and then applies them to each set that is present; null entries in
// the list are skipped.
void HarmonicsSetterCC::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                                PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    const uint8_t key = VoiceKey(*this, voice, false);
    // A local array, so concurrent calls for different voices share no level storage and the block
    // needs no allocation.
    float levels[kLevelCount];
    for (int32_t i = 0; i < kLevelCount; ++i) {
        levels[i] = Parameter(i)->GetCurrentValue(&context, key);
    }
    // The atomic mode is loaded once, so a change made during the block cannot leave some sets
    // multiplied and others replaced.
    const bool replace = mode.load() == kHarmonicLevelsReplace;
    for (Partials* set : in->sets) {
        if (set != nullptr) ApplyHarmonicLevels(*set, replace, levels);
    }
}

const ProcessorLayout EvenOddHarmonicsCC::kLayout = {.tag = kTag,
                                                     .version = kVersion,
                                                     .parameters = kEvenOddLevels,
                                                     .settings = kModalSettings,
                                                     .description = kEvenOddDescription};

// Same path as HarmonicsSetterCC::Process, with three levels passed by value. The third is for
// partials that are not whole multiples of the fundamental, which are neither even nor odd.
void EvenOddHarmonicsCC::Process(const VoiceContext& context, int32_t voice, uint64_t, uint64_t,
                                 PartialList* in, PartialList** out) {
    if (out != nullptr) *out = in;
    if (in == nullptr) return;
    const uint8_t key = VoiceKey(*this, voice, false);
    const float even = Parameter(0)->GetCurrentValue(&context, key);
    const float odd = Parameter(1)->GetCurrentValue(&context, key);
    const float other = Parameter(2)->GetCurrentValue(&context, key);
    // Read once for the whole list, so that every set is treated in the same mode.
    const bool replace = mode.load() == kHarmonicLevelsReplace;
    for (Partials* set : in->sets) {
        if (set != nullptr) ApplyEvenOddLevels(*set, replace, even, odd, other);
    }
}
