#pragma once
// The small callbacks the editor hands to the framework and the toolkit: the pop-up help
// handlers of its preferences, and the two message handlers of its window. None keeps
// state beyond what it was made with.

#include <cstdint>

#include "base/chunks/FourCC.h"

class EditorContext;
class PMessage;

// "Enable pop-up help": help bubbles (mode 2) when value is nonzero, none (0) otherwise, in
// the editor's window; nothing before the window exists.
struct HelpModeHandler {
    EditorContext* editor;
    void operator()(int value) const;
};

// "Pop-up help delay": 0, 1, 2 give 128, 512, 1024 ms; another value changes nothing.
struct HelpDelayHandler {
    void operator()(int choice) const;
};

// Registered under '****' with the editor's EditorContext pointer as user data (not the
// editor's own address, where another base may come first): the editor's answer for every
// message of its window that nothing else took.
bool EditorMessageHandler(void* editor, PMessage* message);
// Registered under '_QRQ': closing the window only asks the application to quit (one
// 'QWIT' per request), so the window's looper goes on until the program shuts down.
bool EditorQuitRequestHandler(void* unused, PMessage* message);
