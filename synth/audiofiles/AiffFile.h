#pragma once
// AiffFile: AIFF and AIFF-C files (big-endian IFF "FORM" containers) over the chunk tree,
// in the manner of WavFile: the structure is parsed once at open, "COMM" and the text
// chunks are held in memory and samples stay in the file; writing builds the chunks,
// streams frames behind a zero-filled header area and writes the headers at close.
//
// Mode kAudioUpdate rewrites headers and adds texts in place; it refuses frames and any
// change that would move sample data already in the file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "synth/audiofiles/AudioFormat.h"
#include "synth/audiofiles/AudioFrameFile.h"

class AiffFile : public AudioFrameFile {
public:
    explicit AiffFile(const char* path = nullptr, int32_t mode = kAudioRead);
    ~AiffFile() override;

    int32_t Open(const char* path, int32_t mode);
    // Adds a root and parses the chunk structure from the current file position.
    int32_t ParseChunks();
    bool IsAifc() const { return aifc_; }

    // Computed from "COMM"; null without one or after a failed open.
    AudioFormat* GetFormat();
    // The sample frames "COMM" declares; 0 without it.
    uint32_t FrameCountFromHeader() const;
    // Builds the chunks for writing (AIFF-C when asked), or rewrites an existing "COMM".
    // Only PCM (encodings 1 and 2) can be written: others answer -3.
    int32_t SetFormat(const AudioFormat& format, bool aifc);

    // Text ids 'IART', 'ICMT', 'ICOP' and 'INAM' (first letter in the high byte), stored
    // as "AUTH", "ANNO", "(c) " and "NAME".
    int32_t SetText(uint32_t id, const char* text);
    const char* GetText(uint32_t id) const;
    // The index-th of the FORM's "(c) ", "NAME", "AUTH", "ANNO" and "COMT" chunks, with its
    // own id (first letter high). A "COMT" chunk answers its comments, one per line.
    const char* GetTextAt(int32_t index, uint32_t* id) const;

    // True for "sowt" data, whose samples are stored low byte first.
    bool DataIsLittleEndian() const { return littleEndianData_; }
    // Raw frames as stored (big-endian, or little-endian for "sowt"). count is in/out.
    int32_t ReadFrames(void* buffer, int32_t* count);
    // Frames as native 16-bit samples: 8-bit scaled up, 24- and 32-bit cut to their upper
    // 16 bits, float scaled by 32767.
    int32_t ReadFrames16(int16_t* buffer, int32_t* count);
    // Native samples of the format (8-bit signed, 16-, 24- or 32-bit little-endian), stored
    // big-endian; 0, or -1 when not every byte was written.
    int32_t WriteFrames(const void* samples, int32_t count);
    int64_t FrameOffset(int32_t frame, int32_t* frameSize) const;

    // The header writing of Close without closing; 0, or -1 when a write failed.
    int32_t UpdateHeaders();
    int32_t Close();

private:
    bool IsContainerId(uint32_t id) const override;
    bool NoteContainer(AudioChunk* chunk, bool* keepChildren) override;
    bool KeepsData(uint32_t id) const override;
    int32_t ContentKindOf(uint32_t id) const override;
    uint32_t RequiredSize(uint32_t id) const override;
    void NoteChunk(AudioChunk* chunk) override;

    void Reset();
    bool ComputeFormat(AudioFormat* format, bool* littleEndian) const;
    int32_t CurrentFrameSize() const;
    uint8_t* Scratch(int64_t bytes);
    // The "SSND" offset field: bytes to skip before the first frame.
    void ReadSoundOffset();
    int64_t SoundStart() const { return ssnd_->dataOffset + 8 + soundOffset_; }
    void ReadComments();
    const char* TextOf(const AudioChunk* chunk) const;

    bool aifc_ = false;
    bool littleEndianData_ = false;
    std::unique_ptr<uint8_t[]> writeBuffer_;
    int64_t writeBufferSize_ = 0;
    // Per object, so readers on different threads never share it.
    std::unique_ptr<uint8_t[]> scratch_;
    int64_t scratchSize_ = 0;
    AudioChunk* form_ = nullptr;
    AudioChunk* info_ = nullptr;
    AudioChunk* comm_ = nullptr;
    AudioChunk* ssnd_ = nullptr;
    AudioChunk* junk_ = nullptr;
    uint32_t soundOffset_ = 0;
    // The texts of the "COMT" chunks, by chunk.
    std::vector<std::pair<const AudioChunk*, std::string>> comments_;
};

// Up to 100 bytes read hold at least 12, "FORM" at 0 and "AIFF" or "AIFC" at 8.
bool IsAiffFile(const char* path);
// "AIFF <channels> <bits>-bit <encoding> @ <rate> Hz"; "AIFF [open error]" and false when
// the file does not open, "AIFF [prg error]" and false for a null path.
bool DescribeAiffFile(const char* path, char* text, size_t size = kAudioDescriptionSize);
