#pragma once
// The render drivers SDL offers and the one a window draws with, for the settings that
// choose the driver of the next start.

#include <string>
#include <vector>

class UIWindowBase;

// The drivers' names in SDL's order.
std::vector<std::string> SDLRenderDriverNames();
// The name of the renderer the window draws with; empty for a window without an SDL
// renderer (a headless one, or one whose renderer could not be made).
std::string SDLRendererName(UIWindowBase* window);
