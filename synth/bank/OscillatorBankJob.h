#pragma once
// What an oscillator-bank kernel needs of a set for one call, and the helpers the kernels
// share. Every kernel follows the same per-sample arithmetic; they differ only in how many
// lanes they add at once and so in the order of the final additions.
//
// The kernels walk blocks in the outer loop and samples in the inner one, with the sample
// sums kept per lane in a small accumulator on the stack. Each lane still adds its blocks
// in block order, exactly as a sample-by-sample walk over all blocks would, while a
// block's state stays in registers for a whole chunk of samples.

#include <cstdint>

struct OscillatorBankJob {
    float* blocks;       // 64 floats per block, whole blocks
    int32_t blockCount;  // blocks that hold partials
    int32_t frames;      // at least 1
    float* out;
    float gain;            // output gain
    float incrementScale;  // increment factor x frequency scale: frequency to increment
    const float* table;    // the sine table, kTableLength + 1 entries
    // Groups of lanes whose frequencies cannot move, or that cannot sound, take a shorter
    // way to the same bits; off only to check exactly that.
    bool skipIdleGroups = true;
};

// Samples per accumulator chunk.
inline constexpr int32_t kOscillatorChunk = 128;
inline constexpr float kOscillatorMaxIncrement = 8192.0f;
inline constexpr float kOscillatorTableLength = 16384.0f;
// Table indexes are wrapped with this mask. For every phase the arithmetic produces
// (0 to 16384) it changes nothing, since entry 16384 equals entry 0; a phase from outside
// (a corrupt file, a kernel bug) can then never read outside the table.
inline constexpr int32_t kOscillatorIndexMask = 16383;

// GCC contracts a multiply and an add into one fused operation whenever the target has
// one; the bank's arithmetic rounds the product first, on every processor alike.
#if defined(__GNUC__) && !defined(__clang__)
#define VORL_NO_FP_CONTRACT __attribute__((optimize("fp-contract=off")))
#else
#define VORL_NO_FP_CONTRACT
#endif

// Adds each frame's lane sums, times the gain, to out. Eight lanes: (x0 + x4) ... then
// (y0 + y1) + (y2 + y3). Four lanes: (x0 + x1) + (x2 + x3).
void AddChunkSums8(const float* lanes, int32_t frames, float gain, float* out);
void AddChunkSums4(const float* lanes, int32_t frames, float gain, float* out);

void RenderOscillatorBankPortable(const OscillatorBankJob& job, bool glide);
#if defined(__x86_64__)
void RenderOscillatorBankSSE(const OscillatorBankJob& job, bool glide);
void RenderOscillatorBankAVX(const OscillatorBankJob& job, bool glide);
void RenderOscillatorBankAVX2(const OscillatorBankJob& job, bool glide);
void RenderOscillatorBankAVX512(const OscillatorBankJob& job, bool glide);
#endif
#if defined(__aarch64__)
void RenderOscillatorBankNEON(const OscillatorBankJob& job, bool glide);
#endif
