#pragma once
// Atomic counters with full ordering.

#include <cstdint>

// Add or subtract 1 and return the new value (0 for a null counter).
uint32_t AtomicIncrement(uint32_t* counter);
uint32_t AtomicDecrement(uint32_t* counter);
