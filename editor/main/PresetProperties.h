#pragma once
// PresetProperties: the preset panel ("Preset Properties") that the status line's preset
// name opens: the working preset's names, notes, marks and classification, the current
// sound's voicing, and starting a new preset or saving this one. It reaches the preset
// being edited through the editing context; what its buttons start outside it, the editor
// hands it.

#include <cstdint>
#include <functional>
#include <utility>

#include "editor/main/EditorScreen.h"
#include "ui/controls/selectors/UIUniversalControllerT.h"

class EditingContext;
class UIButton;
class UIElement;
class UITextControl;
class UIUniversalController;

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

// What the panel starts outside it: the questions and saving of the preset store's side
// that its "Save As New Preset" and "Save Preset" buttons start, handed the button that was
// clicked; the voicing panel that "More" opens at itself; and the status line's preset name
// shown again after the name changed.
struct PresetPanelActions {
    std::function<void(UIButton*)> saveAsNew;
    std::function<void(UIButton*)> save;
    std::function<void(UIElement*)> openVoicing;
    std::function<void()> nameChanged;
};

class PresetProperties : public EditorScreen {
public:
    PresetProperties(EditorContext& editor, EditingContext& editing, PresetPanelActions actions)
        : EditorScreen(editor), editing_(editing), actions_(std::move(actions)) {}

    // The panel at source, which goes off when the panel closes. The controls write straight
    // into the working preset and the sound, so closing the panel applies nothing.
    void Open(UIButton* source);
    // The controls show the working preset again (after a new preset replaced it); nothing
    // while the panel is closed.
    void Refresh();
    // The selected stored preset may be written over (not a factory or online one).
    bool CanOverwriteSelected() const;
    // The working preset may be shared: the user's own, with online presets on.
    bool CanShareCurrent() const;
    const PresetPanelControls& Controls() const { return controls_; }
    PresetPanelActions& Actions() { return actions_; }

private:
    EditingContext& editing_;
    PresetPanelActions actions_;
    PresetPanelControls controls_;
};
