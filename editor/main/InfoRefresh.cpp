#include "editor/main/InfoRefresh.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "base/threads/TimerManager.h"
#include "engine/sound/SoundManager.h"

namespace {

constexpr int32_t kInfoTimerId = 0x696E666F;  // 'info'

// Notes, and controllers (the sustain pedal, all notes off), change what sounds.
bool ChangesVoices(uint32_t word) {
    const uint32_t status = word & 0xF0;
    return status == 0x80 || status == 0x90 || status == 0xB0;
}

}  // namespace

// Shared with the timer's callable, which may still run once the owner has gone.
//
// Starting while the timer runs only stores the count of refreshes to come: the MIDI path
// takes no lock then. A stop and a start that meet are ordered as in Dekker's rule: the
// start stores the count before it reads whether the timer runs, the stop clears that
// before it reads the count, so at least one of them sees the other and the timer runs on.
// The transitions themselves (and their timer commands) take the lock.
struct InfoRefresh::State {
    std::mutex lock;
    TimerManager* timers = nullptr;
    timer_data* timer = nullptr;
    Refresh refresh;
    std::atomic<bool> running{false};
    std::atomic<bool> gone{false};
    std::atomic<int32_t> forced{0};  // refreshes left that go on whatever they find
    std::atomic<int64_t> refreshes{0};

    void Pass() {
        if (gone.load()) return;
        const bool changing = refresh();
        refreshes.fetch_add(1);
        int32_t left = forced.load();
        // A start meanwhile has stored a full count again: that one stands.
        if (left > 0) forced.compare_exchange_strong(left, left - 1);
        if (changing || left > 1) return;
        std::lock_guard<std::mutex> hold(lock);
        if (gone.load() || !running.load()) return;
        running.store(false);
        if (forced.load() > 0) {
            // A start came while this one decided: it may have found the timer running.
            running.store(true);
            return;
        }
        timers->DisableTimer(timer);
    }

    // Something the line shows may change: refreshing goes on, or starts within the
    // interval.
    void Start() {
        forced.store(kRefreshesAfterStart);
        // A running timer is left as it is: restarting would put its next refresh off,
        // and notes faster than the interval would keep it from ever coming.
        if (running.load()) return;
        std::lock_guard<std::mutex> hold(lock);
        if (gone.load() || running.load()) return;
        running.store(true);
        timers->RestartTimer(timer);
    }
};

InfoRefresh::InfoRefresh(TimerManager* timers, SoundManager* engine, Refresh refresh)
    : state_(std::make_shared<State>()), engine_(engine) {
    state_->timers = timers;
    state_->refresh = std::move(refresh);
    {
        // The first refresh comes at once; a stop it decides on waits here until the record
        // is known.
        std::lock_guard<std::mutex> hold(state_->lock);
        state_->running.store(true);
        state_->forced.store(kRefreshesAfterStart);
        state_->timer = timers->AddTimer(
            [state = state_](int32_t) {
                state->Pass();
                return true;
            },
            kInfoTimerId, 0, kIntervalMicroseconds, 0, false);
    }
    if (engine_ != nullptr) engine_->AddMIDIInputHook(&InfoRefresh::MIDIHook, state_.get());
}

InfoRefresh::~InfoRefresh() {
    // No hook call follows the removal.
    if (engine_ != nullptr) engine_->RemoveMIDIInputHook(&InfoRefresh::MIDIHook, state_.get());
    std::lock_guard<std::mutex> hold(state_->lock);
    state_->gone.store(true);
    state_->running.store(false);
    state_->timers->RemoveTimer(state_->timer);
}

int32_t InfoRefresh::MIDIHook(void* context, uint32_t word) {
    if (ChangesVoices(word)) static_cast<State*>(context)->Start();
    return 0;
}

void InfoRefresh::Start() {
    state_->Start();
}

bool InfoRefresh::Running() const {
    return state_->running.load();
}

int64_t InfoRefresh::CountRefreshes() const {
    return state_->refreshes.load();
}
