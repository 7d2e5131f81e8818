/*
 * Assigns slots in the side records to (processor, key) pairs and fills those slots. The
 * registrations in the set are the only note of which slots are taken, so releasing one frees its
 * number without touching the stored values. GetProcessorSlot therefore clears a slot when it
 * hands it out again.
 */
#include "synth/partials/PartialsSlots.h"

#include "synth/curves/FreqEnvelope.h"
#include "synth/partials/PartialsLanes.h"
#include "synth/partials/PartialsModes.h"

int32_t GetProcessorSlot(Partials& set, const void* processor, int32_t key, bool* fresh) {
    if (fresh != nullptr) *fresh = false;
    uint32_t used = 0;
    for (const ProcessorSlotRegistration& r : set.slotRegistrations) {
        if (r.processor == processor && r.key == key) return r.slot;
        // One bit per taken slot: slots 0, 1 and 3 give binary 1011, and the search below then
        // picks 2.
        if (IsSlotNumber(r.slot)) used |= 1u << r.slot;
    }
    int32_t slot = 0;
    while (slot < kPartialSlotCount && (used & (1u << slot)) != 0) ++slot;
    if (slot == kPartialSlotCount) return -1;
    set.slotRegistrations.AddItem({processor, key, slot});
    ClearSlot(set, slot);
    if (fresh != nullptr) *fresh = true;
    return slot;
}

void ReleaseProcessorSlots(Partials& set, const void* processor) {
    TArray<ProcessorSlotRegistration>& list = set.slotRegistrations;
    int32_t kept = 0;
    for (int32_t i = 0; i < list.Count(); ++i) {
        ProcessorSlotRegistration r = list.Data()[i];
        if (processor == nullptr || r.processor == processor) continue;
        // Kept entries are packed to the front in their old order; kept never passes i, so no
        // unread entry is overwritten. For a null processor kept stays 0 and the list empties.
        list.Data()[kept++] = r;
    }
    list.SetCount(kept);
}

void ClearSlot(Partials& set, int32_t slot) {
    SetSlotForAll(set, slot, 0.0f);
}

void ClearAllSlots(Partials& set) {
    for (PartialRecord& r : set.records) {
        for (float& value : r.slots) value = 0.0f;
    }
}

void SetSlotForAll(Partials& set, int32_t slot, float value) {
    if (!IsSlotNumber(slot)) return;
    for (PartialRecord& r : set.records) r.slots[slot] = value;
}

void SetSlotFromEnvelope(Partials& set, int32_t slot, const FreqEnvelope& envelope) {
    if (!IsSlotNumber(slot)) return;
    const int32_t n = StoredPartialCount(set);
    for (int32_t i = 0; i < n; ++i) {
        PartialRecord* record = RecordOf(set, i);
        if (record == nullptr) return;
        float f = set.FieldOf(i, Partials::kFrequency);
        record->slots[slot] = EnvelopeAt(envelope, f, set.frequencyScale, 0.0f);
    }
}
