#pragma once
// The main editor's preference items: the settings the Miscellaneous panel offers, grouped
// by category ("Presets", "Editing", "Help", "Experimental Features"), registered with the
// editor's collection in the order of its settings.

#include "editor/context/EditorWindowHooks.h"
#include "editor/context/PreferenceCollection.h"

class EditorSettings;

struct EditorPreferenceItems {
    // owner: the editor (its collection); helpMode applies "Enable pop-up help".
    EditorPreferenceItems(Object* owner, EditorSettings& settings, HelpModeHandler helpMode);

    PreferenceCollectionItem autoCenter;
    PreferenceCollectionItem detachedEditorsAlwaysOnTop;
    PreferenceCollectionItem expEnableNoiseEditor;
    PreferenceCollectionItem loadOnlinePresets;
    PreferenceCollectionItem maxLfoRate;
    PreferenceCollectionItem defaultPresetVolumeDb;
    PreferenceCollectionItem prefEnablePopupHelp;
    PreferenceCollectionItem prefPopupHelpDelay;
    PreferenceCollectionItem useDbForAmplitude;
    PreferenceCollectionItem dbForMaximumAmplitude;
    PreferenceCollectionItem numberOfDecibelsToDisplay;
    PreferenceCollectionItem midiSliderPrecisionMode;
    PreferenceCollectionItem autoEnableLiveMode;
};
