/*
 * Keeps copies of partials for each voice and reuses them from note to note. Resize prepares one
 * copy per slot, Refill loads a source into the copy at an index, and ResetVoice empties a voice's
 * copies. Whether a copy holds partials decides how Refill loads it.
 */
#include "engine/processors/shared/VoiceCopies.h"

#include <algorithm>

#include "synth/partials/Partials.h"

namespace {

// Room for this many partials in a prepared copy.
constexpr int32_t kPreparedPartials = 256;

Partials* NewPreparedCopy() {
    auto* copy = new Partials();
    copy->ClearPartialsOnly();
    copy->records.Reserve(kPreparedPartials);
    copy->blocks.Reserve(Partials::BlocksFor(kPreparedPartials) * Partials::kBlockFloats);
    return copy;
}

}  // namespace

VoiceCopies::~VoiceCopies() {
    Destroy();
}

void VoiceCopies::Destroy() {
    delete[] voices_;
    voices_ = nullptr;
    capacity_ = 0;
}

void VoiceCopies::Resize(int32_t count, bool reallocate) {
    if (reallocate) {
        Destroy();
        // A count of 0 still makes one slot, though Refill returns null while the count is 0.
        int32_t slots = std::max(count, 1);
        voices_ = new TObjectList<Partials*>[slots];
        for (int32_t v = 0; v < slots; ++v) voices_[v].AddItem(NewPreparedCopy());
        capacity_ = slots;
    }
    count_ = std::max(count, 0);
}

void VoiceCopies::ResetVoice(int32_t voice) {
    // Checked against the capacity and not clamped, so a bad index cannot empty another voice's
    // copies.
    if (voices_ == nullptr || voice < 0 || voice >= capacity_) return;
    // Emptied rather than deleted, so that the next note reuses the storage.
    for (Partials* copy : voices_[voice]) copy->ClearPartialsOnly();
}

int32_t VoiceCopies::CountCopies(int32_t voice) const {
    if (voices_ == nullptr || voice < 0 || voice >= capacity_) return 0;
    return voices_[voice].CountItems();
}

Partials* VoiceCopies::Refill(int32_t voice, int32_t i, const Partials& source) {
    if (voices_ == nullptr || count_ <= 0) return nullptr;
    TObjectList<Partials*>& copies = voices_[std::clamp(voice, 0, count_ - 1)];
    Partials* copy = copies.ItemAt(i);
    // A filled copy only has its data refreshed; an empty or new one takes the full copy below.
    if (copy != nullptr && copy->GetCount() > 0) {
        source.CopyDataTo(*copy);
        return copy;
    }
    if (copy == nullptr) {
        copy = new Partials();
        // The new copy goes to the end, so indexes have to be requested in order: with one copy
        // held, i = 3 would create index 1.
        copies.AddItem(copy);
    }
    source.CopyTo(*copy, 0, 0.0f, false);
    return copy;
}
