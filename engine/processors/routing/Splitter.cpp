/*
 * Gives each branch of a fork partials of its own, so that a change made in one branch does not
 * show in another. SetVoiceCount makes the records, Fork fills a voice's copies and output lists
 * from the current stream, and GetBranchList hands them out. Fork therefore has to run before the
 * branches are read, and without records it does nothing and the branches are null.
 */
#include "engine/processors/routing/Splitter.h"

#include <algorithm>

#include "engine/model/ProcessorLayout.h"
#include "synth/partials/PartialList.h"

namespace {

// Brings an existing copy to the source's length and refreshes every entry.
void RefreshCopy(PartialList& copy, const PartialList& source) {
    int32_t n = source.sets.CountItems();
    while (copy.sets.CountItems() > n) copy.sets.RemoveItemAt(copy.sets.CountItems() - 1);
    // With 3 source sets and 5 copied ones, the loop above drops entries 4 and 3 and this one
    // refreshes 0 to 2; with 5 and 3 it refreshes 0 to 2 and adds 3 and 4.
    for (int32_t i = 0; i < n; ++i) {
        Partials* from = source.sets.ItemAt(i);
        if (i >= copy.sets.CountItems()) {
            auto* fresh = new Partials();
            // A null source entry still gets an empty set in the copy, so that the indexes of both
            // lists stay aligned.
            if (from != nullptr) from->CopyTo(*fresh, 0, 0.0f, false);
            copy.sets.AddItem(fresh);
        } else if (from != nullptr) {
            from->CopyDataTo(*copy.sets.ItemAt(i));
        }
    }
}

PartialList* NewCopyOf(const PartialList& source) {
    // This list owns its sets, unlike the output lists made in Fork.
    auto* copy = new PartialList(true);
    RefreshCopy(*copy, source);
    return copy;
}

}  // namespace

const ProcessorLayout Splitter::kLayout = {};

Splitter::Splitter() : PartialProcessor(kLayout) {}

Splitter::~Splitter() {
    delete[] records_;
}

SplitterVoice* Splitter::VoiceRecord(int32_t voice) const {
    if (count_ <= 0) return nullptr;
    return &records_[std::clamp(voice, 0, count_ - 1)];
}

void Splitter::SetVoiceCount(int32_t count) {
    PartialProcessor::SetVoiceCount(count);
    if (NeedsNewVoiceStorage(count, capacity_)) {
        delete[] records_;
        records_ = new SplitterVoice[std::max(count, 1)];
        capacity_ = std::max(count, 0);
    }
    // Follows every request, even when the array is kept, because VoiceRecord clamps to it.
    count_ = std::max(count, 0);
}

void Splitter::ResetVoice(int32_t voice) {
    if (SplitterVoice* record = VoiceRecord(voice)) record->Clear();
    PartialProcessor::ResetVoice(voice);
}

void Splitter::Fork(int32_t voice, PartialList* current, bool isTail) {
    SplitterVoice* record = VoiceRecord(voice);
    if (record == nullptr || current == nullptr) return;
    int32_t branches = outputQueues.CountItems();
    // A tail passes its input to branch 0 and saves one copy: 3 branches need 2 copies at the tail
    // and 3 elsewhere.
    int32_t needed = isTail ? branches - 1 : branches;
    record->input = isTail ? current : nullptr;

    if (record->copies.CountItems() < needed) {
        while (record->copies.CountItems() < needed) {
            record->copies.AddItem(NewCopyOf(*current));
            record->outputs.AddItem(new PartialList(false));
        }
    } else {
        for (PartialList* copy : record->copies) RefreshCopy(*copy, *current);
    }
    for (int32_t k = 0; k < record->copies.CountItems(); ++k) {
        PartialList* output = record->outputs.ItemAt(k);
        // Rebuilt on every call, since a refresh can add or remove sets and an Adder further on
        // appends to the list it is given.
        output->sets.MakeEmpty();
        for (Partials* set : record->copies.ItemAt(k)->sets) output->sets.AddItem(set);
    }
}

PartialList* Splitter::GetBranchList(int32_t voice, int32_t k) const {
    SplitterVoice* record = VoiceRecord(voice);
    if (record == nullptr || k < 0) return nullptr;
    if (record->input == nullptr) return record->outputs.ItemAt(k);
    // With the input on branch 0 the outputs shift by one, so branch 2 reads output 1.
    return k == 0 ? record->input : record->outputs.ItemAt(k - 1);
}
