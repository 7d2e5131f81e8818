#pragma once
// The looper threads still running. A looper that quits on its own thread deletes itself
// there and nobody joins that thread: whoever must know that such a thread is done with
// what it shares (fonts, the display) waits here, which also orders its work before the
// caller's.

#include <chrono>
#include <cstdint>

// Called by PLooper as a thread starts and as it returns from its loop.
void LooperThreadStarted();
void LooperThreadEnded();

int32_t CountLooperThreads();
// True once at most `atMost` looper threads run; false when the time ran out first.
bool WaitForLooperThreads(int32_t atMost, std::chrono::milliseconds timeout);
