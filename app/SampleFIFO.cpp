#include "app/SampleFIFO.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <limits>

namespace {

// A ring fresh from the allocator is only address space: each of its pages would be made
// on the render thread's first write into it, and on a machine short of memory making one
// can wait for the kernel to reclaim some, for longer than a cycle. So the thread that makes
// the FIFO writes it all, once (which makes the memory checkers' shadow of it too).
// Volatile, so that the writes are not folded into a calloc, which leaves fresh pages as
// they are.
void TouchEveryByte(uint8_t* bytes, int32_t size) {
    volatile uint8_t* touch = bytes;
    for (int32_t at = 0; at < size; ++at) touch[at] = 0;
}

constexpr int32_t kStereoFloatFrame = 8;

// Held to -1..1; NaN becomes silence instead of reaching a driver or an integer cast.
float ClampSample(float v) {
    if (v != v) return 0.0f;
    if (v < -1.0f) v = -1.0f;
    if (v > 1.0f) v = 1.0f;
    return v;
}

}  // namespace

class SampleFIFO::LockScope {
public:
    explicit LockScope(SampleFIFO& fifo) : fifo_(fifo), lock_(fifo.lock_) {
        fifo_.FoldDeferredLocked();
    }
    LockScope(SampleFIFO& fifo, std::try_to_lock_t)
        : fifo_(fifo), lock_(fifo.lock_, std::try_to_lock) {
        if (Held()) fifo_.FoldDeferredLocked();
    }
    ~LockScope() {
        if (Held()) fifo_.PublishLocked();
    }
    LockScope(const LockScope&) = delete;
    LockScope& operator=(const LockScope&) = delete;
    bool Held() const { return lock_.owns_lock(); }

private:
    SampleFIFO& fifo_;
    std::unique_lock<std::mutex> lock_;
};

uint64_t SampleFIFO::PackDebt(Debt debt) {
    const int64_t owed = std::clamp<int64_t>(debt.owed, 0, kMaxOwedFrames);
    const int64_t stale = std::clamp<int64_t>(debt.stale, 0, owed);
    return (static_cast<uint64_t>(owed) << 32) | static_cast<uint64_t>(stale);
}

SampleFIFO::Debt SampleFIFO::LoadDebt() const {
    const uint64_t word = debt_.load();
    return {static_cast<int64_t>(word >> 32), static_cast<int64_t>(word & 0xffffffffu)};
}

template <typename Change>
void SampleFIFO::ChangeDebt(Change change) {
    uint64_t word = debt_.load();
    for (;;) {
        const Debt debt{static_cast<int64_t>(word >> 32), static_cast<int64_t>(word & 0xffffffffu)};
        const uint64_t changed = PackDebt(change(debt));
        // Another thread changed it meanwhile: the change is worked out again from what
        // it left.
        if (changed == word || debt_.compare_exchange_weak(word, changed)) return;
    }
}

SampleFIFO::SampleFIFO(int32_t capacity_frames, int32_t frame_limit, int32_t frame_size)
    : frame_size_(std::max<int32_t>(frame_size, 1)), frame_limit_(frame_limit) {
    int64_t bytes = static_cast<int64_t>(std::max<int32_t>(capacity_frames, 0)) * frame_size_;
    if (bytes > 0 && bytes <= std::numeric_limits<int32_t>::max()) {
        ring_ = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
        if (ring_) size_ = static_cast<int32_t>(bytes);
        TouchEveryByte(ring_, size_);
    }
}

SampleFIFO::~SampleFIFO() {
    std::free(ring_);
}

int32_t SampleFIFO::StoredBytes() const {
    return static_cast<int32_t>(folded_bytes_ - consumed_bytes_.load(std::memory_order_relaxed));
}

void SampleFIFO::WrapPositions() {
    for (int32_t* p : {&read_position_, &write_position_}) {
        if (*p < 0) *p += size_;
        if (*p >= size_) *p -= size_;
    }
}

int SampleFIFO::Write(const void* frames, int n) {
    if (n == 0) return 0;
    if (n < 0 || !frames) return -1;
    const int64_t bytes = static_cast<int64_t>(n) * frame_size_;
    // Acquired: the reads of what was consumed are done before its bytes are written over.
    const int64_t held = written_bytes_ - consumed_bytes_.load(std::memory_order_acquire);
    if (bytes > size_ - held) return WriteGrowing(frames, n);
    CopyIn(frames, bytes);
    // Released: the frames are in the ring before the fold that takes them in.
    pending_bytes_.fetch_add(bytes, std::memory_order_release);
    return 0;
}

void SampleFIFO::CopyIn(const void* frames, int64_t bytes) {
    // The free space may be split around the end; the ring is a whole number of frames,
    // so each part holds whole frames.
    const auto* from = static_cast<const uint8_t*>(frames);
    const int64_t first = std::min<int64_t>(bytes, size_ - write_at_);
    std::memcpy(ring_ + write_at_, from, static_cast<size_t>(first));
    std::memcpy(ring_, from + first, static_cast<size_t>(bytes - first));
    int64_t at = write_at_ + bytes;
    if (at >= size_) at -= size_;
    write_at_ = static_cast<int32_t>(at);
    written_bytes_ += bytes;
}

int SampleFIFO::WriteGrowing(const void* frames, int n) {
    // Everything written before is folded in by the scope: the writer's frames and the
    // stored ones are one.
    LockScope scope(*this);
    // The device played silence for these already (they turned late while they were
    // rendered): they would only come late.
    const int stale = SettleWritten(n);
    if (stale > 0) dropped_frames_.fetch_add(stale, std::memory_order_relaxed);
    frames = static_cast<const uint8_t*>(frames) + static_cast<int64_t>(stale) * frame_size_;
    n -= stale;
    if (n == 0) return 0;
    const int64_t bytes = static_cast<int64_t>(n) * frame_size_;
    const int32_t free_frames = (size_ - StoredBytes()) / frame_size_;
    if (free_frames < n) {
        int64_t new_size = size_ + static_cast<int64_t>(n - free_frames) * frame_size_;
        bool over_limit =
            frame_limit_ > 0 && new_size > static_cast<int64_t>(frame_limit_) * frame_size_;
        if (over_limit || new_size > std::numeric_limits<int32_t>::max()) return -1;
        if (ResizeLocked(static_cast<int32_t>(new_size)) != 0) return -1;
    }
    CopyIn(frames, bytes);
    write_position_ = write_at_;
    folded_bytes_ += bytes;
    return 0;
}

int SampleFIFO::SettleWritten(int n) {
    int stale = 0;
    ChangeDebt([&](Debt debt) {
        stale = static_cast<int>(std::min<int64_t>(debt.stale, n));
        return Debt{debt.owed - n, debt.stale - stale};
    });
    return stale;
}

void SampleFIFO::FoldWrittenLocked(int64_t bytes) {
    write_position_ += static_cast<int32_t>(bytes % size_);
    WrapPositions();
    folded_bytes_ += bytes;
    // Frames turn stale only when a read has emptied the ring, and the first write after
    // it settles them: they are the oldest frames the ring holds, and would only come late.
    const int stale = SettleWritten(static_cast<int>(bytes / frame_size_));
    if (stale > 0) {
        dropped_frames_.fetch_add(stale, std::memory_order_relaxed);
        ConsumeLocked(stale * frame_size_);
    }
}

void SampleFIFO::ConsumeLocked(int32_t bytes) {
    read_position_ += bytes;
    WrapPositions();
    // Released: the writer may put new frames where these were once it sees the count.
    consumed_bytes_.fetch_add(bytes, std::memory_order_release);
}

int SampleFIFO::Resize(int32_t new_size) {
    LockScope scope(*this);
    return ResizeLocked(new_size);
}

int SampleFIFO::ResizeLocked(int32_t new_size) {
    const int32_t stored = StoredBytes();
    if (new_size == size_) {
        if (stored == 0) {
            read_position_ = write_position_ = write_at_ = 0;
            return 0;
        }
        if (stored == size_) return 0;
        // Rotating the whole ring brings the stored bytes, wrapped or not, to the start.
        std::rotate(ring_, ring_ + read_position_, ring_ + size_);
        read_position_ = 0;
        write_position_ = stored;
        WrapPositions();
        write_at_ = write_position_;
        return 0;
    }
    if (new_size < stored || new_size <= 0 || new_size % frame_size_ != 0) return -1;
    auto* ring = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(new_size)));
    if (!ring) return -1;
    if (stored > 0) {
        int32_t first = std::min(stored, size_ - read_position_);
        std::memcpy(ring, ring_ + read_position_, static_cast<size_t>(first));
        std::memcpy(ring + first, ring_, static_cast<size_t>(stored - first));
    }
    std::free(ring_);
    ring_ = ring;
    size_ = new_size;
    read_position_ = 0;
    write_position_ = stored;
    WrapPositions();
    write_at_ = write_position_;
    return 0;
}

int SampleFIFO::GetFillFrames() const {
    // Exact between the device's own operations, which fold on its thread; only a fold by
    // a write that grows the ring, between the loads, may leave it off by what that write
    // settled.
    const int64_t fill = fill_frames_.load(std::memory_order_acquire);
    const int64_t stale = LoadDebt().stale;
    const int64_t written = pending_bytes_.load() / frame_size_;
    return static_cast<int>(fill + std::max<int64_t>(written - stale, 0));
}

void SampleFIFO::FoldDeferredLocked() {
    // The writes come first: they were in the ring before this operation began. They
    // leave the count of pending writes only once their frames settled the debt, so that
    // a render thread taking stale frames meanwhile counts them one way or the other,
    // never neither.
    if (const int64_t bytes = pending_bytes_.load(); bytes > 0) {
        FoldWrittenLocked(bytes);
        pending_bytes_.fetch_sub(bytes);
    }
    if (deferred_forget_.exchange(false)) {
        debt_.store(0);
        last_request_ = 0;
    }
    if (const int64_t n = deferred_request_.exchange(0); n > 0) {
        ChangeDebt([n](Debt debt) { return Debt{debt.owed + n, debt.stale}; });
        last_request_ = deferred_last_request_.load();
    }
    if (const int64_t n = deferred_discard_.exchange(0); n > 0) {
        DiscardLocked(static_cast<int>(std::min<int64_t>(n, std::numeric_limits<int>::max())),
                      join_fade_frames_.load());
    }
    if (const int64_t n = deferred_missed_.exchange(0); n > 0) MissLocked(n);
}

void SampleFIFO::PublishLocked() {
    fill_frames_.store(StoredBytes() / frame_size_, std::memory_order_release);
}

void SampleFIFO::MissLocked(int64_t n) {
    // A device that announces no requests keeps no time with the stream: the frames wait
    // for its next read.
    if (last_request_ == 0) return;
    // The device played these frames as silence: those the ring holds are past, and the
    // rest, where earlier requests still owe them, are stale.
    const int fill = StoredBytes() / frame_size_;
    const int drop = static_cast<int>(std::min<int64_t>(n, fill));
    if (drop > 0) {
        DiscardLocked(drop, 0);
        dropped_frames_.fetch_add(drop, std::memory_order_relaxed);
    }
    MarkStale(n - drop);
    late_frames_.fetch_add(n, std::memory_order_relaxed);
    // The frames held back were played out by the read itself, faded to zero.
}

void SampleFIFO::RequestFrames(int n) {
    if (n <= 0) return;
    LockScope scope(*this, std::try_to_lock);
    if (!scope.Held()) {
        deferred_last_request_.store(n);
        deferred_request_.fetch_add(n);
        return;
    }
    ChangeDebt([n](Debt debt) { return Debt{debt.owed + n, debt.stale}; });
    last_request_ = n;
}

void SampleFIFO::ForgetRequests() {
    LockScope scope(*this, std::try_to_lock);
    if (!scope.Held()) {
        // What was left aside before is forgotten with the rest.
        deferred_request_.store(0);
        deferred_missed_.store(0);
        deferred_forget_.store(true);
        return;
    }
    debt_.store(0);
    last_request_ = 0;
}

int SampleFIFO::GetOwedFrames() const {
    // As exact as the fill (see there).
    const int64_t owed = LoadDebt().owed;
    const int64_t written = pending_bytes_.load() / frame_size_;
    return static_cast<int>(std::max<int64_t>(owed - written, 0));
}

int SampleFIFO::GetStaleFrames() {
    LockScope scope(*this);
    return static_cast<int>(LoadDebt().stale);
}

int SampleFIFO::TakeStaleFrames(int n) {
    if (n <= 0) return 0;
    // Asked right after the device's request, while its read may be under way: no lock,
    // so that the read never finds it taken and plays its cycle as silence. The render
    // thread's own writes not yet folded in settle the oldest stale frames first: they are
    // not this block's to take. They are loaded before the debt, and a fold takes them off
    // the count only after they settled it, so no frame counts as neither written nor
    // stale: never more is taken than is stale.
    const int64_t written = pending_bytes_.load() / frame_size_;
    int taken = 0;
    ChangeDebt([&](Debt debt) {
        taken = static_cast<int>(std::clamp<int64_t>(debt.stale - written, 0, n));
        return Debt{debt.owed - taken, debt.stale - taken};
    });
    return taken;
}

void SampleFIFO::SetJoinFade(int frames) {
    // Taken by the next read: the frames held back belong to the reading side, which may
    // read without the lock.
    join_fade_frames_.store(std::clamp(frames, 0, kMaxJoinFadeFrames));
}

void SampleFIFO::TakeJoinFadeChange() {
    const int fade = join_fade_frames_.load();
    if (fade == join_fade_) return;
    join_fade_ = fade;
    std::fill(std::begin(hold_), std::end(hold_), 0.0f);
    hold_at_ = 0;
    since_silence_ = 0;
    silent_ = true;
}

int SampleFIFO::GetJoinFade() const {
    return join_fade_frames_.load();
}

void SampleFIFO::Hold(float left, float right, bool stream, float* out_left, float* out_right) {
    const int fade = join_fade_;
    const float step = 1.0f / static_cast<float>(fade + 1);
    if (!stream) {
        if (!silent_) {
            // The stream stops here: the frames of it still held back fade out to zero,
            // the newest the most.
            for (int d = 1; d <= since_silence_; ++d) {
                int at = hold_at_ - d;
                if (at < 0) at += fade;
                const float gain = static_cast<float>(d) * step;
                hold_[2 * at] *= gain;
                hold_[2 * at + 1] *= gain;
            }
            silent_ = true;
        }
        since_silence_ = 0;
        left = 0.0f;
        right = 0.0f;
    } else {
        if (silent_) {
            silent_ = false;
            since_silence_ = 0;
        }
        if (since_silence_ < fade) {
            // The first frames after a silence fade in.
            const float gain = static_cast<float>(since_silence_ + 1) * step;
            left *= gain;
            right *= gain;
            ++since_silence_;
        }
    }
    *out_left = hold_[2 * hold_at_];
    *out_right = hold_[2 * hold_at_ + 1];
    hold_[2 * hold_at_] = left;
    hold_[2 * hold_at_ + 1] = right;
    if (++hold_at_ == fade) hold_at_ = 0;
}

void SampleFIFO::NoteShortfall(int n, int got) {
    if (got >= n) return;
    late_frames_.fetch_add(MarkStale(n - got), std::memory_order_relaxed);
}

int64_t SampleFIFO::MarkStale(int64_t missing) {
    int64_t missed = 0;
    ChangeDebt([&](Debt debt) {
        // Writes settle the oldest requests first: once any of the latest request arrived,
        // nothing older is owed. A render thread taking stale frames meanwhile lowers the
        // owed and the stale alike, which leaves this the same.
        const int64_t older = std::max<int64_t>(debt.owed - last_request_, 0);
        missed = std::max<int64_t>(std::min<int64_t>(missing, older - debt.stale), 0);
        return Debt{debt.owed, debt.stale + missed};
    });
    return missed;
}

uint8_t* SampleFIFO::FrameAt(int i) {
    int64_t at = read_position_ + static_cast<int64_t>(i) * frame_size_;
    if (at >= size_) at -= size_;
    return ring_ + at;
}

int SampleFIFO::DiscardWithCrossfade(int n, int fade_frames) {
    if (n <= 0) return 0;
    LockScope scope(*this, std::try_to_lock);
    if (!scope.Held()) {
        // Done by the next operation that holds the lock, over the join fade.
        deferred_discard_.fetch_add(n);
        return 0;
    }
    return DiscardLocked(n, fade_frames);
}

int SampleFIFO::DiscardWithCrossfade(int n) {
    return DiscardWithCrossfade(n, join_fade_frames_.load());
}

int SampleFIFO::DiscardLocked(int n, int fade_frames) {
    const int fill = StoredBytes() / frame_size_;
    const int discard = std::min(n, fill);
    if (frame_size_ == kStereoFloatFrame) {
        const int fade = std::clamp(std::min(fade_frames, fill - discard), 0, discard);
        for (int i = 0; i < fade; ++i) {
            const float in = static_cast<float>(i + 1) / static_cast<float>(fade + 1);
            float from[2];
            float to[2];
            std::memcpy(from, FrameAt(i), sizeof(from));
            uint8_t* kept = FrameAt(discard + i);
            std::memcpy(to, kept, sizeof(to));
            for (int c = 0; c < 2; ++c) to[c] = from[c] + (to[c] - from[c]) * in;
            std::memcpy(kept, to, sizeof(to));
        }
    }
    ConsumeLocked(discard * frame_size_);
    return discard;
}

template <typename Take>
void SampleFIFO::TakeFrames(int n, Take take) {
    int32_t position = read_position_;
    for (int i = 0; i < n; ++i) {
        if (position >= size_) position = 0;
        take(ring_ + position, i);
        position += frame_size_;
    }
    ConsumeLocked(n * frame_size_);
}

template <typename Emit>
int SampleFIFO::ReadFrames(int n, Emit emit) {
    TakeJoinFadeChange();
    const int taken = std::min(n, StoredBytes() / frame_size_);
    if (join_fade_ == 0) {
        TakeFrames(taken, [&](const uint8_t* frame, int i) {
            float sample[2];
            std::memcpy(sample, frame, sizeof(sample));
            emit(i, sample[0], sample[1]);
        });
    } else {
        float left = 0.0f;
        float right = 0.0f;
        TakeFrames(taken, [&](const uint8_t* frame, int i) {
            float sample[2];
            std::memcpy(sample, frame, sizeof(sample));
            Hold(sample[0], sample[1], true, &left, &right);
            emit(i, left, right);
        });
        for (int i = taken; i < n; ++i) {
            Hold(0.0f, 0.0f, false, &left, &right);
            emit(i, left, right);
        }
    }
    NoteShortfall(n, taken);
    return taken;
}

template <typename Emit>
int SampleFIFO::ReadBusy(int n, Emit emit) {
    // Touches only what the reading side owns: the frames held back play out, faded to
    // zero, and the silence after them fades the stream in again at the next read.
    TakeJoinFadeChange();
    float left = 0.0f;
    float right = 0.0f;
    for (int i = 0; i < n; ++i) {
        if (join_fade_ > 0) Hold(0.0f, 0.0f, false, &left, &right);
        emit(i, left, right);
    }
    busy_reads_.fetch_add(1, std::memory_order_relaxed);
    deferred_missed_.fetch_add(n);
    return join_fade_ > 0 ? n : 0;
}

int SampleFIFO::ReadPlanar(float* left, float* right, int n, int* got) {
    int taken = 0;
    if (frame_size_ == kStereoFloatFrame && left && right && n > 0) {
        LockScope scope(*this, std::try_to_lock);
        if (!scope.Held()) {
            taken = ReadBusy(n, [&](int i, float l, float r) {
                left[i] = ClampSample(l);
                right[i] = ClampSample(r);
            });
            if (got) *got = taken;
            return 0;
        }
        taken = ReadFrames(n, [&](int i, float l, float r) {
            left[i] = ClampSample(l);
            right[i] = ClampSample(r);
        });
        if (join_fade_ > 0) taken = n;
    }
    if (got) *got = taken;
    return 0;
}

int SampleFIFO::ReadInt16Interleaved(int16_t* out, int n, int* got) {
    int taken = 0;
    if (frame_size_ == kStereoFloatFrame && out && n > 0) {
        LockScope scope(*this, std::try_to_lock);
        if (!scope.Held()) {
            taken = ReadBusy(n, [&](int i, float l, float r) {
                out[2 * i] = static_cast<int16_t>(static_cast<double>(ClampSample(l)) * 32767.0);
                out[2 * i + 1] =
                    static_cast<int16_t>(static_cast<double>(ClampSample(r)) * 32767.0);
            });
            if (got) *got = taken;
            return 0;
        }
        taken = ReadFrames(n, [&](int i, float l, float r) {
            // Held to -1..1 first: outside it the cast would wrap around or be undefined.
            out[2 * i] = static_cast<int16_t>(static_cast<double>(ClampSample(l)) * 32767.0);
            out[2 * i + 1] = static_cast<int16_t>(static_cast<double>(ClampSample(r)) * 32767.0);
        });
        if (join_fade_ > 0) taken = n;
    }
    if (got) *got = taken;
    return 0;
}
