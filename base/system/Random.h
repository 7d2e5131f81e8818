#pragma once
// xoroshiro128+ random numbers. Every operation takes an optional state; null uses the
// process-wide state, which starts from the same value in every run and may be drawn
// from by several threads at once (each draw takes exactly one step of the sequence).

#include <cstdint>

class PBuffer;

struct RandomState {
    uint64_t s0 = 0;
    uint64_t s1 = 0;

    void Flatten(PBuffer& buffer) const;
    // Values past the end of the buffer read as 0.
    void Unflatten(PBuffer& buffer);
};

// The output s0 + s1 of one step.
uint64_t RandomNextUInt64(RandomState* state = nullptr);
uint32_t RandomNextUInt32(RandomState* state = nullptr);
// In [0, 1]: 1.0 itself comes up with probability 2^-25.
float RandomUnitFloat(RandomState* state = nullptr);
float RandomFloatInRange(float a, float b, RandomState* state = nullptr);
float RandomFloatInRange(RandomState* state, float a, float b);
int32_t RandomIntInRange(int32_t a, int32_t b, RandomState* state = nullptr);
int32_t RandomIntInRange(RandomState* state, int32_t a, int32_t b);
// A value within spread * (max - min) / 2 of centre, then held inside [min, max].
float RandomAround(float centre, float spread, float min, float max, RandomState* state = nullptr);
float RandomAround(RandomState* state, float centre, float spread, float min, float max);

// A fresh state from the clock and two steps of the process-wide state.
void SeedRandomState(RandomState* out);
inline void SeedRandomFromTime(RandomState* out) {
    SeedRandomState(out);
}

void GetRandomState(RandomState* out);
void SetRandomState(const RandomState* in);
void CopyRandomState(RandomState* dst, const RandomState* src);
