#pragma once
// Per-voice copies of the incoming sets, for effects that append a changed copy of each
// set to the voice's list (duplicates, sidebands). Entry i of a voice is the copy of the
// i-th incoming set; the copies are refilled every block, so their phases follow the
// incoming ones. Each voice starts with one prepared copy, so the usual single-set voice
// renders without allocating.

#include <cstdint>

#include "base/containers/TObjectList.h"

class Partials;

class VoiceCopies {
public:
    VoiceCopies() = default;
    VoiceCopies(const VoiceCopies&) = delete;
    VoiceCopies& operator=(const VoiceCopies&) = delete;
    ~VoiceCopies();

    // Fresh lists for count voices when reallocate is set (the owner's resize rule).
    void Resize(int32_t count, bool reallocate);
    // Deletes the voice's copies (a new note starts from fresh ones).
    void ResetVoice(int32_t voice);
    // The voice's copy at position i, refilled from source; null for a voice without a
    // record. The copy stays owned by this object.
    Partials* Refill(int32_t voice, int32_t i, const Partials& source);

    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }
    int32_t CountCopies(int32_t voice) const;

private:
    void Destroy();

    TObjectList<Partials*>* voices_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};
