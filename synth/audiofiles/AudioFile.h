#pragma once
// AudioFile: holds a WAV (type 3) or an AIFF (type 4) file object and forwards every call
// to it. With any other type the status calls answer -10 and the others null or 0.

#include <cstdint>
#include <memory>

#include "synth/audiofiles/AudioFormat.h"

class AiffFile;
class WavFile;

enum AudioFileType : int32_t { kAudioFileWav = 3, kAudioFileAiff = 4 };

class AudioFile {
public:
    AudioFile(const char* path, int32_t type, int32_t mode);
    AudioFile(const AudioFile&) = delete;
    AudioFile& operator=(const AudioFile&) = delete;
    // Closes the held object, writing what its close writes.
    ~AudioFile();

    int32_t Status() const;
    int32_t Type() const { return type_; }
    // The type must be the one the object was made with.
    int32_t Open(const char* path, int32_t type, int32_t mode);
    // AIFF: written as AIFF-C unless the encoding is PCM (1) or float (3).
    int32_t SetFormat(const AudioFormat& format);
    AudioFormat* GetFormat();
    // Text ids are four-letter RIFF INFO ids as numbers, the first letter high ('INAM').
    int32_t SetText(uint32_t id, const char* text);
    const char* GetText(uint32_t id) const;
    const char* GetTextAt(int32_t index, uint32_t* id) const;
    int32_t SetReadPosition(int32_t frame);
    // Whether ReadFrames hands out samples low byte first (WAV, AIFF-C "sowt").
    bool DataIsLittleEndian() const;
    // Raw frames as the file stores them.
    int32_t ReadFrames(void* buffer, int32_t* count);
    int32_t WriteFrames(const void* buffer, int32_t count);
    // Writes the headers and closes the held object early; 0, or -1 when a write failed.
    int32_t Close();

private:
    int32_t type_;
    int32_t status_ = kAudioOk;
    std::unique_ptr<WavFile> wav_;
    std::unique_ptr<AiffFile> aiff_;
};
