#pragma once
// One virtual controller ("automation"): a source that the engine computes from the
// passing time, read by parameter assignments with source 254. Reference counted: the
// roster holds one reference, a reader evaluating it holds another.

#include <atomic>
#include <cstdint>

#include "base/strings/PString.h"

class MIDIParameter;
class MultiSegmentCurve;

// Stored in preset files: these numbers never change.
enum VirtualControllerType : int32_t {
    kVirtualControllerUnspecified = 0,
    kVirtualControllerLFO = 1,
    kVirtualControllerSampleAndHold = 3,
    kVirtualControllerPassingTime = 4,
    kVirtualControllerMacro = 5,
    kVirtualControllerCustomEnvelope = 100,
};

enum VirtualControllerTrigger : int32_t {
    kTriggerFreeRunning = 0,
    kTriggerKeyPress = 1,
    kTriggerKeyRelease = 2,
};

struct VirtualControllerInfo {
    int32_t type;
    PString name;
};

class VirtualControllerInstance {
public:
    static constexpr int32_t kNoteCount = 128;
    static constexpr uint32_t kFirstMacroId = 10000;
    static constexpr int32_t kMacroCount = 10;

    VirtualControllerInstance();
    VirtualControllerInstance(const VirtualControllerInstance&) = delete;
    VirtualControllerInstance& operator=(const VirtualControllerInstance&) = delete;

    void AddReference() { references.fetch_add(1); }
    // Deletes the instance when the last reference goes.
    void Release();
    void ClearStartTimes();

    uint32_t id = 0;
    MIDIParameter* owner = nullptr;  // set for a controller local to one parameter
    PString name;
    int32_t trigger = kTriggerKeyPress;
    int32_t type = kVirtualControllerUnspecified;
    float p[6] = {};
    int32_t k = 0;
    int32_t reserved = 0;
    MultiSegmentCurve* curve = nullptr;  // owned; custom envelopes only
    // Microseconds of the manager's clock, per note; 0: not started. Entry 0 also holds
    // the start of a free running controller.
    std::atomic<uint64_t> startTimes[kNoteCount];
    std::atomic<int32_t> references{1};

private:
    ~VirtualControllerInstance();
};
