#pragma once
// The main thread's SDL event loop: each pass reads every pending SDL event, hands it to
// the window it belongs to (or to every window), runs the application's due main-thread
// calls, and presents every window whose bitmap changed.

union SDL_Event;
class PApplication;

// The standalone loop: runs on the main thread until the application stops running.
void RunSDLEventLoop();
// One pass without sleeping, for a host that owns the main thread.
void PumpSDLEvents(PApplication* app);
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
