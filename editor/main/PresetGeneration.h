#pragma once
// What the editor keeps of preset generation and mutation between uses: the mutation
// choices for each processor of the current sound and the amount to mutate by. The
// generation options themselves are settings (EditorSettings: "generation_layout",
// "GenID").

#include <cstdint>

#include "base/containers/TObjectList.h"
#include "base/strings/PString.h"
#include "engine/graph/ProcessorMutateOption.h"

// One processor's mutation choices, with the label the options panel shows. The mark is
// a number stored on the processor when the choice is made for it: a processor freed and
// another one made at its address carries none, so it never inherits the old one's
// choices.
struct MutationChoice : ProcessorMutateOption {
    PString label;
    int32_t mark = 0;
};

struct PresetGenerationState {
    static constexpr float kMinimumAmount = 0.01f;
    static constexpr float kMaximumAmount = 1.0f;

    // In the sound's processor order; owned.
    TObjectList<MutationChoice*> mutationChoices;
    // The fraction of their ranges that parameters move by, 1% to 100%.
    float mutationAmount = 0.1f;
    int32_t nextMark = 1;
};
