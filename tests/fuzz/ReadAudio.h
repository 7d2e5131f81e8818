/*
 * Takes one audio file through three stages: its frames are written to a new file and compared
 * with what reads back, the input is opened again for text, offset and frame reads, and a copy is
 * updated in place and read once more. The copy and the written files go to the scratch path or
 * that path with an ending, so runs at the same time need scratch paths of their own. A file
 * without a readable format is no failure: the round trip returns early and the later stages still
 * run on it. Only a round trip that differs, or a read format that can't be written, aborts; the
 * other stages ignore most results and just run the readers.
 */
#pragma once
// Drives the WAV and AIFF readers (and an in-place update) over one file the way their
// users do. Shared by the fuzz targets and the seed regression test.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "synth/audiofiles/AiffFile.h"
#include "synth/audiofiles/AudioFile.h"
#include "synth/audiofiles/WavFile.h"

namespace fuzzaudio {

constexpr uint32_t kInam = 0x494E414D;  // 'INAM'
constexpr uint32_t kIcmt = 0x49434D54;  // 'ICMT'

// Both streams close on return, so the copy is complete on disk before a caller opens it for
// update.
inline void CopyFile(const char* from, const std::string& to) {
    std::ifstream in(from, std::ios::binary);
    std::ofstream out(to, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
}

// Touches every byte of each text, so a missing terminator shows.
template <typename File>
size_t ReadTexts(const File& file) {
    size_t total = 0;
    uint32_t id = 0;
    // The first null text ends the walk; the bound of 64 keeps a file with very many texts short.
    for (int32_t i = 0; i < 64; ++i) {
        const char* text = file.GetTextAt(i, &id);
        if (!text) break;
        total += std::strlen(text);
    }
    if (const char* name = file.GetText(kInam)) total += std::strlen(name);
    return total;
}

// Here frameSize is the bytes one frame takes in the buffer, which for converting reads can exceed
// its stored size. Each call of read gets the buffer's capacity in frames through count and puts
// the number it read there.
template <typename File, typename Read>
void ReadAllFrames(File& file, int32_t frameSize, Read read) {
    if (frameSize <= 0) return;
    std::vector<uint8_t> buffer(1 << 16);
    // With 6-byte frames this gives 65536 / 6 = 10922 frames a call. A frame larger than the
    // buffer gives 0, raised to 1, and the next check then leaves before anything is read.
    int32_t perCall = std::max<int32_t>(1, static_cast<int32_t>(buffer.size() / frameSize));
    if (static_cast<size_t>(frameSize) > buffer.size()) return;
    file.SetReadPosition(0);
    for (int i = 0; i < 64; ++i) {
        int32_t count = perCall;
        if (read(buffer.data(), &count) != 0 || count <= 0) break;
    }
}

[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "round trip: %s\n", what);
    std::abort();
}

// Every whole frame from the start, up to a bound that keeps one run short.
template <typename Read>
std::vector<uint8_t> FramesFromStart(int32_t frameSize, Read read) {
    std::vector<uint8_t> out;
    if (frameSize <= 0 || frameSize > (1 << 16)) return out;
    std::vector<uint8_t> buffer(static_cast<size_t>(frameSize) * 64);
    // The bound is tested before a batch, so the result can pass 1 MiB by part of one: 6-byte
    // frames come 384 bytes at a time and stop at 1048704.
    while (out.size() < (1u << 20)) {
        int32_t count = 64;
        if (read(buffer.data(), &count) != 0 || count <= 0) break;
        out.insert(out.end(), buffer.begin(), buffer.begin() + count * frameSize);
    }
    return out;
}

// Each sample's bytes reversed: one byte order to the other.
inline std::vector<uint8_t> Reversed(const std::vector<uint8_t>& bytes, int32_t sampleSize) {
    // A 24-bit sample 01 02 03 becomes 03 02 01, and single bytes stay as they are. Bytes after
    // the last whole sample are left zero. The sample size must be positive, or the loop would not
    // advance.
    std::vector<uint8_t> out(bytes.size());
    for (size_t i = 0; i + sampleSize <= bytes.size(); i += sampleSize) {
        for (int32_t b = 0; b < sampleSize; ++b) out[i + b] = bytes[i + sampleSize - 1 - b];
    }
    return out;
}

// The frames of a readable WAV file, written with its format to a new file, read back
// the same.
inline void WavRoundTrip(const char* path, const std::string& scratch) {
    WavFile file(path, kAudioRead);
    const AudioFormat* read = file.GetFormat();
    if (!read) return;
    const AudioFormat format = *read;
    const int32_t frameSize = file.FrameSize();
    file.SetReadPosition(0);
    std::vector<uint8_t> frames =
        FramesFromStart(frameSize, [&](void* b, int32_t* c) { return file.ReadFrames(b, c); });
    if (frames.empty()) return;
    {
        // The writer's scope ends before the file is opened for reading. A refused format counts
        // as broken because the reader itself supplied it.
        WavFile out(scratch.c_str(), kAudioCreate);
        if (out.SetFormat(format) != kAudioOk) Broken("a read WAV format does not write");
        if (out.WriteFrames(frames.data(), static_cast<int32_t>(frames.size() / frameSize)) !=
                kAudioOk ||
            out.Close() != kAudioOk) {
            return;  // the disk may be full; not a fault of the reader
        }
    }
    WavFile back(scratch.c_str(), kAudioRead);
    const AudioFormat* again = back.GetFormat();
    if (!again || again->encoding != format.encoding || again->channels != format.channels ||
        again->bitsPerSample != format.bitsPerSample || again->sampleRate != format.sampleRate) {
        Broken("a written WAV reads back with another format");
    }
    // No read position is set on this reader, so the check also relies on a new one starting at
    // the first frame.
    if (FramesFromStart(back.FrameSize(),
                        [&](void* b, int32_t* c) { return back.ReadFrames(b, c); }) != frames) {
        Broken("a written WAV reads back with other frames");
    }
}

// The same for AIFF; its writer takes native (little-endian) samples.
inline void AiffRoundTrip(const char* path, const std::string& scratch) {
    AiffFile file(path, kAudioRead);
    const AudioFormat* read = file.GetFormat();
    if (!read) return;
    const AudioFormat format = *read;
    int32_t frameSize = 0;
    if (file.FrameOffset(0, &frameSize) < 0 || format.channels <= 0) return;
    const int32_t sampleSize = AudioBytesPerSample(format);
    file.SetReadPosition(0);
    std::vector<uint8_t> raw =
        FramesFromStart(frameSize, [&](void* b, int32_t* c) { return file.ReadFrames(b, c); });
    if (raw.empty()) return;
    // A big-endian 16-bit sample 12 34 is handed to the writer as 34 12.
    std::vector<uint8_t> native = file.DataIsLittleEndian() ? raw : Reversed(raw, sampleSize);
    {
        AiffFile out(scratch.c_str(), kAudioCreate);
        if (out.SetFormat(format, false) != kAudioOk) Broken("a read AIFF format does not write");
        if (out.WriteFrames(native.data(), static_cast<int32_t>(native.size() / frameSize)) !=
                kAudioOk ||
            out.Close() != kAudioOk) {
            return;
        }
    }
    AiffFile back(scratch.c_str(), kAudioRead);
    const AudioFormat* again = back.GetFormat();
    // Unlike the WAV check, this one leaves the encoding out.
    if (!again || again->channels != format.channels ||
        again->bitsPerSample != format.bitsPerSample || again->sampleRate != format.sampleRate) {
        Broken("a written AIFF reads back with another format");
    }
    // The written file holds big-endian samples, so the expected bytes are the native ones
    // reversed, even when the input was little-endian.
    if (FramesFromStart(frameSize, [&](void* b, int32_t* c) { return back.ReadFrames(b, c); }) !=
        Reversed(native, sampleSize)) {
        Broken("a written AIFF reads back with other frames");
    }
}

inline void ExerciseWav(const char* path, const std::string& scratch) {
    WavRoundTrip(path, scratch + ".wav");
    {
        WavFile file(path, kAudioRead);
        if (const AudioFormat* format = file.GetFormat()) {
            (void)format->sampleRate;
        }
        // In a file of fewer than four frames, index 3 lies past the end.
        int32_t frameSize = 0;
        file.FrameOffset(3, &frameSize);
        file.FrameCount();
        ReadTexts(file);
        ReadAllFrames(file, file.FrameSize(),
                      [&](void* b, int32_t* c) { return file.ReadFrames(b, c); });
    }
    uint32_t start = 0, end = 0;
    GetWavLoopPoints(path, &start, &end);
    char line[kAudioDescriptionSize];
    DescribeWavFile(path, line);
    IsWavFile(path);
    {
        AudioFile file(path, kAudioFileWav, kAudioRead);
        if (const AudioFormat* format = file.GetFormat()) {
            // The frame size is worked out from the format here, not asked of the reader as above.
            ReadAllFrames(file, AudioFrameSize(*format),
                          [&](void* b, int32_t* c) { return file.ReadFrames(b, c); });
        }
    }
    // Update in place on a copy, then read the result again.
    CopyFile(path, scratch);
    {
        WavFile file(scratch.c_str(), kAudioUpdate);
        file.SetText(kIcmt, "fuzz");
        // Setting the format the file already has sends the update through its format path without
        // asking for a change.
        if (AudioFormat* format = file.GetFormat()) file.SetFormat(*format);
        file.Close();
    }
    WavFile again(scratch.c_str(), kAudioRead);
    ReadTexts(again);
}

inline void ExerciseAiff(const char* path, const std::string& scratch) {
    AiffRoundTrip(path, scratch + ".aiff");
    {
        AiffFile file(path, kAudioRead);
        const AudioFormat* format = file.GetFormat();
        file.FrameCountFromHeader();
        // Stays 0 if no frame size is reported, and ReadAllFrames then returns at once.
        int32_t frameSize = 0;
        file.FrameOffset(3, &frameSize);
        ReadTexts(file);
        if (format) {
            ReadAllFrames(file, frameSize,
                          [&](void* b, int32_t* c) { return file.ReadFrames(b, c); });
            // 16-bit output needs two bytes per channel, whatever the stored size.
            int32_t outFrame = std::max<int32_t>(frameSize, 2 * format->channels);
            // For 8-bit stereo a stored frame is 2 bytes but its output is 4, so 16384 frames fit
            // a call; counting by the stored size would ask for 32768 and overrun the buffer.
            // ReadAllFrames rewinds first, so this pass covers the same frames again.
            ReadAllFrames(file, outFrame, [&](void* b, int32_t* c) {
                return file.ReadFrames16(static_cast<int16_t*>(b), c);
            });
        }
    }
    char line[kAudioDescriptionSize];
    DescribeAiffFile(path, line);
    IsAiffFile(path);
    CopyFile(path, scratch);
    {
        AiffFile file(scratch.c_str(), kAudioUpdate);
        file.SetText(kInam, "fuzz");
        // Passing IsAifc() keeps the copy the kind of file it was.
        if (AudioFormat* format = file.GetFormat()) file.SetFormat(*format, file.IsAifc());
        file.Close();
    }
    AiffFile again(scratch.c_str(), kAudioRead);
    ReadTexts(again);
}

}  // namespace fuzzaudio
