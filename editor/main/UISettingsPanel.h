#pragma once
// The User Interface settings panel's controls that the editor updates after it is built.

struct UISettingsPanelControls {};
