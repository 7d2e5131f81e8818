#pragma once
// The microsecond clock and sleeping with millisecond resolution.

#include <cstdint>
#include <ctime>

// Microseconds since 1 January 1601 (UTC). Advances monotonically: a change of the
// system time while running does not move it.
int64_t SystemTimeMicroseconds();

// Sleeps us / 1000 milliseconds (so less than 1000 us only yields). Negative: no sleep.
int32_t SleepMicroseconds(int64_t us);

// Sleeps until the given SystemTimeMicroseconds value; returns at once for a past time.
int32_t SleepUntilMicroseconds(int64_t time);
inline int32_t SleepUntil(int64_t time) {
    return SleepUntilMicroseconds(time);
}

// The local calendar time now; zeros when the C library cannot convert it. Every reader
// goes through here: the library keeps one shared result.
std::tm LocalTimeNow();

// Seconds since the first call (which returns 0) or since the first call after a reset.
double ElapsedSeconds();
void ResetElapsedSeconds();
