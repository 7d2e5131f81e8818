#pragma once
// What the window tests on the X server do in place of the main thread's loop: hand each
// pending SDL event to its window, wait for a condition while doing so, let a window just
// opened settle, and inject events.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>

#include "ui/core/platform/SDLEventLoop.h"

// Every pending event to its window, as the main thread's loop does, without an application.
inline void DispatchPendingSDLEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) DispatchSDLEvent(&event);
}

// Dispatches until the condition holds; false when it still does not once the patience has
// passed. Nothing is timed: the patience only bounds how long a test that has already
// failed waits on, so it is long enough for threads a loaded machine holds back.
template <typename Condition>
bool DispatchSDLEventsUntil(
    Condition done, std::chrono::steady_clock::duration patience = std::chrono::seconds(60)) {
    const auto end = std::chrono::steady_clock::now() + patience;
    for (;;) {
        DispatchPendingSDLEvents();
        if (done()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        SDL_Delay(1);
    }
}

// Handles what the X server sends about a window just opened (mapping, focus, the pointer's
// place) until it has been quiet for a while, so that events a test injects afterwards are
// the only input.
inline void SettleSDLWindows() {
    int quiet = 0;
    for (int pass = 0; pass < 2000 && quiet < 100; ++pass) {
        SDL_Event event;
        bool any = false;
        while (SDL_PollEvent(&event)) {
            DispatchSDLEvent(&event);
            any = true;
        }
        quiet = any ? 0 : quiet + 1;
        SDL_Delay(1);
    }
}

inline void PushSDLEvent(SDL_Event event) {
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}
