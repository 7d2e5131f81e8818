/*
 * Treats a file as a run of equal frames, turning frame counts into bytes by the frame size. Reads
 * seek to framePosition_ each time and advance it, while writes go wherever the file position
 * stands and leave framePosition_ alone. The frame size starts at 1 and survives Reopen, so set it
 * before using positions or counts in frames.
 */
#include "synth/audiofiles/RawFile.h"

#include <cstring>
#include <new>

#include "platform/FileSystem.h"
#include "synth/audiofiles/FileHandle.h"

RawFile::RawFile(const char* path, int32_t type) {
    Reopen(path, type);
}

RawFile::~RawFile() {
    CloseHandle();
}

void RawFile::CloseHandle() {
    if (handle_ != platform::kInvalidFile) CloseFileHandle(handle_);
    handle_ = platform::kInvalidFile;
}

int32_t RawFile::Reopen(const char* path, int32_t type) {
    CloseHandle();
    path_.reset();
    type_ = type;
    framePosition_ = 0;
    size_ = 0;
    status_ = 0;
    if (!path) return status_;
    size_t length = std::strlen(path);
    path_.reset(new (std::nothrow) char[length + 1]);
    if (!path_) {
        status_ = -1;
        return status_;
    }
    std::memcpy(path_.get(), path, length + 1);
    int32_t flags = type == 1 ? kOpenFlagsCreate : type == 2 ? kOpenFlagsUpdate : kOpenFlagsRead;
    handle_ = OpenHandle(path, flags);
    if (handle_ == platform::kInvalidFile) {
        status_ = -1;
        return status_;
    }
    // Measuring leaves the file position at the end, so writes to a type 2 file append until a
    // read moves it.
    if (type != 1) size_ = SeekHandle(handle_, 0, 2);
    if (size_ < 0) status_ = -1;
    return status_;
}

int32_t RawFile::SetFrameSize(int32_t bytes) {
    // Lengths in frames divide by it.
    if (bytes <= 0) return -1;
    frameSize_ = bytes;
    return 0;
}

int64_t RawFile::LengthBytes() const {
    if (type_ == 1) {
        // A seek by 0 only asks for the position; an error counts as length 0.
        int64_t position = SeekHandle(handle_, 0, 1);
        return position > 0 ? position : 0;
    }
    return size_;
}

int32_t RawFile::SetFramePosition(int32_t frame) {
    if (frame < 0 || frame > LengthFrames()) return -1;
    framePosition_ = frame;
    return 0;
}

int32_t RawFile::ReadFrames(void* buffer, int32_t* count) {
    if (!count || !buffer || *count < 0 || type_ == 1) return -1;
    // Widened before multiplying, so that offsets past 2 GiB do not overflow.
    int64_t start = static_cast<int64_t>(framePosition_) * frameSize_;
    int64_t got = -1;
    if (framePosition_ >= 0 && SeekHandle(handle_, start, 0) == start) {
        got = ReadHandle(handle_, buffer, static_cast<int64_t>(*count) * frameSize_);
    }
    // End of file fails here too. A trailing part of a frame is dropped: 10 bytes in 4-byte frames
    // count as 2 frames, and the next read starts at byte 8.
    if (got < frameSize_) {
        *count = 0;
        return -1;
    }
    *count = static_cast<int32_t>(got / frameSize_);
    framePosition_ += *count;
    return 0;
}

int32_t RawFile::WriteFrames(const void* buffer, int32_t count) {
    if (!buffer || count <= 0 || type_ == 0) return -1;
    int64_t bytes = static_cast<int64_t>(count) * frameSize_;
    return WriteHandle(handle_, buffer, bytes) == bytes ? 0 : -1;
}

int64_t RawFile::FramesToBytes(int32_t frames, int32_t* frameSize) const {
    if (frameSize) *frameSize = frameSize_;
    if (frames < 0 || frameSize_ <= 0) return -1;
    return static_cast<int64_t>(frames) * frameSize_;
}

int32_t RawFile::DeleteFile() {
    if (status_ != 0 || !path_) return -1;
    CloseHandle();
    // Set even if the removal fails, so a second call is refused.
    status_ = -1;
    return platform::RemoveFile(path_.get()) ? 0 : -1;
}
