#pragma once
// The LFO waveform chooser the LFO panels open in a pop-up from their waveform button: one
// link per shape, in the shape table's order, each showing the shape's icon and name. A
// click writes the shape, makes the button show it (its label in text mode, its icon in
// icon mode) and closes the pop-up.
//
// The shape is an atomic because the render thread reads it while the window writes it.

#include <atomic>
#include <cstdint>

class UIButton;
class UIElement;

// A vertical group of links for a pop-up. The button and the shape must outlive the
// pop-up; a click after the button is gone changes nothing.
UIElement* CreateLFOShapeEditor(UIButton* button, std::atomic<int32_t>* shape, bool textMode);

// Points the button at the shape in icon mode: the shape's icon, line height minus 5 pixels
// high, in the button-text colour when off and "Global selection active" when on.
void ShowLFOShapeIcon(UIButton* button, int32_t shape);

// Points the button at the shape in text mode: the shape's icon and name, the button
// growing or shrinking to them.
void ShowLFOShapeName(UIButton* button, int32_t shape);
