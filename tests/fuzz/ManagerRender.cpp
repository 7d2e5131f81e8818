// libFuzzer target: arbitrary bytes as a whole state, loaded into a sound manager whose
// voices render on four threads while its render thread goes on asking for blocks, as a
// host's audio thread does during a load; then every stored channel plays notes. Every
// rendered sample must be a number. One manager and its render thread serve the whole
// run; before each input the manager loads the state a new one writes.

#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/sound/SoundManager.h"
#include "tests/fuzz/EngineChunks.h"
#include "tests/fuzz/RoundTrip.h"

namespace {

constexpr int32_t kBlock = 128;
constexpr int32_t kRenderThreads = 4;

// The render thread: renders the blocks asked for, one after another. It lives as long
// as the process, as its manager does: it is never joined.
class Renderer {
public:
    explicit Renderer(SoundManager& manager) : manager_(manager), block_(2 * kBlock) {
        thread_ = std::thread([this] { Run(); });
    }

    void Ask(int32_t blocks) {
        std::lock_guard<std::mutex> hold(lock_);
        asked_ += blocks;
        wake_.notify_all();
    }
    void Wait() {
        std::unique_lock<std::mutex> hold(lock_);
        done_.wait(hold, [this] { return rendered_ == asked_; });
    }

private:
    void Run() {
        for (;;) {
            {
                std::unique_lock<std::mutex> hold(lock_);
                wake_.wait(hold, [this] { return rendered_ < asked_; });
            }
            manager_.RenderBlock(position_, kBlock, block_.data());
            position_ += kBlock;
            for (float sample : block_) {
                if (std::isnan(sample)) fuzzchunks::Broken("a loaded state renders no number");
            }
            std::lock_guard<std::mutex> hold(lock_);
            ++rendered_;
            done_.notify_all();
        }
    }

    SoundManager& manager_;
    std::vector<float> block_;
    uint64_t position_ = 0;
    std::mutex lock_;
    std::condition_variable wake_;
    std::condition_variable done_;
    int64_t asked_ = 0;
    int64_t rendered_ = 0;
    std::thread thread_;
};

struct Engine {
    Engine() : manager(kRenderThreads) {
        fuzzchunks::PrepareEngine();
        manager.SetSampleRate(48000);
        manager.Flatten(fresh);
        renderer = new Renderer(manager);
    }
    void Reset() {
        manager.ReleaseAllNotes(0);
        PBuffer in = fuzzchunks::View(fresh.data, static_cast<size_t>(fresh.position));
        if (manager.Unflatten(in) != 0) fuzzchunks::Broken("a new manager's state does not read");
    }

    SoundManager manager;
    PBuffer fresh;
    Renderer* renderer = nullptr;
};

// Channel numbers of the loaded state, read under the engine's lock.
std::vector<uint8_t> Channels(SoundManager& manager) {
    std::vector<uint8_t> numbers;
    std::lock_guard<std::mutex> hold(manager.Mutex());
    for (SoundChannel* channel : manager.channels) {
        if (channel != nullptr && numbers.size() < 16) numbers.push_back(channel->channelNumber);
    }
    return numbers;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > fuzzchunks::kMaxInput) return 0;
    static Engine* engine = new Engine();
    SoundManager& manager = engine->manager;
    engine->Reset();
    // The load runs while blocks render.
    engine->renderer->Ask(4);
    PBuffer in = fuzzchunks::View(data, size);
    const bool read = manager.Unflatten(in) == 0;
    engine->renderer->Wait();
    if (!read) return 0;

    const std::vector<uint8_t> channels = Channels(manager);
    for (uint8_t channel : channels) {
        const uint32_t status = 0x90u | (channel & 0x0Fu);
        for (uint32_t note : {36u, 60u, 67u, 96u}) {
            manager.HandleMIDIMessage(status | note << 8 | (40u + note) << 16);
        }
        manager.HandleMIDIMessage((0xB0u | (channel & 0x0Fu)) | 1u << 8 | 100u << 16);
        manager.HandleMIDIMessage((0xE0u | (channel & 0x0Fu)) | 0x7Fu << 16);
    }
    engine->renderer->Ask(6);
    engine->renderer->Wait();
    manager.ReleaseAllNotes(0);
    engine->renderer->Ask(2);
    engine->renderer->Wait();
    return 0;
}
