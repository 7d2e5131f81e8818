#pragma once
// VoicingPanel: "More voicing options", the current sound's pitch-bend range, cents per
// octave and, for the mono modes, its portamento with a picture of the glide's curve. It
// reaches the sound being edited through the editing context.

#include "editor/main/EditorScreen.h"

class EditingContext;
class Sound;
class UIElement;

class VoicingPanel : public EditorScreen {
public:
    VoicingPanel(EditorContext& editor, EditingContext& editing)
        : EditorScreen(editor), editing_(editing) {}

    // The panel at source for the sound being edited; nothing without a window, a source
    // or a sound.
    void Open(UIElement* source);

private:
    UIElement* Build(Sound* sound);

    EditingContext& editing_;
};
