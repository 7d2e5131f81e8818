#pragma once
// The format record that the WAV and AIFF readers report and their writers accept, the
// encoding codes and the status codes of the audio-file library.

#include <cstddef>
#include <cstdint>

enum AudioEncoding : int32_t {
    kEncodingUnknown = 0,
    kEncodingPCM = 1,
    kEncodingPCMAifc = 2,  // PCM that the AIFF writer stores as AIFF-C
    kEncodingFloat = 3,
    kEncodingULaw = 4,
    kEncodingALaw = 5,
    kEncodingADPCM = 6,
};

// Status values of the library.
enum AudioStatus : int32_t {
    kAudioOk = 0,
    kAudioError = -1,        // cannot open, bad argument or I/O failure
    kAudioWrongKind = -2,    // not a WAV (or AIFF) file, or a damaged header
    kAudioUnsupported = -3,  // an encoding or format the reader or writer does not handle
    kAudioUnknownType = -10  // an AudioFile type that is neither WAV nor AIFF
};

// Open modes of the file objects.
enum AudioOpenMode : int32_t { kAudioRead = 0, kAudioCreate = 1, kAudioUpdate = 2 };

// Sample rates outside this range are refused by the readers that must convert them.
constexpr double kMinSampleRate = 1.0;
constexpr double kMaxSampleRate = 10000000.0;

struct AudioFormat {
    int32_t encoding = kEncodingUnknown;
    int16_t channels = 0;
    int16_t bitsPerSample = 0;
    int32_t sampleRate = 0;  // frames per second
};

// Bytes of one sample: (bits + 7) / 8.
int32_t AudioBytesPerSample(const AudioFormat& format);
// Bytes of one frame (one sample per channel); 0 or less for an unusable format.
int32_t AudioFrameSize(const AudioFormat& format);

// "unknown", "PCM", "float", "u-law", "a-law", "ADPCM".
const char* AudioEncodingWord(int32_t encoding);
// "mono", "stereo", "3-channel", "4-channel", ">4-channel".
const char* AudioChannelWord(int32_t channels);

// Room for every description line the library writes.
constexpr size_t kAudioDescriptionSize = 64;

// "<kind> <channels> <bits>-bit <encoding> @ <rate> Hz", cut to size.
void FormatAudioDescription(const char* kind, const AudioFormat& format, char* text, size_t size);
