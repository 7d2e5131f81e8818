#pragma once
// The standalone program's editor side: the main editor comes up under the application
// once it has started, in the program's window, and the MIDI thread reaches it through its
// handle. The editor goes with the application (it is one of its contexts).

#include "app/AppEditorHooks.h"

AppEditorHooks ProgramEditorHooks();
