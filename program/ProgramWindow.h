#pragma once
// The standalone program's window: with a display, the SDL event loop takes the main thread
// and one top-level window opens; its close button quits the program the way a quit
// request from the system does.

#include "app/ProgramEntry.h"

ProgramWindowHooks ProgramWindow();
