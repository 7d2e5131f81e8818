#pragma once
// PanelPopUp: the one pop-up a panel keeps open over its own module's data (the timeline's
// time-mode block, the LFO waveform links). Such content reads the module directly (a
// parameter row, the shape it writes), so it must not outlive the module or the button it
// was opened from: the panel closes it when it goes and when a preset replaces its module.
// Opening another closes the one before.
//
// Threads: opened and closed on the window's threads; Close takes the window lock itself
// and does nothing once the window is gone.

#include <cstdint>

#include "ui/core/window/UIWindowBase.h"

class UIButton;
class UIElement;

class PanelPopUp {
public:
    PanelPopUp() = default;
    ~PanelPopUp() { Close(); }
    PanelPopUp(const PanelPopUp&) = delete;
    PanelPopUp& operator=(const PanelPopUp&) = delete;

    // The content in a modal pop-up beside the button (title may be null); the content is
    // deleted when the button is shown in no window or the window refuses the layer.
    void Open(UIButton* button, UIElement* content, const char* title);
    // Closes the pop-up unless the user closed it already.
    void Close();
    bool IsOpen();

private:
    UIWindowWatcher window_;
    layer_id layer_ = 0;
};
