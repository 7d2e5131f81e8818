#pragma once
// CSoundOut: the multimedia output, played through SDL's audio output. A ring of buffers
// over slots of its own: the device plays the queued buffers in order and hands each
// finished one back through an event; the buffer thread then fills it with the fill
// callback (interleaved 16-bit stereo) and queues it again.
//
// Slots are sized for the request when the output opens, so the device and buffer
// threads never allocate; a request that does not fit the limits below is refused.
//
// When the buffer thread falls behind, the device plays silence; as much of the late
// buffer is then left out, so what follows plays when it is due.

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/SdlAudioOutput.h"
#include "platform/Semaphore.h"
#include "platform/Thread.h"

// Fills `frames` interleaved 16-bit stereo frames.
using SoundOutFillCallback = void (*)(int16_t* buffer, int frames);

class CSoundOut {
public:
    static constexpr int kMinBuffers = 2;
    static constexpr int kMaxBuffers = 4;
    // The device manager takes no larger block from this output.
    static constexpr int kMaxFramesPerBuffer = 24000;

    explicit CSoundOut(int bits_per_sample);
    ~CSoundOut();
    CSoundOut(const CSoundOut&) = delete;
    CSoundOut& operator=(const CSoundOut&) = delete;

    // Null or empty name: the first device (SDL's default output). rate <= 0: 48000.
    // Frames per buffer follow the latency (50 ms below 5 ms), rounded up to 256.
    // 0, or -1 with no device open and the device name empty.
    int Open(const char* device_name, int rate, int latency_ms, SoundOutFillCallback callback,
             int buffer_count);
    // device id -1 opens SDL's default output. Refuses buffer counts outside
    // kMinBuffers..kMaxBuffers and frames outside 1..kMaxFramesPerBuffer.
    bool OpenDevice(int device_id, int rate, int frames_per_buffer, SoundOutFillCallback callback,
                    int buffer_count);
    // Stops playback: the device lets go of every buffer and the ring starts again at 0.
    void Reset();
    // Ends the buffer thread and closes the device.
    void Close();

    static int GetDeviceCount();
    // "(Device Error)" for a device that does not exist. The text stays valid until the
    // next call.
    const char* GetDeviceName(int device_id);

    int GetOpenedRate() const { return opened_rate_; }
    int GetFramesPerBuffer() const { return frames_per_buffer_; }
    int GetBufferCount() const { return buffer_count_; }
    const char* GetOpenedDeviceName() const { return device_name_.data(); }
    bool IsOpen() const { return output_.IsOpen(); }
    // Frames the device played as silence because the buffer that held them came late,
    // since the output was made: a test of timing counts only a stretch in which this
    // stayed put, or allows each such frame a frame of the stream that did not play.
    int64_t CountLateFrames() const { return late_frames_.load(std::memory_order_relaxed); }

private:
    struct Header {
        int16_t* data = nullptr;
        // Set while the device holds the buffer; the device clears it when played.
        std::atomic<bool> queued{false};
    };

    // Fills the buffer at the ring index and queues it, unless the device still holds it.
    void AddBuffer();
    void BufferThread();
    static void Pull(void* context, uint8_t* bytes, int length);
    void StopThread();

    int bytes_per_sample_;
    int buffer_count_ = 2;
    int frames_per_buffer_ = 1200;
    int device_id_ = 0;
    int rate_ = 48000;
    int opened_rate_ = 0;
    SoundOutFillCallback callback_ = nullptr;
    std::vector<int16_t> pool_;
    std::unique_ptr<Header[]> headers_;
    platform::Semaphore event_;
    platform::ThreadHandle thread_;
    std::atomic<bool> running_{false};
    int ring_index_ = 0;
    // Device side: the buffer being played and how far, and the bytes of silence played
    // for buffers that came late, which their frames no longer take up.
    int play_index_ = 0;
    int play_offset_ = 0;
    int64_t late_bytes_ = 0;
    std::atomic<int64_t> late_frames_{0};
    std::vector<char> device_name_ = std::vector<char>(256, '\0');
    std::vector<char> name_buffer_ = std::vector<char>(256, '\0');
    platform::SdlAudioOutput output_;
};
