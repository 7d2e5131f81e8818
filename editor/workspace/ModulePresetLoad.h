#pragma once
// Applying a stored module preset to a module of the workspace: the data is read into a
// new processor of the module's type aside, swapped into the module's place while the
// sound renders on, and the box shows the new processor. 0, or -1 when the state does not
// read (the module is then as it was).

class PBuffer;
class UIPartialProcessor;

int LoadModulePreset(UIPartialProcessor& box, PBuffer& state);
