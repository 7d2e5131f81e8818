#pragma once
// The small picture of one assignment in its transfer button: the transfer curve (an
// automation's own symbol for an automation), with a plus sign while the assignment adds
// to the parameter. The assignment pop-ups redraw it whenever the assignment changes.

#include <cstdint>

class MIDIParameter;
class UIButton;

// Redraws the assignment with the key into the button's normal image and invalidates the
// button. background: 0 leaves the picture transparent around the curve, or a colour or
// token (0xB00000 "Button background"). Nothing when the assignment is gone or the button
// has no image. Takes the button's window lock unless the caller holds it.
void DrawAssignmentPreview(MIDIParameter& parameter, uint32_t assignmentKey,
                           UIButton* previewButton, uint32_t background);
