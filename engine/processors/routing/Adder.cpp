/*
 * Joins several streams into one per voice by gathering list pointers and appending sets.
 * BeginBlock empties a voice's inputs, CollectInput adds to them and Process joins them, so
 * collecting has to fall between the other two. The gathered lists are borrowed; only the array
 * that holds the pointers is owned here.
 */
#include "engine/processors/routing/Adder.h"

#include <algorithm>

#include "engine/model/ProcessorLayout.h"
#include "synth/partials/PartialList.h"

const ProcessorLayout Adder::kLayout = {};

Adder::Adder() : PartialProcessor(kLayout) {}

Adder::~Adder() {
    delete[] collected_;
}

TList<PartialList*>* Adder::Collected(int32_t voice) const {
    if (count_ <= 0) return nullptr;
    // An index out of range lands on the nearest voice: with a count of 4, voice 7 uses slot 3.
    return &collected_[std::clamp(voice, 0, count_ - 1)];
}

void Adder::BeginBlock(int32_t voice) {
    PartialProcessor::BeginBlock(voice);
    if (TList<PartialList*>* inputs = Collected(voice)) inputs->MakeEmpty();
}

void Adder::Process(const VoiceContext&, int32_t voice, uint64_t, uint64_t, PartialList*,
                    PartialList** out) {
    TList<PartialList*>* inputs = Collected(voice);
    PartialList* first = inputs != nullptr ? inputs->FirstItem() : nullptr;
    if (out != nullptr) *out = first;
    if (first == nullptr) return;
    for (int32_t i = 1; i < inputs->CountItems(); ++i) {
        PartialList* more = inputs->ItemAt(i);
        // A first list collected twice must be skipped, or the loop below would append to the list
        // it is walking.
        if (more == nullptr || more == first) continue;
        // This changes the first list itself, and the inputs stay collected, so a second Process
        // in one block would append the same sets again.
        for (Partials* set : more->sets) first->sets.AddItem(set);
    }
}

void Adder::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    if (NeedsNewVoiceStorage(count, capacity_)) {
        delete[] collected_;
        collected_ = new TList<PartialList*>[std::max(count, 1)];
        capacity_ = std::max(count, 0);
    }
    count_ = std::max(count, 0);
}

void Adder::ResetVoice(int32_t voice) {
    if (TList<PartialList*>* inputs = Collected(voice)) inputs->MakeEmpty();
    PartialProcessor::ResetVoice(voice);
}

void Adder::CollectInput(int32_t voice, PartialList* list) {
    if (TList<PartialList*>* inputs = Collected(voice)) inputs->AddItem(list);
}

int32_t Adder::CountCollected(int32_t voice) const {
    TList<PartialList*>* inputs = Collected(voice);
    return inputs != nullptr ? inputs->CountItems() : 0;
}
