#pragma once
// The Tuning settings panel's controls that the editor updates after it is built.

struct TuningPanelControls {};
