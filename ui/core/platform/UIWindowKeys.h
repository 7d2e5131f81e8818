#pragma once
// Binds a window's key input: '_KYD' messages go to the window's looper, and the modifier
// keys that change hover feedback run a motion pass at the last pointer position. While a
// text edit runs, keys and text go to its field first.

#include "ui/core/platform/UIKeyInput.h"

class UIWindowBase;

UIKeyInput::Handlers WindowKeyHandlers(UIWindowBase* window);
