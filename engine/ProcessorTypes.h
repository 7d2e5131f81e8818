#pragma once
// The table of processor types: every type id a sound may store, with its class name,
// display name, processor class and flags. Types whose class is not part of the engine
// yet keep a null factory and cannot be created.

#include <cstdint>

class PartialProcessor;

enum ProcessorClass : int32_t {
    kProcessorEffect = 0,  // takes partials in, gives partials out
    kProcessorSource = 1,  // generates partials; may head a queue without inputs
    kProcessorAdder = 2,
    kProcessorSplitter = 3,
};

// Flags bits.
enum ProcessorFlags : uint32_t {
    kProcessorHasMuteButton = 0x1,
    kProcessorCanDetach = 0x2,
    kProcessorHasPresets = 0x4,
    kProcessorIsEnvelope = 0x8,
    kProcessorFlag10 = 0x10,
    kProcessorFlag20 = 0x20,
    kProcessorHasReset = 0x40,
    kProcessorHasLiveView = 0x80,
    kProcessorFlag100 = 0x100,
};

inline constexpr uint32_t kDefaultProcessorFlags = 71;
inline constexpr int32_t kHighestProcessorType = 36;

using ProcessorFactory = PartialProcessor* (*)();

struct ProcessorTypeInfo {
    int32_t typeId;
    const char* className;
    const char* displayName;
    int32_t processorClass;
    uint32_t flags;
    ProcessorFactory factory;  // null while the class is not built
};

// The entry of a type id, or null for ids without a type (0, 34, outside 1 to 36).
const ProcessorTypeInfo* FindProcessorType(int32_t typeId);
