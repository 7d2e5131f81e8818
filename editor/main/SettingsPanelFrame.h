#pragma once
// The frame every settings panel shares: a background with the size grip, a column of
// label rows, and a spacer at the end that keeps the rows at the top.

#include <cstdint>

class UIBackground;
class UIElement;
class UILabelGroup;

// The colour tokens of every settings panel's background and labels.
constexpr uint32_t kSettingsPanelBackground = 0xf00000;
constexpr uint32_t kSettingsLabelColour = 0xff0000;

UIBackground* SettingsPanelFrame();
// Adds the spacer that ends a panel.
void EndSettingsPanel(UIElement* panel);
// The label column's width: the sample text's in the system font, so a panel's rows line up.
float SettingsLabelWidth(const char* sample);
// A row: the label in the label column, then the control.
UILabelGroup* SettingsRow(const char* label, float labelWidth, UIElement* control);
