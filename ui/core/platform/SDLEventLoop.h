#pragma once
// The main thread's SDL event loop: each pass reads every pending SDL event, hands it to
// the window it belongs to (or to every window), runs the application's due main-thread
// calls, and presents every window whose bitmap changed. Between passes the standalone
// loop waits for the next SDL event or the nearest due time: every request that needs
// the main thread (main-thread calls, window requests, a redraw or layout, a quit) pushes
// an SDL event, so an idle window costs no processor time.

#include <chrono>

union SDL_Event;
class PApplication;

// The standalone loop: runs on the main thread until the application stops running.
void RunSDLEventLoop();
// One pass without sleeping or waiting, for a host that owns the main thread.
void PumpSDLEvents(PApplication* app);
// After the loop stopped: windows that still end on their own threads (a module's, closed
// with the main window) hand the destruction of their SDL windows to the main thread. Serves
// their events until no looper thread runs; false when the time ran out first.
bool ServeEndingWindows(std::chrono::milliseconds timeout);
// The longest wait of the standalone loop with nothing due, in milliseconds: a bound for
// a change that reached the loop without an event. Negative waits indefinitely (tests
// use it, so that only a wake-up can end a wait).
constexpr int kSDLWaitLimitMilliseconds = 1000;
void SetSDLWaitLimit(int milliseconds);
// How long the loop waits now: until the nearest due time of the windows (the next
// animation frame, a help timer) and of the application's delayed main-thread calls
// (none for a null application), at most the limit.
int SDLWaitMilliseconds(PApplication* app);
// On M, before presenting: each window's next change pushes a wake-up request again.
void RearmSDLWindowWakes();
// Routes one event to its window's handler; events for no live window are dropped, unless
// the SDL window carries an "EventHandler" (void (*)(SDL_Event*)) as window data.
void DispatchSDLEvent(SDL_Event* event);
// Gives every window's timers their turn: a help timer that ran out asks its window for
// the help check.
void TickSDLWindowTimers();
// Presents every window; true when any presented something. Every whole bitmap is
// uploaded anew with fullUpload (after the renderer lost its textures).
bool PresentSDLWindows(bool fullUpload);
// Asks the next pump pass to upload every whole bitmap again.
void RequestFullUpload();
// The event loop as the application's toolkit hooks: the loop above and SDL user events
// for the application's wake-ups.
void InstallSDLEventLoop();
