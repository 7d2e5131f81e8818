#pragma once
// SampleFIFO: ring of fixed-size frames between the render thread, which appends whole
// blocks, and the device thread, which takes one block per callback in its own format.
// It grows on demand up to a frame limit so the renderer never waits for room; keeping
// the level low is the device callbacks' job. One thread writes; a mutex guards the rest.
//
// It also keeps the stream on the device's time. The device announces the frames it asks
// the renderer for (RequestFrames); when a read then falls short while frames of earlier
// requests are still owed, the device has played silence in their place, and those
// frames are stale: the writes that bring them drop them, so a late block costs only the
// silence and the frames after it play when they are due. A render thread that asks first
// (TakeStaleFrames) need not render them at all.
//
// So that such a silence never clicks, reads can hold back a few frames of the stream
// (SetJoinFade): the device then plays the stream that many frames late, and when a read
// finds the stream missing the frames held back play out with a fade to zero before the
// silence, and the first frames after it fade in. What a read gives is then only ever the
// stream, a fade, or silence after a fade.
//
// A write takes no lock while the ring has room: the frames go into the free space,
// which only the writer touches, and are handed on through a counter that the next
// operation holding the lock folds in (the writer's frames are then the stream's). So a
// device read never finds a write in its way, however long the machine holds the writer
// up in the middle of one. Only a write that grows the ring holds the lock on the
// render thread's side. The frames owed and, of them, the stale ones are one atomic word
// that both sides change without the lock: the render thread takes stale frames from it
// as the device's reads count new ones.
//
// The device's side never waits for the lock: a render thread held up by the machine
// while it holds it would make the device's cycle late too. A request, a discard or a
// forgetting that finds the lock taken is kept aside and done by the next operation that
// holds it; a read that finds it taken plays its frames as silence, and once the device
// announces requests they count as played (what the FIFO held of them is dropped, the
// rest is stale), so the stream stays on the device's time. The fill and the frames owed
// are read without the lock.

#include <atomic>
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
    // Stale frames at the front of the write are dropped (a write of only stale frames
    // stores nothing and answers 0). Called by one thread at a time, the writer.
    int Write(const void* frames, int n);
    // Without the lock: as the last operation left it, with the writes since (less the
    // stale frames they bring).
    int GetFillFrames() const;
    // Up to n frames of two floats, each held to -1..1, into two arrays. Frame size 8 only.
    // `got` tells the frames written: without a join fade those taken from the FIFO, with
    // one all n (the frames held back, those taken, and silence for the rest).
    int ReadPlanar(float* left, float* right, int n, int* got);
    // The same as interleaved 16-bit samples (x 32767, toward zero).
    int ReadInt16Interleaved(int16_t* out, int n, int* got);

    // Longest join fade, in frames.
    static constexpr int kMaxJoinFadeFrames = 1024;
    // Frames the reads hold back and fade over at each edge of a silence (0: none, the
    // reads play what they take at once). Clamped to 0..kMaxJoinFadeFrames. A new length
    // starts afresh: what was held back is dropped and silence is held instead.
    void SetJoinFade(int frames);
    int GetJoinFade() const;

    // The device has asked the renderer for n more frames; they are owed until written.
    // The latest request is the device's own block: a read that follows it never counts
    // those frames as missed.
    void RequestFrames(int n);
    // Forgets what is owed and stale, where requests and blocks stop matching (the block
    // size changed).
    void ForgetRequests();
    // Without the lock: as the last operation left it, less the writes since.
    int GetOwedFrames() const;
    int GetStaleFrames();
    // For a render thread about to render n frames of the stream: the stale frames among
    // them, at their front, are taken as written now; the caller renders and writes only
    // the frames after them. Returns how many were taken. Takes no lock. Stale frames
    // of a read that found the lock taken count from the next locked operation on.
    int TakeStaleFrames(int n);

    // Discards up to n frames from the front, joined to what follows by a linear
    // crossfade over up to fade_frames frames: the first frames after the discarded ones
    // are blended from the discarded frames into their own, so the stream has no step.
    // Returns the frames discarded.
    int DiscardWithCrossfade(int n, int fade_frames);
    // The same over the join fade, read under the lock the discard holds.
    int DiscardWithCrossfade(int n);

    // Grows the ring to new_size bytes (a whole number of frames, at least the stored
    // bytes), or linearises it in place when the size stays. 0, or -1 when memory fails.
    // On the writer's side: it moves the free space the writer fills.
    int Resize(int32_t new_size);

    // Frames played as silence because the block that held them came late, since the
    // FIFO was made: a test of timing counts only a stretch in which this stayed put.
    int64_t CountLateFrames() const { return late_frames_.load(std::memory_order_relaxed); }
    // Frames that were written but never played because their time had passed (a block
    // that came late while it was being rendered, or frames a read that found the lock
    // taken stood for). A render thread that asks TakeStaleFrames first renders none of
    // the frames it knows are late, so only those that turned late while it rendered them.
    int64_t CountDroppedFrames() const { return dropped_frames_.load(std::memory_order_relaxed); }
    // Reads that found the lock taken and played silence.
    int64_t CountBusyReads() const { return busy_reads_.load(std::memory_order_relaxed); }

    // Holds the lock as a render thread that grows the ring does, for a test of the device
    // side.
    std::unique_lock<std::mutex> HoldLock() { return std::unique_lock<std::mutex>(lock_); }

    int32_t SizeBytes() const { return size_; }
    int32_t FrameSize() const { return frame_size_; }

private:
    // Holds the lock (or, made with std::try_to_lock, tries it) for one operation: folds in
    // what was left aside when it takes it, and publishes the fill and owed on leaving.
    class LockScope;

    // The frames folded in and not yet read.
    int32_t StoredBytes() const;
    // The writer's side: n frames into the free space at write_at_, around the end when it
    // is split there.
    void CopyIn(const void* frames, int64_t bytes);
    // A write that needs the ring to grow, under the lock.
    int WriteGrowing(const void* frames, int n);
    // Takes in `bytes` that the writer put in the free space since the last fold: they
    // settle what was owed, and their stale frames at the front are passed over.
    void FoldWrittenLocked(int64_t bytes);
    // Moves the read position on by `bytes` that have been read or dropped.
    void ConsumeLocked(int32_t bytes);
    // Frame i counted from the read position; i below the fill level.
    uint8_t* FrameAt(int i);
    // A read of n frames that got `got`: owed frames of earlier requests that it missed
    // were played as silence and are stale now.
    void NoteShortfall(int n, int got);
    // Does what device operations that found the lock taken left aside, then keeps the
    // lock-free copies of the fill and the frames owed. Every locked operation starts
    // with the first and ends with the second.
    void FoldDeferredLocked();
    void PublishLocked();
    // A read of n frames that played silence without the lock.
    void MissLocked(int64_t n);
    // On the reading side: a join fade set since the last read starts afresh, with
    // silence held back.
    void TakeJoinFadeChange();
    // A read that found the lock taken: the frames held back and then silence, through
    // emit(index, left, right). Returns the frames written, as a read does.
    template <typename Emit>
    int ReadBusy(int n, Emit emit);
    void WrapPositions();
    int ResizeLocked(int32_t new_size);
    int DiscardLocked(int n, int fade_frames);
    // Calls take(frame pointer, index) for n frames from the read position and consumes
    // them. The caller holds the lock and has checked n against the fill level.
    template <typename Take>
    void TakeFrames(int n, Take take);
    // One read of n frames: emit(index, left, right) for each frame played, through the
    // held-back frames when there is a join fade. Returns the frames taken from the ring.
    template <typename Emit>
    int ReadFrames(int n, Emit emit);
    // Passes one frame of the stream (or silence, when `stream` is false) through the
    // held-back frames and gives the frame that leaves them.
    void Hold(float left, float right, bool stream, float* out_left, float* out_right);

    const int32_t frame_size_;
    const int32_t frame_limit_;
    int32_t size_ = 0;
    int32_t read_position_ = 0;
    int32_t write_position_ = 0;
    uint8_t* ring_ = nullptr;
    // Bytes folded in and bytes consumed, since the FIFO was made; their difference is
    // what it holds. The writer compares its own count with the consumed one for room.
    int64_t folded_bytes_ = 0;
    std::atomic<int64_t> consumed_bytes_{0};
    // The writer's own: where its next frames go and all it has put in the ring.
    int32_t write_at_ = 0;
    int64_t written_bytes_ = 0;
    // Written and not yet folded in.
    std::atomic<int64_t> pending_bytes_{0};
    // Frames the device asked for and not yet written (the owed) and, of them, those it
    // played silence for (the stale), owed in the upper half of the word. Never more
    // stale than owed.
    struct Debt {
        int64_t owed;
        int64_t stale;
    };
    static constexpr int64_t kMaxOwedFrames = 0x7fffffff;
    std::atomic<uint64_t> debt_{0};
    static uint64_t PackDebt(Debt debt);
    Debt LoadDebt() const;
    // Sets the debt to change(debt) in one step, worked out again when another thread
    // changed it meanwhile.
    template <typename Change>
    void ChangeDebt(Change change);
    // n frames written settle what was owed; the stale ones at their front are passed
    // over. Returns those.
    int SettleWritten(int n);
    // Of `missing` frames a read did not find, those that earlier requests owe turn stale.
    // Returns how many did.
    int64_t MarkStale(int64_t missing);
    int64_t last_request_ = 0;
    std::atomic<int64_t> late_frames_{0};
    std::atomic<int64_t> dropped_frames_{0};
    std::atomic<int64_t> busy_reads_{0};
    // Left aside by device operations that found the lock taken, in the order they came:
    // a forgetting, then requests (their frames and the latest one), discards and reads.
    std::atomic<bool> deferred_forget_{false};
    std::atomic<int64_t> deferred_request_{0};
    std::atomic<int64_t> deferred_last_request_{0};
    std::atomic<int64_t> deferred_discard_{0};
    std::atomic<int64_t> deferred_missed_{0};
    std::atomic<int32_t> fill_frames_{0};
    // Held-back frames: a ring of join_fade_ frames (interleaved), the oldest at hold_at_.
    int join_fade_ = 0;
    std::atomic<int> join_fade_frames_{0};
    int hold_at_ = 0;
    float hold_[2 * kMaxJoinFadeFrames] = {};
    // Frames of the stream since the last silence (up to the fade's length), and whether
    // the frame last held back was silence.
    int since_silence_ = 0;
    bool silent_ = true;
    mutable std::mutex lock_;
};
