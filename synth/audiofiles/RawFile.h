#pragma once
// RawFile: a headerless file of fixed-size frames.

#include <cstdint>
#include <memory>

#include "platform/File.h"

class RawFile {
public:
    // type 1 creates the file for writing, 2 opens an existing one for reading and writing,
    // any other value opens an existing one for reading. A null path opens nothing.
    RawFile(const char* path, int32_t type);
    RawFile(const RawFile&) = delete;
    RawFile& operator=(const RawFile&) = delete;
    virtual ~RawFile();

    int32_t Status() const { return status_; }
    int32_t Reopen(const char* path, int32_t type);

    // Bytes per frame; a size of 0 or less is refused (-1).
    int32_t SetFrameSize(int32_t bytes);
    int32_t FrameSize() const { return frameSize_; }
    // Type 1: the current file position; others: the size at open.
    int64_t LengthBytes() const;
    int64_t LengthFrames() const { return LengthBytes() / frameSize_; }
    // 0 when 0 <= frame <= LengthFrames, else -1 and the position stays.
    int32_t SetFramePosition(int32_t frame);
    // From the frame position; count is in/out. 0, or -1 with count 0 when not one whole
    // frame came.
    int32_t ReadFrames(void* buffer, int32_t* count);
    // At the current file position; 0 when every byte was written, else -1.
    int32_t WriteFrames(const void* buffer, int32_t count);
    // frames x frame size; -1 for negative frames.
    int64_t FramesToBytes(int32_t frames, int32_t* frameSize) const;
    const char* Path() const { return path_.get(); }
    // Closes and deletes the file; the status becomes -1. 0, or -1 when nothing was deleted.
    int32_t DeleteFile();

private:
    void CloseHandle();

    platform::FileHandle handle_ = platform::kInvalidFile;
    int32_t type_ = 0;
    int32_t status_ = 0;
    int32_t framePosition_ = 0;
    int32_t frameSize_ = 1;
    int64_t size_ = 0;
    std::unique_ptr<char[]> path_;
};
