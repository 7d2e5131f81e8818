/*
 * Plays 16-bit stereo through SDL from a small ring of buffers shared by two threads. Pull, on the
 * device side, copies queued slots out and releases the event once per finished slot; the buffer
 * thread takes that unit and refills the slot at its own index. Each header's queued flag says
 * which side owns the slot. Opening closes the old output, builds and primes the ring, then starts
 * the device and lastly the thread; closing ends the thread before the memory goes.
 */
#include "app/CSoundOut.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

constexpr int kDefaultRate = 48000;
constexpr int kDefaultLatencyMs = 50;
constexpr int kShortestLatencyMs = 5;
constexpr int kFrameRounding = 256;
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 384000;
constexpr int kBytesPerFrame = 4;

void CopyName(std::vector<char>& to, const std::string& from) {
    // Longer names are cut to leave room for the terminator: 255 bytes in a 256-byte buffer. The
    // buffer must not be empty, or the subtraction would wrap.
    size_t n = std::min(from.size(), to.size() - 1);
    std::memcpy(to.data(), from.data(), n);
    to[n] = '\0';
}

}  // namespace

CSoundOut::CSoundOut(int bits_per_sample) : bytes_per_sample_(bits_per_sample / 8) {}

CSoundOut::~CSoundOut() {
    Close();
}

int CSoundOut::GetDeviceCount() {
    return platform::CountSdlPlaybackDevices();
}

const char* CSoundOut::GetDeviceName(int device_id) {
    std::string name;
    if (!platform::SdlPlaybackDeviceName(device_id, &name)) name = "(Device Error)";
    CopyName(name_buffer_, name);
    return name_buffer_.data();
}

int CSoundOut::Open(const char* device_name, int rate, int latency_ms,
                    SoundOutFillCallback callback, int buffer_count) {
    Close();
    device_name_[0] = '\0';
    int id = -1;
    std::string opened;
    if (device_name && *device_name) {
        const int count = GetDeviceCount();
        for (int i = 0; i < count && id < 0; ++i) {
            std::string name;
            if (platform::SdlPlaybackDeviceName(i, &name) && name == device_name) {
                id = i;
                opened = name;
            }
        }
        if (id < 0) return -1;
    } else if (!platform::SdlPlaybackDeviceName(0, &opened)) {
        // A driver that lists nothing still has its default output.
        opened.clear();
    }
    // SDL converts any rate for the device, so the first of the usual rates is taken.
    if (rate <= 0) rate = kDefaultRate;
    if (rate < kMinRate || rate > kMaxRate) return -1;
    const int latency = latency_ms >= kShortestLatencyMs ? latency_ms : kDefaultLatencyMs;
    // Computed in 64 bits, as a high rate with a long latency would overflow an int. 44100 Hz at
    // 50 ms gives 2205 frames, rounded up to 2304; 48000 Hz at 500 ms gives 24000, rounded to
    // 24064 and so refused.
    int64_t frames = static_cast<int64_t>(rate) * latency / 1000;
    frames = (frames + kFrameRounding - 1) / kFrameRounding * kFrameRounding;
    if (frames > kMaxFramesPerBuffer) return -1;
    if (!OpenDevice(id, rate, static_cast<int>(frames), callback, buffer_count)) return -1;
    opened_rate_ = rate;
    CopyName(device_name_, opened);
    return 0;
}

bool CSoundOut::OpenDevice(int device_id, int rate, int frames_per_buffer,
                           SoundOutFillCallback callback, int buffer_count) {
    Close();
    // The slots and the four bytes per frame assume two 16-bit channels, so another sample size
    // fails here, not in the constructor.
    if (!callback || buffer_count < kMinBuffers || buffer_count > kMaxBuffers ||
        frames_per_buffer <= 0 || frames_per_buffer > kMaxFramesPerBuffer ||
        bytes_per_sample_ != 2) {
        return false;
    }
    callback_ = callback;
    buffer_count_ = buffer_count;
    frames_per_buffer_ = frames_per_buffer;
    device_id_ = device_id;
    rate_ = rate;

    std::string name;
    if (device_id >= 0 && !platform::SdlPlaybackDeviceName(device_id, &name)) return false;
    if (output_.Open(device_id >= 0 ? name.c_str() : nullptr, rate, frames_per_buffer, Pull,
                     this) != platform::kSdlAudioOk) {
        return false;
    }
    // One slot per buffer, each of the requested size: no two buffers share memory.
    pool_.assign(static_cast<size_t>(buffer_count) * frames_per_buffer * 2, 0);
    headers_ = std::make_unique<Header[]>(static_cast<size_t>(buffer_count));
    for (int i = 0; i < buffer_count; ++i) {
        headers_[i].data = pool_.data() + static_cast<size_t>(i) * frames_per_buffer * 2;
    }
    ring_index_ = 0;
    play_index_ = 0;
    play_offset_ = 0;
    late_bytes_ = 0;
    running_.store(true);
    thread_ = platform::Thread::CreateSuspended(
        [this]() -> uint32_t {
            BufferThread();
            return 0;
        },
        "SoundOut");
    if (!thread_) {
        running_.store(false);
        Close();
        return false;
    }
    thread_->SetPriority(platform::kThreadPriorityTimeCritical);
    // Prime: every buffer filled and queued before the device starts.
    for (int i = 0; i < buffer_count; ++i) AddBuffer();
    output_.Start();
    // Priming ran AddBuffer on the caller's thread, so the buffer thread starts only now and
    // ring_index_ has one writer at a time. The index has wrapped to 0, the first slot to come
    // back.
    thread_->Resume();
    return true;
}

void CSoundOut::AddBuffer() {
    Header& header = headers_[ring_index_];
    // Still with the device: skipped until it comes back.
    if (header.queued.load(std::memory_order_acquire)) return;
    callback_(header.data, frames_per_buffer_);
    // Pairs with the acquire load in Pull, so the samples are visible before the slot counts as
    // queued.
    header.queued.store(true, std::memory_order_release);
    ring_index_ = (ring_index_ + 1) % buffer_count_;
}

void CSoundOut::BufferThread() {
    while (true) {
        event_.Acquire();
        if (!running_.load()) break;
        AddBuffer();
    }
}

void CSoundOut::Pull(void* context, uint8_t* bytes, int length) {
    auto* self = static_cast<CSoundOut*>(context);
    const int slot_bytes = self->frames_per_buffer_ * kBytesPerFrame;
    while (length > 0) {
        Header& header = self->headers_[self->play_index_];
        if (!header.queued.load(std::memory_order_acquire)) {
            // The buffer thread fell behind: silence, and the ring keeps its order.
            std::memset(bytes, 0, static_cast<size_t>(length));
            self->late_bytes_ += length;
            self->late_frames_.fetch_add(length / kBytesPerFrame, std::memory_order_relaxed);
            return;
        }
        // The frames that silence stood for are not played late.
        const int skip =
            static_cast<int>(std::min<int64_t>(self->late_bytes_, slot_bytes - self->play_offset_));
        // With 10240-byte slots and 12000 late bytes, the whole slot is skipped, nothing is
        // copied, it goes straight back for refilling, and 1760 bytes remain to skip in the next.
        self->late_bytes_ -= skip;
        self->play_offset_ += skip;
        const int n = std::min(length, slot_bytes - self->play_offset_);
        std::memcpy(bytes, reinterpret_cast<const uint8_t*>(header.data) + self->play_offset_,
                    static_cast<size_t>(n));
        bytes += n;
        length -= n;
        self->play_offset_ += n;
        if (self->play_offset_ == slot_bytes) {
            self->play_offset_ = 0;
            header.queued.store(false, std::memory_order_release);
            self->play_index_ = (self->play_index_ + 1) % self->buffer_count_;
            // Released after the flag is cleared; otherwise the woken thread could find the slot
            // still queued and spend the unit without filling it.
            self->event_.Release(1);
        }
    }
}

void CSoundOut::StopThread() {
    if (!thread_) return;
    // Cleared before the release, or the thread could wake, see it still set and sleep again, and
    // the join would never return.
    running_.store(false);
    event_.Release(1);
    thread_->Join(nullptr);
    thread_.reset();
}

void CSoundOut::Reset() {
    StopThread();
    output_.Pause();
    if (headers_) {
        for (int i = 0; i < buffer_count_; ++i) headers_[i].queued.store(false);
    }
    ring_index_ = 0;
    play_index_ = 0;
    play_offset_ = 0;
    late_bytes_ = 0;
}

void CSoundOut::Close() {
    Reset();
    // The device closes before the slots are freed, because Pull reads them.
    output_.Close();
    headers_.reset();
    pool_.clear();
    pool_.shrink_to_fit();
}
