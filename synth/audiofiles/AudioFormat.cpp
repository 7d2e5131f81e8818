/*
 * Works out sample and frame sizes in bytes and turns a format record into a line of text.
 */
#include "synth/audiofiles/AudioFormat.h"

#include <cstdio>

int32_t AudioBytesPerSample(const AudioFormat& format) {
    // Partial bytes round up: 12 bits give 19 / 8 = 2 bytes, and 24 bits give 31 / 8 = 3.
    return (format.bitsPerSample + 7) / 8;
}

int32_t AudioFrameSize(const AudioFormat& format) {
    // An unset format ends here with 0, a frame size that ReadSoundFrames refuses.
    if (format.channels <= 0 || format.bitsPerSample <= 0) return 0;
    return format.channels * AudioBytesPerSample(format);
}

const char* AudioEncodingWord(int32_t encoding) {
    switch (encoding) {
        case kEncodingPCM:
            return "PCM";
        case kEncodingFloat:
            return "float";
        case kEncodingULaw:
            return "u-law";
        case kEncodingALaw:
            return "a-law";
        case kEncodingADPCM:
            return "ADPCM";
        default:
            return "unknown";
    }
}

const char* AudioChannelWord(int32_t channels) {
    switch (channels) {
        case 1:
            return "mono";
        case 2:
            return "stereo";
        case 3:
            return "3-channel";
        case 4:
            return "4-channel";
        default:
            return ">4-channel";
    }
}

void FormatAudioDescription(const char* kind, const AudioFormat& format, char* text, size_t size) {
    if (!text || size == 0) return;
    // snprintf cuts a line that is too long and still ends it with a zero, which needs the size
    // above 0 checked before.
    std::snprintf(text, size, "%s %s %d-bit %s @ %d Hz", kind, AudioChannelWord(format.channels),
                  static_cast<int>(format.bitsPerSample), AudioEncodingWord(format.encoding),
                  static_cast<int>(format.sampleRate));
}
