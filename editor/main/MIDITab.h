#pragma once
// MIDITab: the MIDI settings tab of the standalone program: the MIDI input's menu, which
// the system's inputs fill, and its rescan. It reaches the editor only through its context.

#include <cstdint>

#include "editor/main/EditorScreen.h"

class Context;
class MIDIDeviceManager;
class PString;
class UIElement;
class UIMenuField;
class UIMenuItem;

// The tab's control that it updates after it is built, and the program's MIDI input.
struct MIDIPanelControls {
    // Null where the program has none (a plug-in, or tests without devices).
    MIDIDeviceManager* midi = nullptr;
    UIMenuField* midiInput = nullptr;
};

class MIDITab : public EditorScreen {
public:
    // app: the Context whose settings hold the input's name.
    MIDITab(EditorContext& editor, Context* app, MIDIDeviceManager* midi)
        : EditorScreen(editor), app_(app) {
        controls_.midi = midi;
    }

    // The tab's panel.
    UIElement* Build();
    // Refills the MIDI menu from the system's inputs, currentName ticked, under the window
    // lock; answers the number of inputs. Opens and closes nothing.
    int32_t FillMIDIInputMenu(UIMenuField* field, const PString& currentName);
    // The menu's choice (its entry's message); an entry without one does nothing.
    void OnMIDIInputChosen(UIMenuItem* item);
    const MIDIPanelControls& Controls() const { return controls_; }

private:
    Context* app_;
    MIDIPanelControls controls_;
};
