#pragma once
// The "Sound Preview Options" panel that the status line's preview button opens on a
// right click: the notes the preview plays, chosen on a keyboard, and whether they play as
// a chord or one after the other. The panel writes straight into the storage the preview
// manager plays from (the editor's settings), so nothing needs applying when it closes.

#include <cstdint>

class UIElement;

// mode: one byte, 0 chord, 1 arpeggio; selection: 128 bytes, one per note. Both outlive
// the panel.
UIElement* CreatePreviewOptions(uint8_t* mode, uint8_t* selection);
