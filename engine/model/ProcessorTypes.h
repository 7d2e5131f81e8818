#pragma once
// The table of processor types: every type id a sound may store, with its class name,
// display name, processor class, flags and layout. The table is defined with the
// processor classes (engine/processors/ProcessorTypes.cpp); what the processor base and
// the sound need of it is declared here. Types whose class is not part of the engine yet
// keep a null factory and cannot be created.

#include <cstdint>

#include "engine/model/ParameterDescription.h"

class PartialProcessor;
struct ProcessorLayout;

enum ProcessorClass : int32_t {
    kProcessorEffect = 0,  // takes partials in, gives partials out
    kProcessorSource = 1,  // generates partials; may head a queue without inputs
    kProcessorAdder = 2,
    kProcessorSplitter = 3,
};

// Flags bits. Most tell the module box which buttons to show; an envelope counts toward a
// voice's running envelopes.
enum ProcessorFlags : uint32_t {
    kProcessorHasMuteButton = 0x1,
    kProcessorCanDetach = 0x2,
    kProcessorHasPresets = 0x4,
    kProcessorIsEnvelope = 0x8,
    // 0x10, 0x20 and 0x100 are carried per type as they always were; nothing reads them.
    kProcessorFlag10 = 0x10,
    kProcessorFlag20 = 0x20,
    kProcessorHasReset = 0x40,
    kProcessorHasLiveView = 0x80,
    kProcessorFlag100 = 0x100,
};

// The usual module box: mute, detach, presets and reset.
inline constexpr uint32_t kDefaultProcessorFlags =
    kProcessorHasMuteButton | kProcessorCanDetach | kProcessorHasPresets | kProcessorHasReset;
inline constexpr int32_t kHighestProcessorType = 36;
// The two routing types, which the graph edits and the workspace lays out apart from the
// others: the Adder joins queues, the Splitter feeds several.
inline constexpr int32_t kAdderType = 2;
inline constexpr int32_t kSplitterType = 3;

using ProcessorFactory = PartialProcessor* (*)();

struct ProcessorTypeInfo {
    int32_t typeId;
    const char* className;
    const char* displayName;
    ProcessorClass processorClass;
    uint32_t flags;
    ProcessorFactory factory;       // null while the class is not built
    const ProcessorLayout* layout;  // the class's layout; null while the class is not built
};

// The entry of a type id, or null for ids without a type (0, 34, outside 1 to 36).
const ProcessorTypeInfo* FindProcessorType(int32_t typeId);
// The entry whose class has this layout, or null (a processor of no type, as tests make).
const ProcessorTypeInfo* FindProcessorTypeOfLayout(const ProcessorLayout* layout);

// The parameter table of a type id; empty for ids without a type and for types without
// parameters or whose class is not built.
ParameterTable ProcessorParameterTable(int32_t typeId);
