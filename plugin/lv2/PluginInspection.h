#pragma once
// What a host of the project's own (the tests, the benchmark) reads of an instance beyond
// LV2's ports: the extension data VORL_LV2_INSPECTION_URI of the plug-in's descriptor.
// Plain C types only: the caller does not link the plug-in's code. No member allocates
// or locks but watchMIDI and midiInputHooks (the engine's hook list).

#include <lv2/core/lv2.h>

#include <cstdint>

struct VorlPluginInspection {
    // False for an instance that started without its unit (SDL failed).
    bool (*hasUnit)(LV2_Handle instance);
    float (*tempo)(LV2_Handle instance);
    // Macro 0-9 of the engine's controller roster.
    float (*macro)(LV2_Handle instance, int32_t index);
    bool (*clipped)(LV2_Handle instance);
    float (*peakHold)(LV2_Handle instance, int32_t index);
    // From now on the engine's MIDI input keeps the last word it was handed.
    void (*watchMIDI)(LV2_Handle instance);
    uint32_t (*lastMIDIWord)(LV2_Handle instance);
    // The application object the instance shares, and how many instances hold it.
    const void* (*application)(LV2_Handle instance);
    int32_t (*applicationHolders)();
    // How many instances hold SDL video.
    int32_t (*videoHolders)();
    // How many hooks the engine's MIDI input runs (takes the engine's hook lock).
    int32_t (*midiInputHooks)(LV2_Handle instance);
};
