#pragma once
// ModulePresetStore: what the module boxes need of the stored module presets (one
// processor's own data under a name, kept per processor type): list them, apply one,
// save the current state as one, remove one. The main editor hands out its store through
// EditorContext; the boxes never see how it keeps them.
//
// Threads: called on the window's threads; the store keeps its own records consistent.

#include <cstdint>
#include <vector>

#include "base/chunks/PBuffer.h"
#include "base/strings/PString.h"

class ModulePresetStore {
public:
    struct Preset {
        PString name;
        // The processor's own data as Sound::FlattenProcessorSpecific writes it.
        PBuffer state;
    };

    // The presets stored for a processor type's display name, in the store's order.
    virtual int32_t CountPresets(const PString& processorName) = 0;
    virtual std::vector<Preset> Presets(const PString& processorName) = 0;
    // Adds the preset, or replaces one of the same names: 0, or -1 when it could not be
    // written (the caller tells the user).
    virtual int32_t SavePreset(const PString& processorName, const PString& presetName,
                               const PString& user, const PBuffer& state) = 0;
    virtual void DeletePreset(const PString& processorName, const PString& presetName) = 0;

protected:
    ~ModulePresetStore() = default;
};
