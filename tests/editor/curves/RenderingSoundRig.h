#pragma once
// A sound that renders on its own thread while a test edits from the window's thread: the
// note is struck, the voice optionally takes its set in a first block before the edits
// begin (so it plays whatever the edits' timing), then a thread renders block after block
// under the sound's mutex, counting the blocks and the most partials the voice played.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <utility>
#include <vector>

#include "tests/engine/SoundRig.h"

class RenderingSoundRig {
public:
    // Without a first block the thread starts at time 0 and counts no played partials;
    // afterBlock runs on the render thread after each block.
    explicit RenderingSoundRig(SoundRig& rig, bool firstBlock = true,
                               std::function<void()> afterBlock = {})
        : rig_(rig), afterBlock_(std::move(afterBlock)) {
        rig_.Strike(60, 100);
        rig_.sound->NoteOn(0, 60, 1.0f, 0);
        uint64_t start = 0;
        if (firstBlock) {
            rig_.Render(0, 256);
            played_ = rig_.sound->CountRenderedPartials();
            start = 256;
        }
        render_ = std::thread([this, firstBlock, start] {
            std::vector<float> out(256, 0.0f);
            for (uint64_t t = start; !stop_.load(); t += 256) {
                rig_.sound->Render(t, 256, out.data());  // under the sound's mutex
                if (firstBlock)
                    played_ = std::max(played_.load(), rig_.sound->CountRenderedPartials());
                blocks_.fetch_add(1);
                if (afterBlock_) afterBlock_();
                // As a device's period would, leave the window's thread its turn at the mutex.
                std::this_thread::sleep_for(std::chrono::microseconds(50));
            }
        });
    }
    RenderingSoundRig(const RenderingSoundRig&) = delete;
    RenderingSoundRig& operator=(const RenderingSoundRig&) = delete;
    ~RenderingSoundRig() { Stop(); }

    // Waits until the thread has rendered a few blocks, then ends it.
    void Stop() {
        if (!render_.joinable()) return;
        while (blocks_.load() < 5) std::this_thread::yield();
        stop_.store(true);
        render_.join();
    }
    // The most partials the voice played in any block.
    int32_t Played() const { return played_.load(); }

private:
    SoundRig& rig_;
    std::function<void()> afterBlock_;
    std::atomic<bool> stop_{false};
    std::atomic<int> blocks_{0};
    std::atomic<int32_t> played_{0};
    std::thread render_;
};
