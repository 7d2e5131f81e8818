#pragma once
// TextWidth: how wide a text is in the system font, for the label columns and entry widths
// of the editors' dialogs and panels. Measuring never starts the font engine: before one
// runs (a headless test without fonts) every text is 0 wide.

float TextWidth(const char* text);
