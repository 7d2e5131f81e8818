#pragma once
// Time readings and sleeping.

#include <cstdint>

namespace platform {

// Microseconds since 1 January 1601 (UTC). The wall clock is read once; afterwards the
// value advances with the monotonic clock, so setting the system time never makes it
// jump or run backwards.
int64_t SystemMicroseconds();

// Sleeps the given milliseconds; 0 or less only yields the processor.
void SleepMilliseconds(int64_t ms);

}  // namespace platform
