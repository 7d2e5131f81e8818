#pragma once
// ParameterDescription: what a processor's MIDI-controllable parameter is, apart from its
// value: name, range, steps, default, display format and unit, help text, where it sits in
// the processor's own chunk, and how random presets and preset mutation treat it. Each
// processor type keeps one constant table of them in the order of its parameter list (its
// ProcessorLayout); the processor base makes the parameters from that table and resets,
// randomises, mutates, writes and reads them by it, and panels and mutation find it by
// type id (ProcessorParameterTable).

#include <cstdint>
#include <span>

struct ParameterDescription {
    const char* name = "";
    const char* format = "";  // display format of the value
    const char* unit = "";
    float min = 0.0f;
    float max = 0.0f;
    float step = 0.0f;
    float coarseStep = 0.0f;
    float defaultValue = 0.0f;
    const char* help = "";
    // Position among the processor's stored 'MPar' chunks.
    int32_t storedIndex = 0;
    // Older chunks hold fewer parameters: this one (and every one stored after it) is read
    // only when the chunk's parameter count is at least this; 0 when it is always there.
    int32_t storedFromCount = 0;
    // Randomize draws the value from randomLow to randomHigh, or from the whole range when
    // both are 0; it leaves the parameter alone when randomized is false.
    bool randomized = true;
    float randomLow = 0.0f;
    float randomHigh = 0.0f;
    // Preset mutation offers the parameter under this id (unique among the processor's
    // options, from 1) and moves it by up to amount x half its range; 0: it is not mutable.
    int32_t mutateId = 0;
    // Kept for the chunk only (the processor does not use it): panels show no control.
    bool storedOnly = false;
    // A timeline that only MIDI controllers drive (the processor reads it once, as a note
    // starts): its panel offers no passing-time automation.
    bool controllersOnly = false;
};

using ParameterTable = std::span<const ParameterDescription>;
