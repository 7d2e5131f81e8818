#pragma once
// The parts of the main window's status line that the editor keeps current after they
// are built: what names the preset being edited, starts previews and preset generation,
// shows the preset volume, the output level and the tempo.

class UIAudioLevelDisplay;
class UIButton;

struct StatusLineParts {
    UIButton* presetName = nullptr;
    UIButton* generate = nullptr;
    UIButton* preview = nullptr;
    UIButton* volume = nullptr;
    UIAudioLevelDisplay* level = nullptr;
    UIButton* tempo = nullptr;
};
