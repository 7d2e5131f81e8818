#pragma once
// SharedSettings: what of the editor's settings reaches past the editor, applied where it is
// read: the display options every spectrum editor shares, and the online exchange's
// servers, certificate file and time-outs.

class EditorSettings;

class SharedSettings {
public:
    explicit SharedSettings(const EditorSettings& settings) : settings_(settings) {}

    // The spectrum editors' shared display options from the settings, and back: a click on
    // an editor's label strip flips them for all editors, and that is what is stored.
    void ApplyDisplaySettings();
    void StoreDisplaySettings();
    // The exchange's servers, certificate file and time-outs as the settings give them.
    void ApplyHttpsSettings();

private:
    const EditorSettings& settings_;
};
