#pragma once
// ParameterEffect: the common part of effects whose settings are all MIDI parameters made
// from one description table: the parameters themselves, defaults, randomising and
// mutation by parameter, the key a voice reads them for, and a chunk reader that takes
// either every stored parameter or none.

#include <cstdint>

#include "base/containers/TObjectList.h"
#include "engine/control/MIDIParameter.h"
#include "engine/graph/PartialProcessor.h"
#include "engine/model/ParameterDescription.h"

class ParameterEffect : public PartialProcessor {
public:
    explicit ParameterEffect(const ProcessorLayout& layout);

    void ResetToDefaults() override;
    // Every parameter to a random value of its range.
    bool Randomize() override;
    // One entry per parameter, ids from 1 in table order.
    void GetMutateOptions(PList* options) override;
    void Mutate(ProcessorMutateOption* option, float amount) override;

    int32_t CountOwnParameters() const { return parameters.CountItems(); }

protected:
    // The note a voice's parameters are read for: its note-on note, 0 without one.
    uint8_t KeyOf(int32_t voice);
    // Moves a parameter to a random value within amount x half its range of where it is.
    // Reads the parameters' 'MPar' chunks in stored order. A chunk that fails to read
    // refuses the whole set: -1, every parameter as it was and the buffer where it was.
    int32_t UnflattenAllParameters(PBuffer& buffer);
    void FlattenAllParameters(PBuffer& buffer);
};
