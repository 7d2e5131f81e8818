// The device side of the manager (fill callbacks on the device thread) and the render
// side (the render thread and its handshake).

#include <algorithm>
#include <cstring>
#include <thread>

#include "app/AudioDeviceManager.h"
#include "base/files/DebugLog.h"
#include "base/threads/PSemaphore.h"
#include "base/threads/PThread.h"
#include "base/threads/SystemTime.h"
#include "platform/Thread.h"
#include "synth/bank/SharedTables.h"

namespace {

constexpr int32_t kRenderThreadPriority = 120;
// Fill levels, in blocks, at which the callbacks start discarding.
constexpr int kDropHighBlocks = 10;
constexpr int kASIOLowBlocks = 5;
constexpr int kInterleavedLowBlocks = 3;
// Callbacks between two discards at those levels.
constexpr int kDropHighEvery = 2;
constexpr int kDropLowEvery = 20;

// Said once per process: a render thread without real-time scheduling is what makes
// blocks late on a busy machine.
std::atomic<bool> gRealtimeRefusalLogged{false};

}  // namespace

void AudioDeviceManager::SetBlockSizeFor(int frames) {
    int32_t block = std::min<int32_t>(frames, kMaxBlockFrames);
    if (block_size_.load() == block) return;
    block_size_.store(block);
    // Blocks asked for at the old size no longer match what the device counts.
    fifo_.ForgetRequests();
    if (api_code_.load() == kAudioApiASIO && !join_fade_set_.load()) {
        const int fade = std::min<int32_t>(kJoinFadeFrames, block / 2);
        if (fade != fifo_.GetJoinFade()) fifo_.SetJoinFade(fade);
    }
    cushion_units_.store(0);
    cushion_given_.store(0);
}

int AudioDeviceManager::UnitsFor(int frames) const {
    int32_t block = std::max<int32_t>(block_size_.load(), 1);
    return std::max<int>(1, (frames + block - 1) / block);
}

bool AudioDeviceManager::ShouldDiscard(int fill_frames, int frames, int lower_blocks) {
    const int64_t fill = fill_frames;
    const int64_t block = frames;
    int every = 0;
    if (fill >= kDropHighBlocks * block) {
        every = kDropHighEvery;
    } else if (fill >= lower_blocks * block) {
        every = kDropLowEvery;
    } else {
        return false;
    }
    if (++drop_counter_ <= every) return false;
    drop_counter_ = 0;
    return true;
}

void AudioDeviceManager::SetJoinFade(int32_t frames) {
    join_fade_set_.store(true);
    fifo_.SetJoinFade(frames);
}

int AudioDeviceManager::CushionBlocks() const {
    const int64_t block = std::max<int32_t>(block_size_.load(), 1);
    int64_t frames = cushion_frames_.load();
    if (frames < 0) {
        if (api_code_.load() == kAudioApiASIO) return kJackCushionBlocks;
        frames = kRenderCushionFrames;
    }
    if (frames <= 0) return 0;
    // A cushion a little above a whole block is not worth another block of latency.
    const int64_t wanted = std::max<int64_t>((frames + block / 2) / block, 1);
    return static_cast<int>(std::min<int64_t>(wanted, kMaxCushionBlocks));
}

void AudioDeviceManager::RequestBlocks(int frames, int lower_blocks) {
    int units = UnitsFor(frames);
    const int cushion = CushionBlocks();
    const int given = cushion_units_.load();
    if (cushion > given) {
        units += cushion - given;
        cushion_units_.store(cushion);
        cushion_given_.store(cushion * block_size_.load());
    }
    // Told before the release, in one request: the render thread may answer before this
    // callback reads, and a read that falls short of the cushion misses no frame that was
    // due.
    fifo_.RequestFrames(units * block_size_.load());
    next_request_position_.fetch_add(
        static_cast<uint64_t>(units) *
        static_cast<uint64_t>(std::max<int32_t>(block_size_.load(), 0)));
    render_semaphore_->Release(units);
    // The cushion lies below the over-full rule's levels, which count from above it.
    const int fill = fifo_.GetFillFrames() - cushion_given_.load();
    if (ShouldDiscard(fill, frames, lower_blocks)) {
        fifo_.DiscardWithCrossfade(frames);
    }
}

void AudioDeviceManager::InterleavedCallback(int16_t* buffer, int frames) {
    if (!buffer || frames <= 0) return;
    const size_t bytes = static_cast<size_t>(frames) * 4;
    AudioDeviceManager* m = Current();
    if (!m) {
        std::memset(buffer, 0, bytes);
        return;
    }
    // The render thread's next block follows the device's request.
    m->SetBlockSizeFor(frames);
    if (m->muted_.load()) {
        std::memset(buffer, 0, bytes);
        return;
    }
    m->RequestBlocks(frames, kInterleavedLowBlocks);
    int got = 0;
    m->fifo_.ReadInt16Interleaved(buffer, frames, &got);
    if (got < frames) std::memset(buffer + 2 * got, 0, static_cast<size_t>(frames - got) * 4);
}

int AudioDeviceManager::ASIOCallback(float** /*inputs*/, float** outputs, int /*input_count*/,
                                     int output_count, int frames, int /*position*/) {
    AudioDeviceManager* m = Current();
    if (!m || m->asio_stopping_.load()) return 0;
    if (!outputs || output_count < 2 || !outputs[0] || !outputs[1] || frames <= 0) return 0;
    // The render thread's next block is the size of this cycle, which the server may change.
    const int32_t before = m->last_cycle_frames_.exchange(frames);
    m->SetBlockSizeFor(frames);
    float* left = outputs[0];
    float* right = outputs[1];
    if (m->muted_.load()) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return 0;
    }
    bool wake = false;
    if (m->IdleCycle(frames, &wake)) {
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return 0;
    }
    if (before > frames) {
        // The block rendered for this cycle at the old, longer size holds the frames of
        // several cycles now: played out, they would stay ahead of every later block, and
        // each note would sound that much later. This cycle keeps its own frames; the rest
        // goes, crossfaded (the notes they started sound on).
        const int excess = m->fifo_.GetFillFrames() - frames;
        if (excess > 0) m->fifo_.DiscardWithCrossfade(excess);
    }
    m->RequestBlocks(frames, kASIOLowBlocks);
    if (wake) {
        // As a first callback: the blocks asked for arrive for the next cycles, and a read
        // now would only find them missing and fade the first of them in.
        std::fill(left, left + frames, 0.0f);
        std::fill(right, right + frames, 0.0f);
        return 0;
    }
    int got = 0;
    m->fifo_.ReadPlanar(left, right, frames, &got);
    std::fill(left + got, left + frames, 0.0f);
    std::fill(right + got, right + frames, 0.0f);
    return 0;
}

void AudioDeviceManager::SetIdleWatch(IdleWatchFunction watch, void* context) {
    idle_watch_.store(nullptr);
    // A callback may be inside the old watch: it finishes before its context goes.
    while (idle_calls_.load() != 0) std::this_thread::yield();
    idle_context_.store(context);
    idle_watch_.store(watch);
}

void AudioDeviceManager::NoteBlockWritten(int frames, bool silent, uint64_t activity) {
    if (!silent) {
        silent_run_frames_.store(0);
        return;
    }
    quiet_activity_.store(activity);
    silent_run_frames_.fetch_add(std::max(frames, 0));
}

bool AudioDeviceManager::ReadyToIdle() {
    // Every frame asked for has been written, and all the FIFO holds, the frames held
    // back included, is silence.
    if (fifo_.GetOwedFrames() != 0) return false;
    const int64_t held = static_cast<int64_t>(fifo_.GetFillFrames()) + fifo_.GetJoinFade();
    return silent_run_frames_.load() >= std::max<int64_t>(held, 1);
}

bool AudioDeviceManager::IdleCycle(int frames, bool* wake) {
    *wake = false;
    idle_calls_.fetch_add(1);
    IdleWatchFunction watch = idle_watch_.load();
    if (watch == nullptr || (!idle_.load() && !ReadyToIdle())) {
        idle_calls_.fetch_sub(1);
        return false;
    }
    // Where the next block would start if the stream started again now.
    const uint64_t next = next_request_position_.load() - IdleRewind();
    const bool render = watch(idle_context_.load(), quiet_activity_.load(), next);
    idle_calls_.fetch_sub(1);
    if (render) {
        if (idle_.load()) {
            WakeFromIdle();
            *wake = true;
        }
        return false;
    }
    if (!idle_.load()) {
        // Only silence is dropped; the frames held back are silence too. The next cycle
        // would have played the first of them: a stream started again goes back as far.
        const int fill = fifo_.GetFillFrames();
        fifo_.DiscardWithCrossfade(fill, 0);
        idle_rewind_ = static_cast<uint64_t>(std::max(fill - frames, 0));
        idle_frames_ = 0;
        idle_.store(true);
    }
    next_request_position_.fetch_add(static_cast<uint64_t>(frames));
    idle_skip_frames_.fetch_add(static_cast<uint64_t>(frames));
    idle_frames_ += static_cast<uint64_t>(frames);
    return true;
}

uint64_t AudioDeviceManager::CycleBlockPosition() const {
    // A cycle that wakes the output asks for its block where the rewind puts it.
    return next_request_position_.load() - (idle_.load() ? IdleRewind() : 0);
}

uint64_t AudioDeviceManager::IdleRewind() const {
    // What the FIFO held beyond the idle cycle's own block when the silence began, so
    // that the stream plays each position as long after its cycle as before it; never
    // further back than the idle cycles went, which would render frames a second time.
    return std::min(idle_frames_, idle_rewind_);
}

void AudioDeviceManager::WakeFromIdle() {
    const uint64_t rewind = IdleRewind();
    next_request_position_.fetch_sub(rewind);
    idle_skip_frames_.fetch_sub(rewind);
    idle_frames_ = 0;
    silent_run_frames_.store(0);
    // The cushion is asked for anew, as by a first callback.
    fifo_.ForgetRequests();
    cushion_units_.store(0);
    idle_.store(false);
}

int AudioDeviceManager::SkipLateFrames(uint64_t* position, int frames) {
    if (frames <= 0) return 0;
    const int late = fifo_.TakeStaleFrames(frames);
    if (position) *position += static_cast<uint64_t>(late);
    return frames - late;
}

uint32_t AudioDeviceManager::RenderThreadMain(void* manager) {
    auto* m = static_cast<AudioDeviceManager*>(manager);
    // Denormal partial amplitudes would otherwise slow every block down.
    SetRenderThreadFloatMode();
    if (!platform::CurrentThreadIsRealtime() && !gRealtimeRefusalLogged.exchange(true)) {
        DebugLog(0, nullptr, 0,
                 "Audio render thread: the system refused real-time scheduling (this user has "
                 "no real-time limit; Debian's JACK set-up grants one to the group 'audio'), "
                 "so blocks may come late on a busy machine");
    }
    return static_cast<uint32_t>(m->render_entry_(m->render_argument_));
}

int AudioDeviceManager::StartRenderThread(RenderThreadEntry entry, void* argument) {
    if (!entry || render_thread_) return kThreadFailed;
    render_entry_ = entry;
    render_argument_ = argument ? argument : this;
    render_stop_.store(false);
    render_thread_ =
        std::make_unique<PThread>("AudioRenderer", RenderThreadMain, kRenderThreadPriority, this);
    int32_t result = render_thread_->Resume();
    if (result != 0) render_thread_.reset();
    return result;
}

void AudioDeviceManager::StopRenderThread() {
    render_stop_.store(true);
    wake_units_.fetch_add(1);
    render_semaphore_->Release(1);
    if (render_thread_) {
        render_thread_->WaitForExit();
        render_thread_.reset();
    }
}

bool AudioDeviceManager::WaitForBlock(uint64_t* position, int* frames) {
    if (render_stop_.load()) return false;
    for (;;) {
        render_semaphore_->Acquire();
        // A unit that only woke a thread to stop asks for no block; one left over from
        // an earlier stop must not make this thread render a block nobody asked for.
        int32_t wake = wake_units_.load();
        while (wake > 0 && !wake_units_.compare_exchange_weak(wake, wake - 1)) {
        }
        if (wake <= 0 || render_stop_.load()) break;
    }
    if (const int64_t delay = block_delay_us_.exchange(0); delay > 0) SleepMicroseconds(delay);
    if (const int32_t cycles = block_hold_cycles_.exchange(0); cycles > 0) {
        // Each cycle that finds no block counts its frames late once its read is done.
        const int64_t until =
            fifo_.CountLateFrames() + int64_t{cycles} * std::max<int32_t>(block_size_.load(), 1);
        while (fifo_.CountLateFrames() < until && !render_stop_.load()) SleepMicroseconds(100);
    }
    const int32_t block = block_size_.load();
    // The frames the device played as idle silence meanwhile.
    render_position_ += idle_skip_frames_.exchange(0);
    if (position) *position = render_position_;
    if (frames) *frames = block;
    render_position_ += static_cast<uint64_t>(std::max<int32_t>(block, 0));
    return !render_stop_.load();
}
