/*
 * Stateless conversions for pitch, level and tempo, plus interpolation and a sinc kernel. The
 * kernel is computed by SincKernelValue or read from a shared table by SincKernel, and the
 * windowed and shifted forms go through the table reader after their range check.
 */
#include "synth/dsp/SynthMath.h"

#include <cmath>
#include <limits>

#include "synth/bank/SharedTables.h"

float MIDINoteToFrequency(float note) {
    // Note 69 is 440 Hz and twelve notes make an octave, so note 81 gives 880.
    return 440.0f * std::exp2((note - 69.0f) * 0.083333336f);
}

float FrequencyToMIDINote(float frequency) {
    if (!(frequency > 0.0f)) return 0.0f;
    // The constants are 12 / ln 2 and 1 / 440, the inverse of the conversion above.
    return 69.0f + 17.31234f * std::log(frequency * 0.0022727272f);
}

float OctavesBetween(float a, float b) {
    return std::log(a / b) * 1.442695f;
}

float TransposeByOctaves(float octaves, float value) {
    return value * static_cast<float>(std::pow(2.0, static_cast<double>(octaves)));
}

float AmplitudeToDB(float amplitude, float floor) {
    float db = 20.0f * std::log10(amplitude);
    return db > floor ? db : floor;  // also maps NaN and -inf to the floor
}

float DBToAmplitude(float level, float floor) {
    // A level at the floor is already silence, as is NaN.
    return level > floor ? std::pow(10.0f, level * 0.05f) : 0.0f;
}

float InterpolateLinear(float x, float x0, float y0, float x1, float y1) {
    if (x0 == x1) return y0;
    float t = (x - x0) / (x1 - x0);
    return (1.0f - t) * y0 + t * y1;
}

void LerpPoint(float t, float x0, float y0, float x1, float y1, float* outY, float* outX) {
    if (outY) *outY = (1.0f - t) * y0 + t * y1;
    if (outX) *outX = (1.0f - t) * x0 + t * x1;
}

float BeatsToMilliseconds(float beats, float tempo) {
    return beats * 60000.0f / tempo;
}

float BarDivisionRate(int32_t n, float tempo) {
    return 4.2666669f / static_cast<float>(n) * tempo;
}

int32_t BarDivisionCount(float a, float tempo) {
    float count = 4.2666669f / a * tempo;
    // A zero or odd divisor must not turn into an out-of-range conversion.
    if (std::isnan(count)) return 0;
    // This is the largest float below 2^31; converting a float outside the int32 range is
    // undefined.
    if (count >= 2147483520.0f) return std::numeric_limits<int32_t>::max();
    if (count <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(count);
}

float SincKernelValue(float x) {
    if (x == 0.0f) return 1.0f;
    if (x < -1.0f || x > 1.0f) return 0.0f;
    float a = 4.5f * x;
    // At x = 1, sin(4.5) / 4.5 is about -0.2172, which the scale turns into -0.1785, cancelling
    // the offset.
    return kSincKernelScale * std::sin(a) / a + kSincKernelOffset;
}

float SincKernel(float x) {
    const float* table = gSincTable;
    if (table == nullptr) return SincKernelValue(x);  // tables not built yet
    // Callers keep x in [-1, 1]; the index is still kept inside the table.
    float position = (x + 1.0f) * 8192.0f;
    // NaN fails both comparisons and reads entry 0. The table needs kSharedTableLength + 1
    // entries, since x = 1 may read the last one.
    int32_t index = 0;
    if (position >= static_cast<float>(kSharedTableLength)) {
        index = kSharedTableLength;
    } else if (position > 0.0f) {
        index = static_cast<int32_t>(position);
    }
    return table[index];
}

float SincKernelWindowed(float u) {
    if (!(u >= -1.0f && u <= 1.0f)) return 0.0f;
    return SincKernel(u);
}

float ShiftedSincKernel(float x) {
    return SincKernelWindowed(x - 1.0f);
}
