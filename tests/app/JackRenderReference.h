#pragma once
// A reference for the tests of the program's JACK output on a loaded machine: a minimal
// client built as the program's output is. Each cycle asks a thread of its own, made as
// the program's render thread is (real-time where the system grants it, at the same
// priority), for the next block, and plays the block it asked for the cycle before. The
// thread renders it with an engine of its own playing one held note of the test sound the
// program plays, so that a block costs it what a sounding block costs the program. Late
// counts the cycles whose block was not ready: a cycle the server gave too late for such
// a block (one that came right after a cycle it delayed) is late for both; where the
// reference missed none, a program that played a block late has only itself to blame.

#include <jack/jack.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/threads/PSemaphore.h"
#include "base/threads/PThread.h"
#include "engine/sound/SoundManager.h"

class JackRenderReference {
public:
    JackRenderReference() {
        jack_status_t status{};
        client_ = jack_client_open("vorl-render-reference", JackNoStartServer, &status);
        if (client_ == nullptr) return;
        const jack_nframes_t size = jack_get_buffer_size(client_);
        for (auto& block : blocks_) block.assign(2 * kMaxFrames, 0.0f);
        frames_.store(static_cast<int>(size));
        engine_.SetSampleRate(48000);
        engine_.CreateTestSound(1, 1);
        engine_.stereoDelayAmount.store(0.0f);
        engine_.HandleMIDIMessage(0x90u | (45u << 8) | (100u << 16), 0);
        port_ = jack_port_register(client_, "out", JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0);
        jack_on_shutdown(
            client_, [](void* self) { static_cast<JackRenderReference*>(self)->gone_.store(true); },
            this);
        // The program's render thread's priority.
        constexpr int32_t kRenderThreadPriority = 120;
        thread_ =
            std::make_unique<PThread>("RenderReference", ThreadMain, kRenderThreadPriority, this);
        if (port_ == nullptr || thread_->Resume() != 0 ||
            jack_set_process_callback(client_, Process, this) != 0 || jack_activate(client_) != 0) {
            Close();
        }
    }
    ~JackRenderReference() { Close(); }
    JackRenderReference(const JackRenderReference&) = delete;
    JackRenderReference& operator=(const JackRenderReference&) = delete;

    bool IsOpen() const { return client_ != nullptr; }
    // The server let the client go (it shut down or turned the client out).
    bool Gone() const { return gone_.load(); }
    // Cycles whose block the thread had not rendered in time, and cycles run.
    int Late() const { return late_.load(); }
    uint64_t Cycles() const { return cycles_.load(); }

private:
    static constexpr int kMaxFrames = 8192;

    void Close() {
        if (client_ != nullptr) jack_client_close(client_);
        client_ = nullptr;
        if (thread_ != nullptr) {
            stop_.store(true);
            wake_.Release(1);
            thread_->WaitForExit();
            thread_.reset();
        }
    }

    static int Process(jack_nframes_t frames, void* arg) {
        auto* self = static_cast<JackRenderReference*>(arg);
        auto* out = static_cast<float*>(jack_port_get_buffer(self->port_, frames));
        const uint64_t cycle = self->cycles_.fetch_add(1) + 1;
        const int n = static_cast<int>(std::min<jack_nframes_t>(frames, kMaxFrames));
        // The block asked for last cycle plays now, when it is there.
        const uint64_t asked = self->asked_.load();
        if (asked != 0 && self->rendered_.load() != asked) self->late_.fetch_add(1);
        const std::vector<float>& block = self->blocks_[asked % 2];
        const bool ready = self->rendered_.load() == asked;
        for (int i = 0; i < n; ++i) out[i] = ready ? block[2 * static_cast<size_t>(i)] : 0.0f;
        for (jack_nframes_t i = static_cast<jack_nframes_t>(n); i < frames; ++i) out[i] = 0.0f;
        self->frames_.store(n);
        self->asked_.store(cycle);
        self->wake_.Release(1);
        return 0;
    }

    static uint32_t ThreadMain(void* arg) {
        auto* self = static_cast<JackRenderReference*>(arg);
        uint64_t position = 0;
        for (;;) {
            self->wake_.Acquire();
            if (self->stop_.load()) return 0;
            const uint64_t asked = self->asked_.load();
            if (asked == self->rendered_.load()) continue;
            std::vector<float>& block = self->blocks_[asked % 2];
            const int n = self->frames_.load();
            self->engine_.RenderBlock(position, n, block.data());
            position += static_cast<uint64_t>(n);
            self->rendered_.store(asked);
        }
    }

    jack_client_t* client_ = nullptr;
    jack_port_t* port_ = nullptr;
    std::unique_ptr<PThread> thread_;
    PSemaphore wake_;
    SoundManager engine_{1};
    std::atomic<bool> stop_{false};
    std::atomic<bool> gone_{false};
    // Two blocks: the one playing and the one being rendered.
    std::vector<float> blocks_[2];
    std::atomic<int> frames_{0};
    // The cycle whose block was asked for last (0: none yet), and the one rendered last.
    std::atomic<uint64_t> asked_{0};
    std::atomic<uint64_t> rendered_{0};
    std::atomic<int> late_{0};
    std::atomic<uint64_t> cycles_{0};
};
