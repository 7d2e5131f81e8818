#pragma once
// The frame every settings panel shares: a background with the size grip, a column of
// label rows, and a spacer at the end that keeps the rows at the top.

#include <cstdint>

class UIBackground;
class UIElement;

// The colour token of every settings panel's background.
constexpr uint32_t kSettingsPanelBackground = 0xf00000;

UIBackground* SettingsPanelFrame();
// Adds the spacer that ends a panel.
void EndSettingsPanel(UIElement* panel);
// The label column's width: the sample text's in the system font, so a panel's rows line up.
float SettingsLabelWidth(const char* sample);
