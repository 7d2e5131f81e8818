#pragma once
// One controller assignment of a MIDI parameter: a source, mapped through a transfer
// curve into [min, max], that replaces or adds to the running value.

#include <cstdint>

#include "synth/curves/MultiSegmentCurve.h"

struct MIDIControllerInfo {
    static constexpr int8_t kAdd = 0;
    static constexpr int8_t kReplace = 1;

    uint8_t source = 0;  // see MIDIControllerSource
    int8_t disabled = 0;
    int8_t mode = kAdd;
    uint32_t controllerId = 0;  // the virtual controller of source 254
    float min = 0.0f;           // output for source value 0 (after the curve)
    float max = 127.0f;         // output for source value 1
    MultiSegmentCurve curve;    // not used for source 254
    // Names the assignment while the list around it changes (a rebuilt pop-up, an add on
    // another thread): given by the parameter that adds or reads it, unique in the process, never
    // stored.
    uint32_t key = 0;
};
