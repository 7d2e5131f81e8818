#pragma once
// Lowering a level that another thread raises, without losing what it raised: the level
// falls only from the value the caller saw, in one attempt, so a value stored meanwhile
// (a fresh peak) stays as it was stored. Raising it the other way round: a level lowered
// meanwhile is raised from what it now holds, never put back to what was seen before.

#include <atomic>

// Sets the level to seen x factor when it still holds seen; true when it did. A result
// below the floor becomes 0: repeated multiplication alone never gets there, as rounding
// keeps the smallest subnormal values where they are.
inline bool DecayAtomicFrom(std::atomic<float>& level, float seen, float factor,
                            float floor = 0.0f) {
    float lowered = seen * factor;
    if (lowered < floor) lowered = 0.0f;
    return level.compare_exchange_strong(seen, lowered, std::memory_order_relaxed);
}

// Raises the level to value when that is higher; a concurrent raise to more wins.
inline void RaiseAtomicTo(std::atomic<float>& level, float value) {
    float seen = level.load(std::memory_order_relaxed);
    while (value > seen && !level.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}
