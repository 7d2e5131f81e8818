#pragma once
// A JACK client of the tests that records what the program's two output ports send to the
// server's first two playback ports.

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "platform/JackClient.h"
#include "tests/app/NumberedAudio.h"

// A second client that records what our two output ports send to the playback ports.
class Recorder {
public:
    static constexpr size_t kCapacity = 48000 * 20;

    Recorder() : left_(kCapacity), right_(kCapacity) {
        platform::JackCallbacks callbacks;
        callbacks.process = Process;
        callbacks.server_gone = [](void* context, int) {
            static_cast<Recorder*>(context)->gone_.store(true);
        };
        callbacks.context = this;
        open_ = client_.Open("vorl-recorder", callbacks) == platform::kJackOk &&
                client_.RegisterPorts(2, 0) == platform::kJackOk &&
                client_.Activate() == platform::kJackOk;
    }

    // The client goes first: no cycle may write into the recording once it is freed.
    ~Recorder() { client_.Close(); }

    bool IsOpen() const { return open_; }
    // The server let the client go (it shut down or turned the client out).
    bool Gone() const { return gone_.load(); }
    platform::JackClient& Client() { return client_; }

    // Our ports that feed the named playback port.
    std::vector<std::string> Feeding(const std::string& playback_port) const {
        return client_.PortConnections(playback_port);
    }

    // Listens to whatever feeds the first two playback ports.
    bool Listen() {
        if (gone_.load()) return false;
        std::vector<std::string> left = Feeding("system:playback_1");
        std::vector<std::string> right = Feeding("system:playback_2");
        if (left.size() != 1 || right.size() != 1) return false;
        return client_.ConnectInput(left[0], 0) == platform::kJackOk &&
               client_.ConnectInput(right[0], 1) == platform::kJackOk;
    }

    size_t Count() const { return count_.load(); }
    // Frames recorded so far whose left sample was not silence.
    size_t Sounding() const { return sounding_.load(); }
    // The server's frame count at the first recorded frame.
    uint32_t FirstFrame() const { return first_frame_.load(); }
    int LastCycleFrames() const { return last_frames_.load(); }
    // Cycles of the server the recording did not follow on from (missed, or recorded out
    // of turn): where there was one, frames of the recording are not the server's frames.
    int Gaps() const { return gaps_.load(); }

    // The last `frames` samples of the left channel, or nothing when fewer were recorded.
    std::vector<float> LeftTail(size_t frames) const {
        const size_t n = count_.load();
        if (n < frames) return {};
        return std::vector<float>(left_.begin() + static_cast<long>(n - frames),
                                  left_.begin() + static_cast<long>(n));
    }

    // Levels recorded so far (see FloatLevel).
    void Levels(std::vector<double>* left, std::vector<double>* right) const {
        const size_t n = count_.load();
        left->clear();
        right->clear();
        for (size_t i = 0; i < n; ++i) {
            left->push_back(FloatLevel(left_[i]));
            right->push_back(FloatLevel(right_[i]));
        }
    }

    // Frame numbers recorded so far.
    void Frames(std::vector<int>* left, std::vector<int>* right) const {
        const size_t n = count_.load();
        left->clear();
        right->clear();
        for (size_t i = 0; i < n; ++i) {
            left->push_back(FrameNumber(left_[i]));
            right->push_back(FrameNumber(right_[i]));
        }
    }

private:
    static void Process(void* context, float* const* inputs, int input_count, float* const*, int,
                        int frames) {
        auto* self = static_cast<Recorder*>(context);
        self->last_frames_.store(frames);
        if (input_count < 2) return;
        size_t at = self->count_.load();
        const uint32_t cycle = self->client_.CycleStartFrame();
        if (at == 0) self->first_frame_.store(cycle);
        // A cycle this client missed (the server's xrun) leaves the recording short of it.
        if (at > 0 && cycle != self->first_frame_.load() + static_cast<uint32_t>(at)) {
            self->gaps_.fetch_add(1);
        }
        const size_t n = std::min(static_cast<size_t>(frames), kCapacity - at);
        std::copy(inputs[0], inputs[0] + n, self->left_.begin() + static_cast<long>(at));
        std::copy(inputs[1], inputs[1] + n, self->right_.begin() + static_cast<long>(at));
        size_t sounding = 0;
        for (size_t i = 0; i < n; ++i) sounding += inputs[0][i] != 0.0f ? 1 : 0;
        self->sounding_.fetch_add(sounding);
        self->count_.store(at + n);
    }

    platform::JackClient client_;
    bool open_ = false;
    std::atomic<bool> gone_{false};
    std::vector<float> left_;
    std::vector<float> right_;
    std::atomic<size_t> count_{0};
    std::atomic<size_t> sounding_{0};
    std::atomic<int> last_frames_{0};
    std::atomic<int> gaps_{0};
    std::atomic<uint32_t> first_frame_{0};
};
