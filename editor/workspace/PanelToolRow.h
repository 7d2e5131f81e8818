#pragma once
// The pieces the drawn sources' panels build their rows from: the tool row's strip, its
// spacers and radio pairs, the editor over its frequency scale, and the timeline row under
// them (the time-mode button in its strip beside the keyframe strip).

#include <cstdint>

class FrequencyScale;
class KeyframeTimeline;
class UIBackground;
class UIButton;
class UIElement;
class UIFrequencyScaledElement;

// The tool row's icons, relative to the line height.
constexpr int32_t kToolIconSize = -5;

UIElement* FixedSpacer(float width, float height = 1);
// Takes what width the row has left, pushing what follows to its right end.
UIElement* FlexibleSpacer();
// A plain horizontal group.
UIElement* ToolGroup(float spacing);
// A horizontal strip in the tool row's colour.
UIBackground* ToolStrip(float spacing);
// One of a radio pair: a press switches its siblings off.
UIButton* ToolRadioButton(uint32_t icon, const char* help, bool on);
// Appends to the panel's body the editor (at least 24 pixels high) over a new scale of the
// editor's kind up to the maximum, which zooms and scrolls and whose right-click sets the
// harmonic count; the body's rows touch and leave the layout while hidden. The scale is
// handed back for the editor to follow.
FrequencyScale* AppendEditorWithScale(UIElement* body, UIFrequencyScaledElement* editor,
                                      float maximum);
// The row of the timeline: the time-mode button, as tall as the strip, then the strip; the
// row leaves the layout while hidden, and the row and the strip go when sized below their
// minimum. The button is handed back for its click handler.
UIElement* TimelineRow(KeyframeTimeline* timeline, UIButton** timeModeButton);
