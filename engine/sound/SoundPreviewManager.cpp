/*
 * Turns a request to play into small integer jobs: Play queues one job for the whole selection,
 * and ProcessPreviewJob, the queue's handler, expands it through QueueSelection into note and wait
 * words that come back to the same handler. Note words then go to the manager as MIDI messages,
 * while wait words call the sleeper.
 */
#include "engine/sound/SoundPreviewManager.h"

#include "base/threads/SystemTime.h"
#include "engine/sound/SoundManager.h"

namespace {

constexpr int32_t kNoteOff = 0x80;
constexpr int32_t kNoteOn = 0x90;
constexpr int32_t kWait = 0xFF;

int32_t NoteOnWord(int32_t note) {
    return kNoteOn << 16 | note << 8 | SoundPreviewManager::kVelocity;
}

}  // namespace

SoundPreviewManager::SoundPreviewManager(SoundManager* manager, Sleeper sleeper)
    : manager_(manager), sleeper_(std::move(sleeper)) {
    // Calling an empty std::function throws, so a default is put in place before the first wait.
    if (!sleeper_) sleeper_ = [](int64_t microseconds) { SleepMicroseconds(microseconds); };
    queue_.SetHandler([this](const int32_t& word) { return ProcessPreviewJob(word); });
}

SoundPreviewManager::~SoundPreviewManager() = default;

void SoundPreviewManager::SetSelection(uint8_t* mode, uint8_t* selection) {
    mode_ = mode;
    selection_ = selection;
}

void SoundPreviewManager::Play() {
    if (mode_ == nullptr) return;
    // The mode is read here, but the selection only when the job runs; a nonzero mode byte means
    // arpeggio.
    queue_.AddJob(*mode_ == kChord ? kChordJob : kArpeggioJob);
}

void SoundPreviewManager::Stop() {
    JobQueue<int32_t>::State* state = queue_.GetState();
    state->queueLock.Lock();
    state->jobs.SetCount(0);
    state->queueLock.Unlock();
    if (manager_ == nullptr) return;
    // Note-ons already sent wait in the engine's event queue: they are applied first, or
    // they would start after the release and sound on.
    manager_->ApplyQueuedEvents();
    manager_->ReleaseAllNotes(0);
}

void SoundPreviewManager::QueueSelection(bool arpeggio) {
    if (selection_ == nullptr) return;
    // Note 127 is never played.
    for (int32_t n = 0; n < kSelectionSize - 1; ++n) {
        if (selection_[n] < 1) continue;
        queue_.AddJob(NoteOnWord(n));
        if (arpeggio) queue_.AddJob(kWait << 16 | kArpeggioStepMs);
    }
}

bool SoundPreviewManager::ProcessPreviewJob(int32_t word) {
    // Must come before the decoding: -1 has 0xFF in bits 16-23 and would pass for a wait of 65535
    // ms.
    if (word == kChordJob || word == kArpeggioJob) {
        QueueSelection(word == kArpeggioJob);
        return true;
    }
    const int32_t kind = (word >> 16) & 0xFF;
    if (kind == kNoteOn || kind == kNoteOff) {
        const uint32_t status = static_cast<uint32_t>(kind);
        const uint32_t note = (static_cast<uint32_t>(word) >> 8) & 0x7F;
        const uint32_t velocity = static_cast<uint32_t>(word) & 0x7F;
        // The byte order is reversed for the engine: note 60 is queued as 0x903C64 and sent as
        // 0x643C90.
        if (manager_ != nullptr) manager_->HandleMIDIMessage(status | note << 8 | velocity << 16);
    } else if (kind == kWait) {
        sleeper_(static_cast<int64_t>(word & 0xFFFF) * 1000);
    }
    return true;
}
