#pragma once
// Applying a stored module preset to a module of the workspace: its own data is read into
// the module, the box re-reads its controls and is redrawn. 0, or -1 when the state does
// not read (the module is then as it was).

class PBuffer;
class UIPartialProcessor;

int LoadModulePreset(UIPartialProcessor& box, PBuffer& state);
