#pragma once
// Small pieces that the modal panels, bubbles, message panels and the recents panel share.

#include <cstdint>

#include "ui/core/window/UIWindowBase.h"

class PFont;
class UIElement;
class UIString;

// The width both OK and Cancel get: that of "____Cancel____" in the system font.
float ModalButtonWidth();
// A title label in the small medium system font and the normal text colour.
UIString* MakeTitleLabel(const char* title);
// A label in the font (null: the label's default) and colour, one line high per line.
UIString* MakeLabel(const char* text, PFont* font, uint32_t colour);
// Closes the layer whose element is the panel, running its close handler.
void ClosePanelLayer(UIElement* panel);
// After the user resized the layer, its element's size goes to the non-null outs.
void WatchPanelSize(UIWindowBase* window, layer_id id, float* outWidth, float* outHeight);
