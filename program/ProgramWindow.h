#pragma once
// The standalone program's window: with a display, the SDL event loop takes the main thread
// and one top-level window opens; its close button quits the program the way a quit
// request from the system does.

#include "app/ProgramEntry.h"
#include "base/geometry/PRect.h"

class UIWindowBase;

ProgramWindowHooks ProgramWindow();

// From another thread: waits until the main thread has made the window (when one was
// asked for) and answers it, with the first display's width; null without a window.
UIWindowBase* ProgramWindowOnceMade(float* displayWidth);

// From another thread, once the window was asked for: its frame on the screen as the
// window is made at it (the left-top of its decoration under a window manager, the size of
// its content, in screen units), so that the frame stored opens the window where it stood;
// false without a window.
bool ProgramWindowFrame(PRect* frame);
