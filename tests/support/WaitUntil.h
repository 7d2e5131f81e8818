#pragma once
// Polling for a condition that another thread makes true. Threads meet here and nothing
// is timed: the patience only bounds how long a test that has already failed waits on.

#include <chrono>
#include <thread>

// Polls the condition every step until it holds; false when it still does not once the
// patience has passed.
template <typename Condition>
bool WaitUntil(Condition&& condition, std::chrono::steady_clock::duration patience,
               std::chrono::steady_clock::duration step = std::chrono::milliseconds(10)) {
    const auto end = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) return condition();
        std::this_thread::sleep_for(step);
    }
    return true;
}
