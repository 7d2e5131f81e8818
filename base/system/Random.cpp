/*
 * Draws raw 64-bit outputs from a caller's state or the shared one and shapes them into floats and
 * integers. Next makes that choice for the draws, so they follow the same sequence rules. A
 * caller's state is advanced with plain writes and belongs to one thread at a time, while the
 * shared pair changes through atomic pair operations.
 */
#include "base/system/Random.h"

#include <atomic>
#include <cmath>

#include "base/chunks/PBuffer.h"
#include "base/threads/SystemTime.h"
#include "platform/AtomicPair.h"

namespace {

constinit platform::WordPair g_shared{0x2001DEC171800ABCull, 0x1969FEB24FEB6030ull};

inline uint64_t RotateLeft(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

// The output is the sum before the state moves on. A state of two zeros stays zero and yields 0
// each time.
inline uint64_t Step(uint64_t& s0, uint64_t& s1) {
    uint64_t x = s0 + s1;
    uint64_t t = s1 ^ s0;
    s0 = RotateLeft(s0, 24) ^ t ^ (t << 16);
    s1 = RotateLeft(t, 37);
    return x;
}

// One step of the process-wide state, without a lock: concurrent callers each get a
// distinct step of the sequence.
uint64_t StepShared() {
    platform::WordPair current;
    // The two loads may see halves of different states. That does no harm, as the exchange
    // succeeds only when both words still match; after a failure the loop relies on it to refresh
    // current.
    current.first = std::atomic_ref<uint64_t>(g_shared.first).load(std::memory_order_relaxed);
    current.second = std::atomic_ref<uint64_t>(g_shared.second).load(std::memory_order_relaxed);
    for (;;) {
        platform::WordPair next = current;
        uint64_t x = Step(next.first, next.second);
        if (platform::CompareExchangePair(&g_shared, current, next)) return x;
    }
}

inline uint64_t Next(RandomState* state) {
    return state ? Step(state->s0, state->s1) : StepShared();
}

inline float UnitFromOutput(uint64_t x) {
    // Uses 31 high bits, as the low bits of this generator are its weakest. The top 64 of the 2^31
    // values round up to 1.0 as a float.
    return static_cast<float>(static_cast<double>((x >> 32) & 0x7FFFFFFF) * 0x1p-31);
}

}  // namespace

void RandomState::Flatten(PBuffer& buffer) const {
    buffer.WriteUInt64(s0).WriteUInt64(s1);
}

void RandomState::Unflatten(PBuffer& buffer) {
    buffer.ReadUInt64(s0).ReadUInt64(s1);
}

uint64_t RandomNextUInt64(RandomState* state) {
    return Next(state);
}

uint32_t RandomNextUInt32(RandomState* state) {
    return static_cast<uint32_t>(Next(state) >> 32);
}

float RandomUnitFloat(RandomState* state) {
    return UnitFromOutput(Next(state));
}

float RandomFloatInRange(float a, float b, RandomState* state) {
    float range = b - a;
    return a + RandomUnitFloat(state) * range;
}

float RandomFloatInRange(RandomState* state, float a, float b) {
    return RandomFloatInRange(a, b, state);
}

int32_t RandomIntInRange(int32_t a, int32_t b, RandomState* state) {
    float u = RandomUnitFloat(state);
    // Subtracting in 64 bits keeps b - a from overflowing for distant limits.
    float range = static_cast<float>(static_cast<int64_t>(b) - a);
    // Truncation goes toward zero: for 0 to 10, a u of 0.75 gives 7, and b itself needs u at or
    // near 1.
    float value = std::trunc(u * range + static_cast<float>(a));
    // Extreme ranges can round past the int32 limits.
    if (!(value > -2147483648.0f)) return INT32_MIN;
    if (value >= 2147483648.0f) return INT32_MAX;
    return static_cast<int32_t>(value);
}

int32_t RandomIntInRange(RandomState* state, int32_t a, int32_t b) {
    return RandomIntInRange(a, b, state);
}

float RandomAround(float centre, float spread, float min, float max, RandomState* state) {
    // With spread 0.5 and limits 0 to 10, h is 2.5. A centre of 9 then draws from 6.5 to 11.5, and
    // what lies above 10 becomes 10.
    float h = (max - min) * (spread * 0.5f);
    float lo = centre - h;
    float r = lo + RandomUnitFloat(state) * ((centre + h) - lo);
    if (r < min) r = min;
    if (r > max) r = max;
    return r;
}

float RandomAround(RandomState* state, float centre, float spread, float min, float max) {
    return RandomAround(centre, spread, min, max, state);
}

void SeedRandomState(RandomState* out) {
    if (!out) return;
    uint64_t t = static_cast<uint64_t>(SystemTimeMicroseconds());
    // Swapping the bytes carries the fast-changing low bytes of the clock into the high bits. The
    // two shared steps separate states seeded within the same microsecond.
    uint64_t swapped = __builtin_bswap64(t);
    uint64_t x1 = StepShared();
    uint64_t x2 = StepShared();
    out->s0 = swapped + t + x1;
    out->s1 = swapped + x2 + out->s0;
}

void GetRandomState(RandomState* out) {
    if (!out) return;
    // Loads both words as one pair, so a concurrent draw cannot leave a mix of two states in out.
    platform::WordPair pair = platform::LoadPair(&g_shared);
    out->s0 = pair.first;
    out->s1 = pair.second;
}

void SetRandomState(const RandomState* in) {
    if (!in) return;
    platform::WordPair pair;
    pair.first = in->s0;
    pair.second = in->s1;
    platform::StorePair(&g_shared, pair);
}

void CopyRandomState(RandomState* dst, const RandomState* src) {
    if (dst && src) *dst = *src;
}
