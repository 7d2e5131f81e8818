#pragma once
// VirtualControllerSnapshot: the virtual controllers of a roster as the render path reads
// them, without the roster's mutex. The roster builds a new one whenever its list or a
// controller's settings change and publishes it through an atomic pointer; the old one is
// retired (base/threads/SnapshotReaders.h). A snapshot copies each controller's settings
// and curve, and holds a reference to the controller itself for the note start times,
// which the note hooks keep moving.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/containers/TList.h"
#include "engine/control/VirtualControllerInstance.h"

class MultiSegmentCurve;

// What the value of a controller depends on besides the time: read from an instance, or
// copied into a snapshot.
struct VirtualControllerSettings {
    int32_t type = kVirtualControllerUnspecified;
    int32_t trigger = kTriggerKeyPress;
    float p[6] = {};
    int32_t k = 0;
    const MultiSegmentCurve* curve = nullptr;  // custom envelopes only

    static VirtualControllerSettings Of(const VirtualControllerInstance& instance);
};

class VirtualControllerSnapshot {
public:
    struct Entry {
        uint32_t id = 0;
        VirtualControllerSettings settings;
        VirtualControllerInstance* instance = nullptr;  // referenced; its start times are live
    };

    explicit VirtualControllerSnapshot(const TList<VirtualControllerInstance*>& instances);
    ~VirtualControllerSnapshot();
    VirtualControllerSnapshot(const VirtualControllerSnapshot&) = delete;
    VirtualControllerSnapshot& operator=(const VirtualControllerSnapshot&) = delete;

    // The entry of the first controller in list order with the id, or null.
    const Entry* Find(uint32_t id) const;
    int32_t Count() const { return static_cast<int32_t>(entries_.size()); }

private:
    std::vector<Entry> entries_;  // by id, list order among equal ids
    std::vector<std::unique_ptr<MultiSegmentCurve>> curves_;
};
