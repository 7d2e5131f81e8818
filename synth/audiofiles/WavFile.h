#pragma once
// WavFile: RIFF WAVE files over the chunk tree. Opening parses the structure once and keeps
// the "fmt ", "smpl" and text chunks in memory; samples stay in the file and are read as
// raw frames on demand. Writing builds the chunks first, streams the frames behind a
// zero-filled header area and writes every header at close, when the sizes are known.
//
// Mode kAudioUpdate rewrites headers and adds texts in place; it refuses frames and any
// change that would move sample data already in the file.

#include <cstddef>
#include <cstdint>

#include "synth/audiofiles/AudioFormat.h"
#include "synth/audiofiles/AudioFrameFile.h"

class WavFile : public AudioFrameFile {
public:
    explicit WavFile(const char* path = nullptr, int32_t mode = kAudioRead);
    ~WavFile() override;

    int32_t Open(const char* path, int32_t mode);
    // Adds a root and parses the chunk structure from the current file position.
    int32_t ParseChunks();

    // Freshly converted from the "fmt " chunk; null without one or after a failed open.
    AudioFormat* GetFormat();
    // Builds "fmt " and "data" for writing (with "fact" for data other than PCM), or
    // rewrites an existing "fmt ".
    int32_t SetFormat(const AudioFormat& format);

    // Text ids are four letters as a number, the first letter in the high byte ('INAM').
    int32_t SetText(uint32_t id, const char* text);
    const char* GetText(uint32_t id) const;
    const char* GetTextAt(int32_t index, uint32_t* id) const;

    // Raw frames as stored, from the read position. count is in/out; 0 or -1.
    int32_t ReadFrames(void* buffer, int32_t* count);
    // Appends frames in file format; 0, or -1 when not every byte was written.
    int32_t WriteFrames(const void* buffer, int32_t count);

    int64_t FrameOffset(int32_t frame, int32_t* frameSize) const;
    int64_t FrameCount() const;
    int32_t FrameSize() const;

    // The header writing of Close without closing; 0, or -1 when a write failed.
    int32_t UpdateHeaders();
    // Writes what a writer must, closes the file and frees the chunks; 0 or -1 as above.
    int32_t Close();

private:
    bool IsContainerId(uint32_t id) const override;
    bool NoteContainer(AudioChunk* chunk, bool* keepChildren) override;
    bool KeepsData(uint32_t id) const override;
    int32_t ContentKindOf(uint32_t id) const override;
    uint32_t RequiredSize(uint32_t id) const override;
    void NoteChunk(AudioChunk* chunk) override;

    void Reset();
    // Bytes per frame from "fmt "; 0 without "fmt " and "data" or for an unusable format.
    int32_t CurrentFrameSize() const;

    AudioChunk* riff_ = nullptr;
    AudioChunk* info_ = nullptr;
    AudioChunk* fmt_ = nullptr;
    AudioChunk* fact_ = nullptr;  // written with non-PCM data
    AudioChunk* data_ = nullptr;
    AudioChunk* junk_ = nullptr;
    AudioChunk* smpl_ = nullptr;
};

// The first 12 of up to 100 bytes read are "RIFF", any size and "WAVE".
bool IsWavFile(const char* path);
// "WAV <channels> <bits>-bit <encoding> @ <rate> Hz"; "WAV [open error]" and false when
// the file does not open, "WAV [prg error]" and false for a null path.
bool DescribeWavFile(const char* path, char* text, size_t size = kAudioDescriptionSize);
// The first loop of the "smpl" chunk, in sample frames; true when start < end.
bool GetWavLoopPoints(const char* path, uint32_t* start, uint32_t* end);

// A format chunk of size bytes (at least 16) and the AudioFormat it describes. The
// extensible tag (0xFFFE) stands for its sub-format, PCM or float; without a complete
// sub-format, or with another, the encoding is unknown.
void WavFormatToAudioFormat(const uint8_t* chunk, AudioFormat* format, uint32_t size = 16);
// Fills a 16-byte format chunk; answers the bytes per sample.
int32_t AudioFormatToWavFormat(const AudioFormat& format, uint8_t* chunk);

// A format record whose encoding code follows the sample rate.
struct CodecFormat {
    int16_t channels = 0;
    int16_t bitsPerSample = 0;
    int32_t sampleRate = 0;
    int32_t encoding = 0;
};
// As AudioFormatToWavFormat with the codec codes 4 -> 7, 5 -> 6, 6 and 7 -> 2, others 0.
int32_t CodecFormatToWavFormat(const CodecFormat& format, uint8_t* chunk);
