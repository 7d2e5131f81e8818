#pragma once
// Byte-order reversal and the 16-bit sample helpers of the audio-file library.

#include <cstdint>

uint32_t SwapInt32(uint32_t value);
uint16_t SwapInt16(uint16_t value);
// Swaps count 16-bit values; source and destination may be the same array.
void SwapInt16Array(const int16_t* source, int16_t* destination, int32_t count);

// Interleaved 16-bit stereo frames of byteCount bytes to and from two channel arrays
// (byteCount / 4 frames). A null channel array is left out.
void SplitStereo16(const int16_t* frames, int32_t byteCount, int16_t* left, int16_t* right);
void JoinStereo16(int16_t* frames, int32_t byteCount, const int16_t* left, const int16_t* right);
// The same for four channels (byteCount / 8 frames); channels[i] may be null.
void SplitQuad16(const int16_t* frames, int32_t byteCount, int16_t* const channels[4]);
void JoinQuad16(int16_t* frames, int32_t byteCount, const int16_t* const channels[4]);

// destination[i] += source[i], held to -32767 .. 32767.
void MixAdd16(int16_t* destination, const int16_t* source, int32_t count);

// A sample of -1 .. 1 as 16 bits: scaled by 32767, rounded to the nearest step and held
// to the 16-bit range (a louder sample clips instead of wrapping around); NaN is silence.
int16_t FloatToSample16(float value);

// Holds the value to low .. high; low is applied first, then high.
double ClampDouble(double value, double low, double high);
float ClampFloat(float value, float low, float high);
