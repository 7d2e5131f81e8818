#pragma once
// The Audio and MIDI settings panels' controls that the editor updates after they are built.

struct AudioMIDIPanelControls {};
