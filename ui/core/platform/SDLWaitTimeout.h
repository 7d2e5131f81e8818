#pragma once
// How long the main thread's SDL loop may wait for events: until the nearest of the due
// times it looks after (the next animation frame, a help timer, a delayed main-thread call),
// and at most a limit. Everything else that needs the loop arrives as an SDL event and ends
// the wait at once, so with nothing due the wait lasts the whole limit.

#include <cstdint>

class SDLWaitTimeout {
public:
    // The limit in milliseconds; negative waits indefinitely.
    explicit SDLWaitTimeout(int limitMilliseconds) : limit_(limitMilliseconds) {}

    // Something falls due after this many microseconds (at once when not positive).
    void DueIn(int64_t microseconds);
    // Something falls due at due on a clock that reads now (both microseconds); a negative
    // due means nothing is due on that clock.
    void DueAt(int64_t due, int64_t now);

    // For SDL_WaitEventTimeout: whole milliseconds rounded up, so that the loop does not
    // wake just before the due time and wait again; 0 when something is due already; -1
    // when nothing is due and the wait has no limit.
    int Milliseconds() const;

private:
    int limit_;
    int64_t nearest_ = -1;  // microseconds until the nearest due time; -1: none
};
