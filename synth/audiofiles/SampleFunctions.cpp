/*
 * Stateless helpers that swap, split, join, mix and clamp samples. The split and join loops mirror
 * each other and derive whole frames from a byte count; array lengths are the caller's
 * responsibility.
 */
#include "synth/audiofiles/SampleFunctions.h"

#include <algorithm>
#include <cmath>

uint32_t SwapInt32(uint32_t value) {
    // The masks keep the middle bytes in their own slots: 0x11223344 becomes 0x44332211.
    return (value >> 24) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
}

uint16_t SwapInt16(uint16_t value) {
    return static_cast<uint16_t>((value >> 8) | (value << 8));
}

void SwapInt16Array(const int16_t* source, int16_t* destination, int32_t count) {
    if (!source || !destination) return;
    for (int32_t i = 0; i < count; ++i) {
        destination[i] = static_cast<int16_t>(SwapInt16(static_cast<uint16_t>(source[i])));
    }
}

void SplitStereo16(const int16_t* frames, int32_t byteCount, int16_t* left, int16_t* right) {
    if (!frames || byteCount < 4) return;
    // Leftover bytes are ignored: 10 bytes hold 2 frames.
    int32_t count = byteCount / 4;
    for (int32_t i = 0; i < count; ++i) {
        if (left) left[i] = frames[2 * i];
        if (right) right[i] = frames[2 * i + 1];
    }
}

void JoinStereo16(int16_t* frames, int32_t byteCount, const int16_t* left, const int16_t* right) {
    if (!frames || byteCount < 4) return;
    int32_t count = byteCount / 4;
    for (int32_t i = 0; i < count; ++i) {
        // A null channel leaves its slots in frames as they were, so one side can be replaced
        // alone.
        if (left) frames[2 * i] = left[i];
        if (right) frames[2 * i + 1] = right[i];
    }
}

void SplitQuad16(const int16_t* frames, int32_t byteCount, int16_t* const channels[4]) {
    if (!frames || !channels || byteCount < 8) return;
    int32_t count = byteCount / 8;
    for (int32_t c = 0; c < 4; ++c) {
        if (!channels[c]) continue;
        for (int32_t i = 0; i < count; ++i) channels[c][i] = frames[4 * i + c];
    }
}

void JoinQuad16(int16_t* frames, int32_t byteCount, const int16_t* const channels[4]) {
    if (!frames || !channels || byteCount < 8) return;
    int32_t count = byteCount / 8;
    for (int32_t c = 0; c < 4; ++c) {
        if (!channels[c]) continue;
        for (int32_t i = 0; i < count; ++i) frames[4 * i + c] = channels[c][i];
    }
}

void MixAdd16(int16_t* destination, const int16_t* source, int32_t count) {
    if (!destination || !source || count <= 0) return;
    for (int32_t i = 0; i < count; ++i) {
        // The 32-bit sum cannot overflow: 30000 + 10000 gives 40000 and is held to 32767. A stored
        // -32768 becomes -32767 even when silence is added.
        int32_t sum = destination[i] + source[i];
        if (sum > 32767) sum = 32767;
        if (sum < -32767) sum = -32767;
        destination[i] = static_cast<int16_t>(sum);
    }
}

double ClampDouble(double value, double low, double high) {
    // If low exceeds high the result is high. NaN fails both comparisons and passes through.
    if (value < low) value = low;
    if (value > high) value = high;
    return value;
}

float ClampFloat(float value, float low, float high) {
    if (value < low) value = low;
    if (value > high) value = high;
    return value;
}

int16_t FloatToSample16(float value) {
    float x = value * 32767.0f;
    // NaN alone differs from itself. It must be caught first, since std::clamp would let it
    // through to lround, which has no defined result for it.
    if (!(x == x)) return 0;
    x = std::clamp(x, -32768.0f, 32767.0f);
    // Halves round away from zero: 0.5 scales to 16383.5 and gives 16384.
    return static_cast<int16_t>(std::lround(x));
}
