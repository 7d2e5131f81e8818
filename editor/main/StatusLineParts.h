#pragma once
// The parts of the main window's status line and of its preset panel that the editor
// keeps current after they are built: what names the preset being edited, starts previews
// and preset generation, shows the preset volume, the output level and the tempo, and the
// preset panel's controls while it is open.

#include <cstdint>
#include <functional>

#include "ui/controls/selectors/UIUniversalControllerT.h"

class UIAudioLevelDisplay;
class UIButton;
class UITextControl;
class UIUniversalController;

struct StatusLineParts {
    UIButton* presetName = nullptr;
    UIButton* generate = nullptr;
    UIButton* preview = nullptr;
    UIButton* volume = nullptr;
    UIAudioLevelDisplay* level = nullptr;
    UIButton* tempo = nullptr;
};

// All null while the panel is closed.
struct PresetPanelControls {
    int32_t layer = 0;
    UITextControl* name = nullptr;
    UITextControl* author = nullptr;
    UITextControl* notes = nullptr;
    UIButton* favourite = nullptr;
    UIButton* shared = nullptr;
    UIUniversalController* voices = nullptr;
    UIUniversalController* type = nullptr;
    UIUniversalControllerT<uint64_t>* tags = nullptr;
    UIButton* save = nullptr;
};

// What the panel's "Save As New Preset" and "Save Preset" buttons start: the questions
// and saving of the preset store's side, handed the button that was clicked.
struct PresetPanelSaveActions {
    std::function<void(UIButton*)> saveAsNew;
    std::function<void(UIButton*)> save;
};
