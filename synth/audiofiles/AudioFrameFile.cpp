/*
 * Moves raw frames between a buffer and the sound data of an open file. Reading goes by
 * readPosition_ and writing appends at headerSize_ + bytesWritten_, so WriteHeaderArea has to run
 * before the first AppendFrames, and WritePadByte after the last. ResetFrames puts these counters
 * back for another file.
 */
#include "synth/audiofiles/AudioFrameFile.h"

#include <cstring>
#include <new>
#include <vector>

#include "synth/audiofiles/FileHandle.h"

namespace {

// Everything before the sound data must stay addressable by 32-bit chunk sizes.
constexpr int64_t kMaxFileSize = 0xFFFFFFFFll;

}  // namespace

int32_t AudioFrameFile::SetReadPosition(int32_t frame) {
    readPosition_ = frame;
    return kAudioOk;
}

void AudioFrameFile::ResetFrames() {
    format_ = AudioFormat();
    status_ = kAudioOk;
    headerWritten_ = false;
    headerSize_ = 0;
    readPosition_ = 0;
    framesWritten_ = 0;
    bytesWritten_ = 0;
}

// Overwrites handle_, so an earlier handle must be closed first. An answer of false means a new
// file or a failed open; status_ tells which.
bool AudioFrameFile::OpenForMode(const char* path, int32_t mode) {
    mode_ = mode;
    int32_t flags = mode == kAudioCreate   ? kOpenFlagsCreate
                    : mode == kAudioUpdate ? kOpenFlagsUpdate
                                           : kOpenFlagsRead;
    handle_ = OpenHandle(path, flags);
    status_ = handle_ == platform::kInvalidFile ? kAudioError : kAudioOk;
    return status_ == kAudioOk && mode != kAudioCreate;
}

int32_t AudioFrameFile::ReadSoundFrames(int64_t offset, int64_t bytes, int32_t frameSize,
                                        void* buffer, int32_t* count) {
    if (!count || !buffer || *count < 0 || mode_ == kAudioCreate) return kAudioError;
    if (status_ != kAudioOk || frameSize <= 0 || readPosition_ < 0) {
        *count = 0;
        return kAudioError;
    }
    int64_t start = static_cast<int64_t>(readPosition_) * frameSize;
    int64_t wanted = static_cast<int64_t>(*count) * frameSize;
    // Negative when the position lies behind the end, and then nothing is read. With 10 bytes of
    // data, 4-byte frames and position 2, start is 8 and 2 bytes are left, less than a frame, so
    // the call fails.
    int64_t left = bytes - start;
    if (wanted > left) wanted = left;
    int64_t got = wanted > 0 ? ReadAt(offset + start, buffer, wanted) : -1;
    // Less than one whole frame counts as nothing, so a reading loop always ends.
    if (got < frameSize) {
        *count = 0;
        return kAudioError;
    }
    *count = static_cast<int32_t>(got / frameSize);
    readPosition_ += *count;
    return kAudioOk;
}

bool AudioFrameFile::WriteHeaderArea(int64_t size) {
    // Once the area is written, later calls ignore their size; after a failed write the next call
    // tries again.
    if (headerWritten_) return true;
    headerSize_ = static_cast<int32_t>(size);
    std::vector<uint8_t> zeros(static_cast<size_t>(headerSize_));
    if (WriteAt(0, zeros.data(), headerSize_) != headerSize_) return false;
    headerWritten_ = true;
    return true;
}

bool AudioFrameFile::HasRoomFor(int64_t bytes) const {
    return headerSize_ + bytesWritten_ + bytes < kMaxFileSize;
}

int32_t AudioFrameFile::AppendFrames(const void* bytes, int64_t count, int32_t frameSize) {
    // Positioned each time: UpdateHeaders may have moved the file position.
    int64_t written = WriteAt(headerSize_ + bytesWritten_, bytes, count);
    if (written > 0) {
        bytesWritten_ += written;
        // Counted from the total bytes, so a short write adds no partial frame: 10 bytes of 4-byte
        // frames are 2.
        framesWritten_ = bytesWritten_ / frameSize;
    }
    return written == count ? kAudioOk : kAudioError;
}

int32_t AudioFrameFile::WritePadByte(int64_t offset) {
    if ((bytesWritten_ & 1) == 0) return kAudioOk;
    const uint8_t pad = 0;
    return WriteAt(offset + bytesWritten_, &pad, 1) == 1 ? kAudioOk : kAudioError;
}

std::unique_ptr<uint8_t[]> NewTextChunkData(const char* text, uint32_t* size) {
    size_t length = std::strlen(text);
    // The longest text accepted, 16777215 bytes, gets size 16777216 with its terminator, exactly
    // the most the parser keeps.
    if (length >= kMaxKeptChunkSize) return nullptr;
    *size = static_cast<uint32_t>(length + 1);
    *size += *size & 1;
    // The text "abc" gives size 4 in 5 bytes of memory, and "abcd" gives size 6 in 7.
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[*size + 1]());
    if (buffer) std::memcpy(buffer.get(), text, length);
    return buffer;
}
