#pragma once
// The Tuning settings panel's controls that the editor updates after it is built, the
// tuning presets it offers and its file panels.

#include <memory>

#include "base/containers/TList.h"
#include "base/containers/TObjectList.h"
#include "engine/tuning/TuningDef.h"
#include "ui/dialogs/UIFilePanel.h"

class UIElement;
class UIList;
class UITextControl;
class UIUniversalController;
template <typename T>
class UIValueSelector;

struct TuningPanelControls {
    UIElement* noteListContainer = nullptr;
    UIList* noteList = nullptr;
    UIElement* twelveOffsetContainer = nullptr;
    // The row of the twelve pitch-class boxes, and their entries in pitch-class order.
    UIElement* entryRow = nullptr;
    TList<UITextControl*> entries;
    UIValueSelector<float>* middleA = nullptr;
    UIUniversalController* presetSelector = nullptr;
    UIUniversalController* baseNote = nullptr;
    // Read once per editor, at the panel's first build, whether or not that worked.
    bool presetsLoaded = false;
    TObjectList<TuningDef*> presets;
    // The import and the save dialog; each completes on its own thread.
    std::unique_ptr<UIFilePanel> importPanel;
    std::unique_ptr<UIFilePanel> savePanel;
};
