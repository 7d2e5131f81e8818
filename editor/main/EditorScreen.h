#pragma once
// EditorScreen: what every page and panel of the main editor shares, its way to the editor:
// the context, and short names for the settings, the window and the engine it hands over.
// A screen never reaches the editor itself, nor another screen.

#include "editor/context/EditorContext.h"

class EditorScreen {
public:
    EditorScreen(const EditorScreen&) = delete;
    EditorScreen& operator=(const EditorScreen&) = delete;

protected:
    explicit EditorScreen(EditorContext& editor) : editor_(editor) {}
    ~EditorScreen() = default;

    EditorSettings& Settings() const { return editor_.Settings(); }
    UIWindowBase* Window() const { return editor_.Window(); }
    SoundManager* Engine() const { return editor_.Engine(); }

    EditorContext& editor_;
};
