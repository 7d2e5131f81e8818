#pragma once
// The sample-frame side that the WAV and AIFF file objects share over their chunk tree: the
// status, the open modes, whole raw frames read from the position, frames streamed behind
// a zero-filled header area, and the text chunks they keep in memory.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "synth/audiofiles/AudioChunk.h"
#include "synth/audiofiles/AudioFormat.h"

class AudioFrameFile : public AudioChunkFile {
public:
    int32_t Status() const { return status_; }
    // Unchecked; 0.
    int32_t SetReadPosition(int32_t frame);

protected:
    explicit AudioFrameFile(bool bigEndian) : AudioChunkFile(bigEndian) {}

    // Clears the status, the format and the stream counters.
    void ResetFrames();
    // Opens the file for the mode and sets the status; true when an existing file opened,
    // so its chunks are to be parsed.
    bool OpenForMode(const char* path, int32_t mode);
    // In update mode only a file parsed to its end may change.
    bool MayChange() const { return mode_ != kAudioUpdate || parseComplete_; }

    // Whole frames of the sound data (bytes long at offset in the file) from the read
    // position, which moves past them. count is in/out; 0, or -1 with count 0 when not one
    // whole frame came. A frame size of 0 or less stands for frames that cannot be read.
    int32_t ReadSoundFrames(int64_t offset, int64_t bytes, int32_t frameSize, void* buffer,
                            int32_t* count);
    // Before the first frames: zeros over the header area, whose headers are written at
    // close. false when the write failed.
    bool WriteHeaderArea(int64_t size);
    // Whether bytes more frames keep the file addressable by 32-bit sizes.
    bool HasRoomFor(int64_t bytes) const;
    // Appends frame bytes behind what was written; 0, or -1 when not every byte was written.
    int32_t AppendFrames(const void* bytes, int64_t count, int32_t frameSize);
    // The zero pad byte after odd-sized sound data that starts at offset; 0, or -1.
    int32_t WritePadByte(int64_t offset);

    AudioFormat format_;
    int32_t status_ = kAudioOk;
    bool headerWritten_ = false;
    int32_t headerSize_ = 0;
    int32_t readPosition_ = 0;
    int64_t framesWritten_ = 0;
    int64_t bytesWritten_ = 0;
};

// The data of a text chunk: the text, its terminator and a pad byte to an even size, plus
// the zero every kept buffer ends in. Null when too long to keep or not to be had.
std::unique_ptr<uint8_t[]> NewTextChunkData(const char* text, uint32_t* size);
// The data of a chunk kept in memory as text; null for none.
inline const char* ChunkText(const AudioChunk* chunk) {
    return chunk && chunk->data ? reinterpret_cast<const char*>(chunk->data.get()) : nullptr;
}

// "<kind> <channels> <bits>-bit <encoding> @ <rate> Hz" of the file, or "<kind> [open
// error]" and false when it does not open, "<kind> [prg error]" and false for a null path.
template <class File>
bool DescribeAudioFile(const char* kind, const char* path, char* text, size_t size) {
    if (!text || size == 0) return false;
    if (!path) {
        std::snprintf(text, size, "%s [prg error]", kind);
        return false;
    }
    File file(path, kAudioRead);
    if (file.Status() != kAudioOk) {
        std::snprintf(text, size, "%s [open error]", kind);
        return false;
    }
    const AudioFormat* format = file.GetFormat();
    FormatAudioDescription(kind, format ? *format : AudioFormat(), text, size);
    return true;
}
