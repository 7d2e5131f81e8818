#pragma once
// The Miscellaneous and About panels' controls that the editor updates after they are built.

struct AboutPanelControls {};
