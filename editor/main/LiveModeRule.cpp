#include "editor/main/LiveModeRule.h"

#include <utility>

#include "engine/sound/SoundManager.h"

LiveModeRule::LiveModeRule(SoundManager* engine, const int32_t* enabled,
                           std::function<void(uint32_t)> post)
    : engine_(engine), enabled_(enabled), post_(std::move(post)) {}

int32_t LiveModeRule::CountAppliedVoices() {
    if (engine_ == nullptr) return 0;
    // The engine applies MIDI at its next block; the count must see this note already. The
    // count takes the engine's lock anyway, so applying first waits no longer.
    engine_->ApplyQueuedEvents();
    // Held notes only: a released voice fading out does not keep the panels live.
    return engine_->CountSoundingVoices();
}

void LiveModeRule::NoteOn(uint32_t word) {
    if (((word >> 16) & 0x7F) == 0) {
        NoteOff(word);
        return;
    }
    if (enabled_ == nullptr || *enabled_ == 0 || live_.load()) return;
    if (leavePending_.exchange(false)) {
        // The panels are still live: the pending 'liv0' will leave them so.
        live_.store(true);
        return;
    }
    if (CountAppliedVoices() >= 1) {
        live_.store(true);
        post_(kWhatLive);
    }
}

void LiveModeRule::NoteOff(uint32_t) {
    if (enabled_ == nullptr || *enabled_ == 0 || !live_.load()) return;
    if (CountAppliedVoices() != 0) return;
    leavePending_.store(true);
    live_.store(false);
    post_(kWhatLiveOff);
}
