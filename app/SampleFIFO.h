#pragma once
// SampleFIFO: ring of fixed-size frames between the render thread, which appends whole
// blocks, and the device thread, which takes one block per callback in its own format.
// It grows on demand up to a frame limit so the renderer never waits for room; keeping
// the level low is the device callbacks' job. One mutex guards every operation.

#include <cstdint>
#include <mutex>

class SampleFIFO {
public:
    // frame_limit <= 0: no limit. frame_size is 8 for stereo float frames.
    SampleFIFO(int32_t capacity_frames, int32_t frame_limit, int32_t frame_size);
    ~SampleFIFO();
    SampleFIFO(const SampleFIFO&) = delete;
    SampleFIFO& operator=(const SampleFIFO&) = delete;

    // 0 when stored; -1 when the limit or memory does not allow it (nothing is stored).
    int Write(const void* frames, int n);
    int GetFillFrames();
    // Up to n frames of two floats, each held to -1..1, into two arrays. Frame size 8 only.
    int ReadPlanar(float* left, float* right, int n, int* got);
    // Up to n frames as interleaved 16-bit samples (x 32767, toward zero). Frame size 8 only.
    int ReadInt16Interleaved(int16_t* out, int n, int* got);

    // Grows the ring to new_size bytes (a whole number of frames, at least the stored
    // bytes), or linearises it in place when the size stays. 0, or -1 when memory fails.
    int Resize(int32_t new_size);

    int32_t SizeBytes() const { return size_; }
    int32_t FrameSize() const { return frame_size_; }

private:
    int32_t StoredBytes() const;
    void WrapPositions();
    int ResizeLocked(int32_t new_size);
    // Calls take(frame pointer, index) for n frames from the read position and consumes
    // them. The caller holds the lock and has checked n against the fill level.
    template <typename Take>
    void TakeFrames(int n, Take take);

    const int32_t frame_size_;
    const int32_t frame_limit_;
    int32_t size_ = 0;
    int32_t read_position_ = 0;
    int32_t write_position_ = 0;
    uint8_t* ring_ = nullptr;
    bool full_ = false;
    std::mutex lock_;
};
