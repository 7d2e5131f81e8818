/*
 * Applies edits to the noise sections of the edited set, all through EditSet, which keeps one edit
 * step around the change and the regeneration that follows it, then gives notice. An edit that
 * returns false stops there, with no regeneration and no notice, so it must leave the set as it
 * found it. A section named by its address is looked up inside the step, so its index belongs to
 * the very set being changed. FindNoiseSection and NoiseSectionValue only read and take no step of
 * their own.
 */
#include "editor/curves/noise/NoiseSectionOperations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/processors/sources/NoisePartials.h"
#include "synth/partials/NoiseSegmentEditing.h"
#include "synth/partials/Partials.h"

namespace {

// Runs the edit on the edited set in one edit step, then regenerates what the render thread
// plays from it in the same step; tells the editor and the panel afterwards.
template <typename Edit>
bool EditSet(const NoiseSectionTarget& target, Edit edit) {
    {
        auto step = target.module.Edit();
        if (!step) return false;
        Partials* set = target.EditedSet();
        if (set == nullptr || !edit(*set)) return false;
        // EditedSet returned a set, so the module is there and its pointer needs no second null
        // check.
        target.module.Module<NoisePartials>()->ReanalyzeBreakpoints(false);
    }
    if (target.changed) target.changed();
    target.module.Changed();
    return true;
}

// Compares addresses and reads nothing through section, so the pointer may belong to a section
// deleted since.
int32_t IndexIn(const Partials& set, const NoiseSegment* section) {
    if (section == nullptr) return -1;
    for (int32_t i = 0; i < set.noiseSegments.CountItems(); ++i)
        if (set.noiseSegments.ItemAt(i) == section) return i;
    return -1;
}

float FieldOf(const Partials& set, int32_t i, NoiseSectionField field) {
    switch (field) {
        case NoiseSectionField::kStart:
            return GetNoiseSegmentStart(set, i);
        case NoiseSectionField::kEnd:
            return GetNoiseSegmentEnd(set, i);
        case NoiseSectionField::kPeak:
            return GetNoiseSegmentPeak(set, i);
    }
    return 0;
}

// Text that is not a number reads as 0; infinities, NaN and numbers beyond a float are
// refused.
bool ReadNumber(const char* text, float* out) {
    // strtod stops at the first character it cannot use: 12abc reads as 12, and null or empty text
    // as 0. The bound is tested on the double, before the cast, because 1e39 is finite as a double
    // but beyond a float.
    const double n = std::strtod(text != nullptr ? text : "", nullptr);
    if (!std::isfinite(n) || std::fabs(n) > 3.0e38) return false;
    *out = static_cast<float>(n);
    return true;
}

}  // namespace

// A target without an alive function counts as alive, so then only the module decides.
Partials* NoiseSectionTarget::EditedSet() const {
    NoisePartials* noise = module.Module<NoisePartials>();
    if (noise == nullptr || (alive && !alive())) return nullptr;
    return noise->GetEditedPartials();
}

void RemoveNoiseSections(const NoiseSectionTarget& target, int32_t grabbed) {
    EditSet(target, [grabbed](Partials& set) {
        // The index grabbed counts in the set as it stands, so it is used first: removing the
        // selected sections would shift it.
        RemoveNoiseSegment(set, grabbed);
        set.RemoveSelectedNoiseSegments();
        return true;
    });
}

void RemoveSelectedNoiseSections(const NoiseSectionTarget& target) {
    EditSet(target, [](Partials& set) {
        set.RemoveSelectedNoiseSegments();
        return true;
    });
}

void ConvertSelectedNoiseSections(const NoiseSectionTarget& target, NoiseShape shape) {
    EditSet(target, [shape](Partials& set) {
        switch (shape) {
            case NoiseShape::kSinc:
                ConvertSelectedNoiseSegmentsToSinc(set);
                break;
            case NoiseShape::kRectangle:
                ConvertSelectedNoiseSegmentsToRectangle(set);
                break;
            case NoiseShape::kPink:
                ConvertSelectedNoiseSegmentsToPink(set);
                break;
            case NoiseShape::kBrown:
                ConvertSelectedNoiseSegmentsToBrown(set);
                break;
        }
        // True even when no section is selected, so regeneration and notices run either way.
        return true;
    });
}

int32_t FindNoiseSection(const NoiseSectionTarget& target, const NoiseSegment* section) {
    const Partials* set = target.EditedSet();
    return set != nullptr ? IndexIn(*set, section) : -1;
}

float NoiseSectionValue(const NoiseSectionTarget& target, const NoiseSegment* section,
                        NoiseSectionField field) {
    const Partials* set = target.EditedSet();
    const int32_t i = set != nullptr ? IndexIn(*set, section) : -1;
    return i >= 0 ? FieldOf(*set, i, field) : 0.0f;
}

bool ApplyNoiseSectionField(const NoiseSectionTarget& target, const NoiseSegment* section,
                            NoiseSectionField field, const char* text, float* shown) {
    float value = 0;
    const bool readable = ReadNumber(text, &value);
    return EditSet(target, [&](Partials& set) {
        // The section is looked up before the text is judged: with a missing section *shown stays
        // untouched, while unreadable text still yields the value kept.
        const int32_t i = IndexIn(set, section);
        if (i < 0) return false;
        if (!readable) {
            if (shown != nullptr) *shown = FieldOf(set, i, field);
            return false;
        }
        float applied = 0;
        switch (field) {
            case NoiseSectionField::kStart:
                applied = SetNoiseSegmentStart(set, i, value);
                break;
            case NoiseSectionField::kEnd:
                applied = SetNoiseSegmentEnd(set, i, value);
                break;
            case NoiseSectionField::kPeak:
                applied = SetNoiseSegmentPeak(set, i, value);
                break;
        }
        if (shown != nullptr) *shown = applied;
        return true;
    });
}

bool ApplyNoiseSectionPartialCount(const NoiseSectionTarget& target, const NoiseSegment* section,
                                   int32_t count) {
    return EditSet(target, [&](Partials& set) {
        const int32_t i = IndexIn(set, section);
        if (i < 0) return false;
        // Counts out of range are clamped, not refused: 3 becomes 10 and 9000 becomes 5000.
        set.noiseSegments.ItemAt(i)->partialCount =
            std::clamp(count, kLeastNoisePartials, kMostNoisePartials);
        return true;
    });
}
