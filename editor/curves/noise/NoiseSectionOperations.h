#pragma once
// Operations on the noise sections of a noise module's edited set, as the noise editor's
// menus and section dialog offer them: removing sections, converting the selected ones to
// another shape, and setting a section's ends, peak and partial count from typed values.
// Each one changes the set in one edit step of the module's handle (the sound's mutex held),
// regenerates the set's noise partials and the timeline's data in it, and then tells the
// editor, whose preview is stale and whose scales may have moved, and the panel.
//
// A dialog outlives the pointer press that opened it, so the typed-value operations name
// their section by the section itself and look it up again each time: a section removed
// meanwhile, or one of another breakpoint's set, is no longer edited.

#include <cstdint>
#include <functional>

#include "editor/context/ModuleHandle.h"

class NoiseSegment;
class Partials;

struct NoiseSectionTarget {
    // The noise module (a NoisePartials); once it is detached nothing is edited.
    ModuleHandle module;
    // Run after every change, outside the lock.
    std::function<void()> changed;
    // When set and false, the target is gone (its editor deleted, or showing another
    // module): nothing is edited.
    std::function<bool()> alive;

    // The module's edited set; null without a module, outside its timeline, or once the
    // module or the target is gone.
    Partials* EditedSet() const;
};

enum class NoiseShape : int32_t { kSinc, kRectangle, kPink, kBrown };

// The section `grabbed` goes, then every selected one.
void RemoveNoiseSections(const NoiseSectionTarget& target, int32_t grabbed);
void RemoveSelectedNoiseSections(const NoiseSectionTarget& target);
// Each selected section once.
void ConvertSelectedNoiseSections(const NoiseSectionTarget& target, NoiseShape shape);

// The index of the section in the edited set, -1 when it is not there.
int32_t FindNoiseSection(const NoiseSectionTarget& target, const NoiseSegment* section);

enum class NoiseSectionField : int32_t { kStart, kEnd, kPeak };
// What the field shows for the section (0 when it is gone).
float NoiseSectionValue(const NoiseSectionTarget& target, const NoiseSegment* section,
                        NoiseSectionField field);
// Reads the text as a number (text that is no number reads as 0) and sets the field:
// a start at or above the end, or an end at or below the start, is refused and leaves the
// old value; a peak is at least 0.001. *shown receives what the field shows afterwards.
// False, with nothing changed, when the section is gone or the text reads as an infinity
// or NaN.
bool ApplyNoiseSectionField(const NoiseSectionTarget& target, const NoiseSegment* section,
                            NoiseSectionField field, const char* text, float* shown);
// Partial counts run from 10 to 5000. False when the section is gone.
bool ApplyNoiseSectionPartialCount(const NoiseSectionTarget& target, const NoiseSegment* section,
                                   int32_t count);

constexpr int32_t kLeastNoisePartials = 10;
constexpr int32_t kMostNoisePartials = 5000;
