#pragma once
// What the drawn-spectrum sources share: the per-voice records that hold each voice's own
// set and the list that hands it on, and the frequency a voice bends to.

#include <algorithm>
#include <cstdint>

#include "engine/graph/PartialProcessor.h"
#include "synth/partials/PartialList.h"
#include "synth/partials/Partials.h"

struct VoiceContext;

// Records of type V (fields note, partials, output) kept to the base resize rule; the sets
// are sized when the records are made so that rendering does not allocate.
template <typename V>
class PartialSourceVoices {
public:
    PartialSourceVoices() = default;
    PartialSourceVoices(const PartialSourceVoices&) = delete;
    PartialSourceVoices& operator=(const PartialSourceVoices&) = delete;
    ~PartialSourceVoices() { Destroy(); }

    // reserve: the partials every voice's set must hold without growing.
    void Resize(int32_t count, int32_t reserve, bool reallocate) {
        if (reallocate) {
            Destroy();
            int32_t slots = std::max(count, 1);
            records_ = new V[slots];
            for (int32_t i = 0; i < slots; ++i) {
                records_[i].partials = new Partials();
                records_[i].output = new PartialList(false);
            }
            capacity_ = slots;
        }
        count_ = std::max(count, 0);
        for (int32_t i = 0; i < capacity_; ++i) records_[i].partials->ReserveFor(reserve);
        for (int32_t i = 0; i < capacity_; ++i) {
            // Grows the list's storage once, off the audio thread.
            records_[i].output->sets.AddItem(records_[i].partials);
            records_[i].output->sets.MakeEmpty();
        }
    }
    // The record of a voice, the index clamped; null without records.
    V* Record(int32_t voice) {
        if (count_ <= 0 || records_ == nullptr) return nullptr;
        return &records_[std::clamp(voice, 0, count_ - 1)];
    }
    int32_t Count() const { return count_; }
    int32_t Capacity() const { return capacity_; }

private:
    void Destroy() {
        for (int32_t i = 0; i < capacity_; ++i) {
            delete records_[i].output;
            delete records_[i].partials;
        }
        delete[] records_;
        records_ = nullptr;
        capacity_ = 0;
        count_ = 0;
    }

    V* records_ = nullptr;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
};

// The frequency a note starts at: the glide's while the sound glides, else the note's.
float StartFrequency(const VoiceContext& context, int32_t note);
// The frequency a voice plays at pitch bend `bend` (-1..1): from the glide frequency
// during a glide, from the note moved by its own channel's bend when the voice has a
// per-note channel, otherwise from its note; the factor is not applied.
float BentVoiceFrequency(const VoiceContext& context, int32_t note, float bend);
// Starts a voice's set from the source's own partials at base frequency f, or keeps the
// running phases of a set that already plays.
void PlayOwnPartials(const Partials& source, Partials& partials, float f, float rate);
