#pragma once
// Feeds SDL's drop events (begin, file, text, complete) of one window into its drop
// receiver. The SDL window calls it for each drop event on the UI thread; it frees the
// event's text, as SDL asks of whoever takes the event.

#include <SDL.h>

#include "ui/core/dragdrop/UIDropReceiver.h"

class UIWindowBase;

// The drop point is the pointer's place in the window as the window last saw it
// (GetMouse): SDL tells no position with a drop. Returns the outcome at completion,
// Nobody for the other events.
UIDropOutcome HandleSDLDropEvent(UIWindowBase* window, UIDropReceiver& receiver,
                                 const SDL_DropEvent& event);
