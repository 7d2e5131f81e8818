#pragma once
// EditingContext: what the screens that read or replace the preset being edited need of the
// main editor beyond EditorContext. The main editor implements it.

class SynthPreset;

class EditingContext {
public:
    // The working preset, as its record is kept in the owner's state.
    virtual const SynthPreset& CurrentPreset() const = 0;

protected:
    ~EditingContext() = default;
};
