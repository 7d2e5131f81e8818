/*
 * Copies a list of controllers into an array sorted by id, which can then be searched without
 * touching the list or the live settings. Each entry pairs copied settings with a referenced
 * instance, and the destructor gives those references back.
 */
#include "engine/control/VirtualControllerSnapshot.h"

#include <algorithm>

#include "synth/curves/MultiSegmentCurve.h"

VirtualControllerSettings VirtualControllerSettings::Of(const VirtualControllerInstance& instance) {
    VirtualControllerSettings settings;
    settings.type = instance.type;
    settings.trigger = instance.trigger;
    std::copy(std::begin(instance.p), std::end(instance.p), settings.p);
    settings.k = instance.k;
    // Only the pointer is copied here, so the curve still belongs to the instance.
    settings.curve = instance.curve;
    return settings;
}

VirtualControllerSnapshot::VirtualControllerSnapshot(
    const TList<VirtualControllerInstance*>& instances) {
    entries_.reserve(static_cast<size_t>(instances.CountItems()));
    for (VirtualControllerInstance* instance : instances) {
        if (instance == nullptr) continue;
        Entry entry;
        entry.id = instance->id;
        entry.settings = VirtualControllerSettings::Of(*instance);
        if (instance->curve != nullptr) {
            // Each copy has its own heap object, so the pointer taken from it stays valid while
            // curves_ grows.
            curves_.push_back(std::make_unique<MultiSegmentCurve>(*instance->curve));
            entry.settings.curve = curves_.back().get();
        }
        instance->AddReference();
        entry.instance = instance;
        entries_.push_back(entry);
    }
    // Find's binary search needs this order. Stability makes it return the earliest listed of
    // equal ids.
    std::stable_sort(entries_.begin(), entries_.end(),
                     [](const Entry& a, const Entry& b) { return a.id < b.id; });
}

VirtualControllerSnapshot::~VirtualControllerSnapshot() {
    for (const Entry& entry : entries_) entry.instance->Release();
}

const VirtualControllerSnapshot::Entry* VirtualControllerSnapshot::Find(uint32_t id) const {
    auto at = std::lower_bound(entries_.begin(), entries_.end(), id,
                               [](const Entry& entry, uint32_t key) { return entry.id < key; });
    return at != entries_.end() && at->id == id ? &*at : nullptr;
}
